// A QELVAR online through an in-memory line, in a directory of its own, with
// every text drawn and every sound kept, for running macros against a game
// whose words the test pushes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/qelvar.h"
#include "platform/keyboard.h"
#include "platform/memory_line.h"
#include "support/core_fixture.h"

class RecordingSpeaker : public Speaker {
 public:
  std::vector<std::string> heard;
  void Tone(int hz, double ticks) override {
    heard.push_back("tone " + std::to_string(hz) + " " + std::to_string(static_cast<int>(ticks)));
  }
  void Play(std::string_view music) override { heard.push_back("play " + std::string(music)); }
};

class MacroFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    MemoryLine line = MakeMemoryLine();
    peer = line.peer;
    platform().line.SetTransport(std::move(line.transport));
    platform().line.Open(1, 0, 0, 0, 9600, 0, false);
    // A key script's <until> waits for the game's text: the terminal hands
    // the keyboard what it has taken, as in a run of the program.
    auto s = std::make_unique<RecordingSpeaker>();
    speaker = s.get();
    platform().speaker = std::move(s);
    qv().db.BustedFlags.assign(qv().cfg.UniverseSize + 1, 0);
    platform().display.textLog = [this](int x, int y, int fg, int bg, std::string_view text) {
      drawn.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(fg) + " " +
                      std::to_string(bg) + " " + std::string(text));
    };
  }
  void TearDown() override {
    StopFeeding();
    CoreFixture::TearDown();
  }
  // Keys, or a key script with <wait MS> and <Esc>.
  void Keys(const std::string& script) {
    std::string error;
    ASSERT_TRUE(TestKeys(platform()).PushScript(script, &error)) << error;
  }
  // A message shown on the bar: ShowMessage centres it at y 337.
  bool Showed(const std::string& message) const {
    std::string tail = " 337 14 9 " + message;
    return std::any_of(drawn.begin(), drawn.end(), [&](const std::string& d) {
      return d.size() >= tail.size() && d.compare(d.size() - tail.size(), tail.size(), tail) == 0;
    });
  }
  int Count(const std::string& text) const {
    return static_cast<int>(std::count_if(
        drawn.begin(), drawn.end(), [&](const std::string& d) { return d.find(text) != std::string::npos; }));
  }
  // A game that never stops talking, from a thread of its own, until StopFeeding.
  void Flood(const std::string& text) {
    feeding = true;
    feeder = std::thread([this, text] {
      std::string block;
      while (block.size() < 65536) block += text;
      while (feeding) {
        if (peer->Pending() < (1u << 20))
          peer->Push(block);
        else
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  void StopFeeding() {
    feeding = false;
    if (feeder.joinable()) feeder.join();
  }
  // A game that answers what it is sent: for each (sent, answer) in order,
  // once the program has sent `sent` (anything, when empty) the answer is
  // pushed. Runs in a thread of its own until its script is done, or for
  // `seconds` at most.
  using Script = std::vector<std::pair<std::string, std::string>>;
  void Game(Script script, int seconds = 10) {
    StopFeeding();
    feeding = true;
    size_t from = peer->Sent().size();
    feeder = std::thread([this, script, from, seconds] {
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      size_t seen = from;
      for (const auto& [after, text] : script) {
        for (;;) {
          if (!feeding || std::chrono::steady_clock::now() > until) return;
          std::string sent = peer->Sent();
          size_t at =
              after.empty() ? (sent.size() > seen ? seen : std::string::npos) : sent.find(after, seen);
          if (at != std::string::npos) {
            seen = after.empty() ? sent.size() : at + after.size();
            peer->Push(text);
            break;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
    });
  }
  std::string& Var(int n) { return qv().term.PromptTable[static_cast<size_t>(n)]; }

  std::shared_ptr<MemoryPeer> peer;
  RecordingSpeaker* speaker = nullptr;
  std::vector<std::string> drawn;
  std::atomic<bool> feeding{false};
  std::thread feeder;
};
