// A QELVAR online with the practice game over loopback telnet, in a folder of
// its own, at the game's main command prompt: for running the universe scan
// and the mapper against a universe whose truth (PREFIX.SCT / .PRT) the
// practice game wrote, and for pressing ESC the moment a given text arrives.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "database/universe.h"
#include "macros/macro_fixture.h"
#include "practice/practice_client.h"
#include "support/core_fixture.h"
#include "terminal/line_pump.h"

class MapperFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    auto s = std::make_unique<RecordingSpeaker>();
    speaker = s.get();
    platform().speaker = std::move(s);
    qv().core.GameName = "GAME";
    platform().display.textLog = [this](int x, int y, int fg, int bg, std::string_view text) {
      drawn.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(fg) + " " +
                      std::to_string(bg) + " " + std::string(text));
    };
  }
  void TearDown() override {
    platform().line.Close();
    game_.reset();
    CoreFixture::TearDown();
  }

  // Starts the practice game (sectors, then any further options), connects,
  // and plays until its main command prompt has been recognised.
  void Connect(int sectors, std::vector<std::string> options = {}) {
    std::vector<std::string> args{
        "--sectors", std::to_string(sectors), "--truth", (dir() / "TRUTH").string(), "--idle-timeout", "0"};
    args.insert(args.end(), options.begin(), options.end());
    game_ = std::make_unique<practice_test::PracticeServer>(args);
    ASSERT_GT(game_->port(), 0) << game_->firstLine();
    ConnectTo(game_->port(), sectors);
  }
  // Connects to a game of one's own on that port and plays until its main
  // command prompt has been recognised.
  void ConnectTo(int port, int sectors) {
    qv().cfg.UniverseSize = sectors;
    qv().db.BustedFlags.assign(static_cast<size_t>(sectors) + 1, 0);
    std::string error;
    ASSERT_TRUE(AttachLine(platform(), "telnet:127.0.0.1:" + std::to_string(port), 9600, 0, &error)) << error;
    platform().line.Open(1, 0, 0, 0, 9600, 0, false);
    platform().line.SetReceiveTap([this](const uint8_t* bytes, size_t count) { Watch(bytes, count); });
    platform().line.SendText("\r");
    ASSERT_TRUE(PumpUntil([&] {
      return qv().term.PromptContext == 1 && EndsWith(qv().term.LineBuffer, "? : ");
    })) << qv().term.LineBuffer;
  }

  // Feeds the terminal until cond holds (false after 20 s).
  template <typename Cond>
  bool PumpUntil(Cond cond, int ms = 20000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
      if (std::chrono::steady_clock::now() > until) return false;
      if (PumpLine(qv()) == 0) platform().Idle(5);
    }
    return true;
  }
  // Takes the game from its computer prompt back to the main prompt.
  void BackToCommandPrompt() {
    platform().line.SendText("q");
    ASSERT_TRUE(
        PumpUntil([&] { return qv().term.PromptContext == 1 && EndsWith(qv().term.LineBuffer, "? : "); }));
  }

  // ESC is pressed the moment the count-th arrival of `text` (counted from
  // now) has been received, and the keys typed after it (a key script);
  // with `drop` the practice game drops the line first (SIGUSR1 closes its
  // connections at once).
  void EscapeWhen(const std::string& text, int count = 1, bool drop = false, const std::string& then = "") {
    trigger_ = text;
    triggerCount_ = count;
    drop_ = drop;
    keys_ = "<Esc>" + then;
    window_.clear();
  }
  // The practice game drops the line at the count-th arrival of `text`, and
  // nobody presses ESC (only 15 s later, so that a mapper that would wait
  // for it forever does not hold the test).
  void DropWhen(const std::string& text, int count = 1) {
    EscapeWhen(text, count, true);
    keys_ = "<wait 15000><Esc>";
  }
  // When the ESC of EscapeWhen was pressed.
  std::chrono::steady_clock::time_point escapeTime;

  bool Exists(const std::string& name) const { return std::filesystem::exists(dir() / name); }
  // A message shown on the bar: ShowMessage centres it at y 337.
  bool Showed(const std::string& message) const {
    const std::string tail = " 337 14 9 " + message;
    for (const auto& d : drawn)
      if (EndsWith(d, tail)) return true;
    return false;
  }
  // A text drawn anywhere, as the text log has it: "x y fg bg text".
  bool Drew(const std::string& line) const {
    return std::find(drawn.begin(), drawn.end(), line) != drawn.end();
  }
  static bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }

  RecordingSpeaker* speaker = nullptr;
  std::vector<std::string> drawn;

 private:
  void Watch(const uint8_t* bytes, size_t count) {
    if (trigger_.empty()) return;
    for (size_t i = 0; i < count; ++i) {
      window_ += static_cast<char>(bytes[i]);
      if (window_.size() > trigger_.size()) window_.erase(0, window_.size() - trigger_.size());
      if (window_ == trigger_ && --triggerCount_ == 0) {
        if (drop_ && game_) kill(game_->pid(), SIGUSR1);
        escapeTime = std::chrono::steady_clock::now();
        TestKeys(platform()).PushScript(keys_);
        trigger_.clear();
        return;
      }
    }
  }
  std::unique_ptr<practice_test::PracticeServer> game_;
  std::string trigger_, window_, keys_;
  int triggerCount_ = 0;
  bool drop_ = false;
};
