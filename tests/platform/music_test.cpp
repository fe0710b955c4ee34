#include "platform/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/clock.h"
#include "platform/speaker.h"

namespace {

double Total(const std::vector<MusicNote>& notes) {
  double t = 0;
  for (const auto& n : notes) t += n.seconds + n.restSeconds;
  return t;
}

TEST(Music, EveryTuneTheProgramPlaysParses) {
  struct Case {
    const char* text;
    size_t notes;
    bool background;
  } cases[] = {
      {"mb l32 o0 ccccccccc", 9, true},               // the start tune
      {"l16 b g", 2, false},                          // the message tone
      {">>", 0, false},                               // octave steps alone
      {"O0MST180G8P8.MNA16P32MSB-8.P32G", 7, false},  // ship and trader tune (pauses count)
      {"L4<<T180MN", 0, false},                       // port-alert set-up
      {"MNG8MSB8>D8G8MN<", 4, false},                 // port-alert tune
  };
  for (const auto& c : cases) {
    MusicState state;
    auto notes = ParseMusic(c.text, state);
    EXPECT_EQ(notes.size(), c.notes) << c.text;
    EXPECT_EQ(state.background, c.background) << c.text;
    for (const auto& n : notes) EXPECT_TRUE(std::isfinite(n.seconds) && n.seconds >= 0) << c.text;
  }
}

TEST(Music, LengthsTempoDotsAndPitches) {
  MusicState state;
  // Default tempo 120, length 4: a quarter note is half a second, 7/8 sounding.
  auto notes = ParseMusic("c", state);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NEAR(notes[0].seconds, 0.5 * 7 / 8, 1e-9);
  EXPECT_NEAR(notes[0].seconds + notes[0].restSeconds, 0.5, 1e-9);
  EXPECT_NEAR(notes[0].hz, 523.25, 0.01);  // octave 4 C

  notes = ParseMusic("o3 a", state);  // octave 3 A is concert A
  EXPECT_NEAR(notes[0].hz, 440.0, 0.01);
  notes = ParseMusic("a#", state);
  EXPECT_NEAR(notes[0].hz, 466.16, 0.01);
  notes = ParseMusic("b-", state);
  EXPECT_NEAR(notes[0].hz, 466.16, 0.01);

  // Settings carry over from one string to the next, as the PC's did.
  ParseMusic("t180 l8 ms", state);
  notes = ParseMusic("e.", state);
  double eighth = 60.0 / 180 / 2;
  EXPECT_NEAR(Total(notes), eighth * 1.5, 1e-9);
  EXPECT_NEAR(notes[0].seconds, eighth * 1.5 * 0.75, 1e-9);

  notes = ParseMusic("p16", state);
  EXPECT_EQ(notes[0].hz, 0);
  EXPECT_NEAR(notes[0].restSeconds, 60.0 / 180 / 4, 1e-9);
}

TEST(Music, OctavesStayInRangeAndOddTextIsSkipped) {
  MusicState state;
  ParseMusic("o6>>>>", state);
  EXPECT_EQ(state.octave, 6);
  ParseMusic("o0<<<", state);
  EXPECT_EQ(state.octave, 0);
  ParseMusic("o99 t1 l0 l999", state);
  EXPECT_EQ(state.octave, 6);
  EXPECT_EQ(state.tempo, 32);
  EXPECT_EQ(state.length, 64);
  auto notes = ParseMusic("x!@ c99999999999 m", state);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_GT(notes[0].hz, 0);
}

TEST(Speaker, LogsEverySoundAndFastClockNeverWaits) {
  Clock clock;
  clock.fast = true;
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* log = open_memstream(&buffer, &size);
  {
    PcSpeaker speaker(clock, nullptr, log);
    speaker.Tone(800, 4);
    speaker.Play("l16 b g");
    speaker.Play("mb l32 o0 ccccccccc");
    EXPECT_TRUE(speaker.State().background);
  }
  std::fclose(log);
  EXPECT_EQ(std::string(buffer, size), "tone 800 4\nplay l16 b g\nplay mb l32 o0 ccccccccc\n");
  free(buffer);
}

// A sound device that plays in real time: each piece ends its length after
// the one before it.
class RealTimeAudio : public AudioOut {
 public:
  using Time = std::chrono::steady_clock::time_point;
  void Queue(double hz, double seconds) override {
    Time now = std::chrono::steady_clock::now();
    if (end_ < now) end_ = now;
    end_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
    ends_.push_back(end_);
    hz_.push_back(hz);
  }
  double Pending() const override {
    auto left = end_ - std::chrono::steady_clock::now();
    return std::max(0.0, std::chrono::duration<double>(left).count());
  }
  size_t Queued() const override {
    Time now = std::chrono::steady_clock::now();
    return static_cast<size_t>(std::count_if(ends_.begin(), ends_.end(), [&](Time t) { return t > now; }));
  }
  std::vector<double> hz_;

 private:
  Time end_{};
  std::vector<Time> ends_;
};

TEST(Speaker, BackgroundMusicQueuesOnlySoMuchAndTonesJoinIt) {
  Clock clock;  // real time: these waits are the point
  {
    auto audio = std::make_unique<RealTimeAudio>();
    RealTimeAudio* device = audio.get();
    PcSpeaker speaker(clock, std::move(audio), nullptr);
    // A long background tune (about 1.5 s) leaves the program once all but
    // the last stretch of it is queued, never with all of it ahead.
    speaker.Play("mb t255 l64 " + std::string(100, 'c'));
    EXPECT_EQ(std::count(device->hz_.begin(), device->hz_.end(), NoteFrequency(49)), 100);
    EXPECT_LE(device->Queued(), 64u);
  }
  {
    auto audio = std::make_unique<RealTimeAudio>();
    RealTimeAudio* device = audio.get();
    PcSpeaker speaker(clock, std::move(audio), nullptr);
    speaker.Play("mb");
    device->Queue(440, 60);  // a minute of music still to come
    auto start = std::chrono::steady_clock::now();
    speaker.Tone(800, 4);  // with the music in the background the tone joins the queue
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(device->hz_.back(), 800);
  }
}

TEST(Clock, DateFormAndRepeatableRandomNumbers) {
  Clock clock;
  std::string date = clock.Date();
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
  clock.Seed(7);
  double a = clock.Random(), b = clock.Random();
  clock.Seed(7);
  EXPECT_EQ(clock.Random(), a);
  EXPECT_EQ(clock.Random(), b);
  for (int i = 0; i < 1000; ++i) {
    double r = clock.Random();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
  EXPECT_GE(clock.Timer(), 0.0);
  EXPECT_LT(clock.Timer(), 86401.0);
}

}  // namespace
