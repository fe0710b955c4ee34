// A QELVAR of the test's own (or the benchmark's), on a telnet line to a
// practice game over loopback: what the game says is kept as plain text,
// every text drawn is kept, the test keyboard stands in for the player, and
// the macro runner takes it into the game and along routes.
//
//   PracticeSession s;
//   ASSERT_TRUE(s.Connect(game.port()));
//   s.Fly(truth.Route(1, 500));
//   TestKeys(s.platform()).PushScript("1501<Enter>");
//   RunAutomationRoutine(s.qv(), ExtendedKey(AltLetterScan('T')));
//
// Header-only, so that the benchmarks can use it too.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/qelvar.h"
#include "macros/macro_runner.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/telnet.h"
#include "support/plain_text.h"

class PracticeSession {
 public:
  PracticeSession() : platform_(MakeTestPlatform()), qv_(std::make_unique<Qelvar>(*platform_)) {
    qv_->db.BustedFlags.assign(qv_->cfg.UniverseSize + 1, 0);
    platform_->display.textLog = [this](int x, int y, int fg, int bg, std::string_view text) {
      drawn.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(fg) + " " +
                      std::to_string(bg) + " " + std::string(text));
    };
  }
  // Connects to the game and gets its main prompt (the game's first Enter).
  bool Connect(int port, std::string* error = nullptr) {
    std::string why;
    auto telnet = ConnectTelnet("127.0.0.1", port, TelnetOptions{}, &why);
    if (!telnet) {
      if (error) *error = why;
      return false;
    }
    platform_->line.SetReceiveTap([this](const uint8_t* bytes, size_t n) {
      seen_.Feed(bytes, n);
      TestKeys(*platform_).Received(bytes, n);
    });
    platform_->line.SetTransport(std::move(telnet));
    platform_->line.Open(1, 0, 0, 0, 0, 0, false);
    MacroRunner(*qv_, "{send ;}{%0}");
    return qv_->term.PromptContext == 1;
  }
  // Flies along the route (from the sector the ship is in), a warp at a
  // time, answering mined sectors' questions, and shows the last sector.
  void Fly(const std::vector<int>& route) {
    for (size_t i = 1; i < route.size(); ++i) {
      qv_->macro.ResponderMode = 24;
      MacroRunner(*qv_, "{send m}{sector?}{sector " + std::to_string(route[i]) + "}{%0}");
    }
    MacroRunner(*qv_, "{send d}{%0}");
  }
  // The sector the ship is in, as %18 says.
  int Sector() const { return std::atoi(qv_->term.PromptTable[18].c_str()); }
  // A message shown on the bar.
  bool Showed(const std::string& message) const {
    const std::string tail = " 337 14 9 " + message;
    return std::any_of(drawn.begin(), drawn.end(), [&](const std::string& d) { return d.ends_with(tail); });
  }
  // Everything the game said, plain.
  const std::string& text() const { return seen_.text(); }
  Qelvar& qv() { return *qv_; }
  Platform& platform() { return *platform_; }
  // A keyboard with nothing typed ahead.
  void FreshKeyboard() {
    platform_->keyboard = std::make_unique<QueueKeyboard>();
    qv_->macro.AbortKey.clear();
  }

  std::vector<std::string> drawn;

 private:
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Qelvar> qv_;
  PlainText seen_;
};
