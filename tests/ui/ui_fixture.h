// A fresh program state over the test platform, with the speaker and the text
// log recorded, for the screen tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/qelvar.h"

// Keeps every tone and tune as "tone HZ TICKS" / "play TEXT".
class RecordingSpeaker : public Speaker {
 public:
  std::vector<std::string> events;
  void Tone(int hz, double ticks) override {
    // Ticks are cut to a whole number, so 4.0 is logged as "4".
    events.push_back("tone " + std::to_string(hz) + " " + std::to_string(static_cast<int>(ticks)));
  }
  void Play(std::string_view music) override { events.push_back("play " + std::string(music)); }
};

struct DrawnText {
  int x, y, fg, bg;
  std::string text;
};

class UiTest : public ::testing::Test {
 protected:
  UiTest() : platform(MakeTestPlatform()), qv(*platform) {
    auto speaker = std::make_unique<RecordingSpeaker>();
    // The platform takes ownership of the speaker; this plain pointer stays valid only while the
    // platform keeps it.
    sound = speaker.get();
    platform->speaker = std::move(speaker);
    platform->display.textLog = [this](int x, int y, int fg, int bg, std::string_view text) {
      texts.push_back({x, y, fg, bg, std::string(text)});
    };
    platform->display.FillBox(0, 0, 639, 349, 0);
  }
  // The log callback captures this fixture, and `texts` is destroyed before the platform, so it is
  // detached first.
  ~UiTest() override { platform->display.textLog = nullptr; }

  // A bad script fails the test but only leaves this helper; the test body carries on.
  void Keys(const std::string& script) { ASSERT_TRUE(TestKeys(*platform).PushScript(script)); }
  Display& display() { return platform->display; }
  int Beeps() const {
    int n = 0;
    // Relies on Beep sounding 800 Hz for 4 ticks.
    for (auto& e : sound->events) n += e == "tone 800 4";
    return n;
  }
  // Both corners are inclusive.
  int Count(int colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += display().GetPixel(x, y) == colour;
    return n;
  }

  // Must stay declared before `qv`, which is built from it and destroyed first.
  std::unique_ptr<Platform> platform;
  Qelvar qv;
  RecordingSpeaker* sound = nullptr;
  std::vector<DrawnText> texts;
};
