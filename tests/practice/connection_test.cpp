// The practice game's line discipline: how sector numbers end, how idle
// sessions are warned and ended, and how a test can have the line dropped.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <thread>

#include "practice_client.h"

using practice_test::Client;
using practice_test::PracticeServer;

namespace {

std::string MainPrompt(int sector) {
  return "Command [TL=00:00:00]:[" + std::to_string(sector) + "] (?=Help)? : ";
}

void Start(Client& c) {
  ASSERT_TRUE(c.connected());
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(1))) << c.text();
}

// Waits a little and reports whether anything but the echo of `keys` came.
bool AnswerBeyondEcho(Client& c, const std::string& keys) {
  c.WaitFor("never", 300);
  return c.text() != keys;
}

TEST(PracticeLine, SectorNumbersEndAtEnterOrOnceTheyHaveFourDigits) {
  PracticeServer game({"--seed", "7"});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  Client c(game.port());
  Start(c);

  // Sector 2 lies next to sector 1: "2" waits for Enter, then the ship moves.
  c.Take();
  c.Send("2");
  EXPECT_FALSE(AnswerBeyondEcho(c, "2")) << c.text();
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(2))) << c.text();
  EXPECT_NE(c.text().find("<Move>"), std::string::npos);

  // Four digits end the number by themselves: the plot comes without Enter.
  c.Take();
  c.Send("1000");
  ASSERT_TRUE(c.WaitFor("(Y/N/Single step/Express) [Y] ")) << c.text();
  c.Send("N");
  ASSERT_TRUE(c.WaitFor(MainPrompt(2)));

  // Enter with nothing typed, or after the digits were rubbed out, only shows
  // the prompt again.
  for (const char* keys : {"\r", "12\b\b\r"}) {
    c.Take();
    c.Send(keys);
    ASSERT_TRUE(c.WaitFor(MainPrompt(2))) << keys;
    EXPECT_EQ(c.text().find('<'), std::string::npos) << c.text();
    EXPECT_EQ(c.text().find("Sector  :"), std::string::npos) << c.text();
  }

  // The move and probe prompts follow the same rule.
  c.Take();
  c.Send("M1000");
  ASSERT_TRUE(c.WaitFor("(Y/N/Single step/Express) [Y] ")) << c.text();
  c.Send("N");
  ASSERT_TRUE(c.WaitFor(MainPrompt(2)));
  c.Send("E");
  ASSERT_TRUE(c.WaitFor("probe :  "));
  c.Take();
  c.Send("99");
  EXPECT_FALSE(AnswerBeyondEcho(c, "99")) << c.text();
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(2))) << c.text();
  EXPECT_NE(c.text().find("Probe entering sector : 99"), std::string::npos) << c.text();

  // The course plotter asks for its destination again after an empty Enter:
  // there is no sector 0 to plot to.
  c.Send("C");
  ASSERT_TRUE(c.WaitFor("(?=Help)? "));
  c.Send("F");
  ASSERT_TRUE(c.WaitFor("What is the starting sector? "));
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor("What is the destination sector? "));
  c.Take();
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor("What is the destination sector? ")) << c.text();
  c.Send("1\r");
  ASSERT_TRUE(c.WaitFor("(?=Help)? ")) << c.text();
  EXPECT_EQ(c.text().find("to sector 0"), std::string::npos) << c.text();
}

TEST(PracticeLine, IdleSessionsAreWarnedThenEnded) {
  // With eleven seconds the last warning is due after one.
  PracticeServer patient({"--seed", "7", "--idle-timeout", "11"});
  PracticeServer strict({"--seed", "7", "--idle-timeout", "1"});
  ASSERT_GT(patient.port(), 0);
  ASSERT_GT(strict.port(), 0);
  Client warned(patient.port());
  Start(warned);

  // The warning is written over the prompt, which then stands again.
  std::string warning = warned.WaitForInterrupt("INACTIVITY WARNING:", 4000);
  ASSERT_NE(warning, "") << warned.text();
  EXPECT_NE(warning.find("Only TEN seconds remain.  Session termination is imminent."), std::string::npos)
      << warning;
  EXPECT_TRUE(warning.ends_with(MainPrompt(1))) << warning;

  Client idle(strict.port()), silent(strict.port()), busy(strict.port());
  Start(idle);
  Start(busy);
  ASSERT_TRUE(silent.connected());

  // A player who keeps typing stays; the others are let go, those who never
  // entered the game without a word.
  for (int i = 0; i < 5; ++i) {
    busy.Take();
    busy.Send("D");
    ASSERT_TRUE(busy.WaitFor(MainPrompt(1))) << "key " << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  ASSERT_TRUE(idle.WaitClosed(3000));
  EXPECT_NE(idle.text().find("CRITICAL INACTIVITY:  Your session has been terminated."), std::string::npos)
      << idle.text();
  ASSERT_TRUE(silent.WaitClosed(3000));
  EXPECT_EQ(silent.text(), "");
  busy.Take();
  busy.Send("D");
  EXPECT_TRUE(busy.WaitFor(MainPrompt(1)));
}

TEST(PracticeLine, TheLineIsDroppedOnRequest) {
  PracticeServer game({"--seed", "7"});
  ASSERT_GT(game.port(), 0);
  Client dropped(game.port()), other(game.port());
  Start(dropped);
  Start(other);
  // Ctrl-D, even in the middle of typing a sector number, closes that line
  // at once and without a farewell; the other player plays on.
  dropped.Take();
  dropped.Send("12");
  ASSERT_TRUE(dropped.WaitFor("12"));
  dropped.Send("\x04");
  ASSERT_TRUE(dropped.WaitClosed(2000));
  EXPECT_EQ(dropped.text(), "12");
  other.Take();
  other.Send("D");
  ASSERT_TRUE(other.WaitFor(MainPrompt(1)));

  // SIGUSR1 drops every line; the game goes on and takes new callers.
  Client third(game.port());
  Start(third);
  ASSERT_EQ(kill(game.pid(), SIGUSR1), 0);
  EXPECT_TRUE(other.WaitClosed(2000));
  EXPECT_TRUE(third.WaitClosed(2000));
  EXPECT_TRUE(game.Alive());
  Client again(game.port());
  Start(again);
}

}  // namespace
