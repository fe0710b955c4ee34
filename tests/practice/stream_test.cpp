// The practice game's stream as a real server sends it: the same game text,
// split into reads of random size with small delays or sent all at once,
// must come out the same through QELVAR.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "practice_client.h"
#include "support/practice_truth.h"
#include "support/whole_run.h"

namespace fs = std::filesystem;
using practice_test::Client;
using practice_test::PracticeServer;

namespace {

// What one QELVAR session against the practice game left behind.
struct Outcome {
  std::string capture, trail, sounds, errors;
  int status = -1;
};

Outcome Play(const fs::path& dir, const std::string& latency, const std::string& cfg,
             const std::string& keys) {
  fs::create_directories(dir);
  PracticeServer game({"--seed", "7", "--latency", latency});
  Outcome o;
  if (game.port() <= 0) return o;
  WriteFile(dir / "TRIP.cfg", cfg);
  o.status = RunQelvar(dir,
                       "TRIP --connect 127.0.0.1:" + std::to_string(game.port()) +
                           " --text-log text.log --sound-log sound.log",
                       keys);
  o.capture = Slurp(dir / "trip.LOG");
  o.sounds = Slurp(dir / "sound.log");
  o.errors = Slurp(dir / "err.txt");
  // The panel's last-move field, each time it was drawn.
  std::stringstream log(Slurp(dir / "text.log"));
  std::string line;
  while (std::getline(log, line))
    if (line.rfind("183 272 ", 0) == 0) o.trail += line + "\n";
  return o;
}

std::string MainPrompt(int sector) {
  return "Command [TL=00:00:00]:[" + std::to_string(sector) + "] (?=Help)? : ";
}

// The warp animation of a move, byte for byte as today's servers draw it.
TEST(PracticeStream, AMoveDrawsTheWarpBarWithCrsBackspacesAndCursorUp) {
  PracticeServer game({"--seed", "7", "--latency", "0"});
  ASSERT_GT(game.port(), 0);
  Client c(game.port());
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(1)));
  c.Send("2\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(2)));
  std::string bar = "\r\n\r\x1b[1;33m\xb3" + std::string(20, ' ') + "\xb3";
  for (int filled = 5; filled <= 15; filled += 5)
    bar += "\r\xb3" + std::string(filled, '\xdb') + std::string(20 - filled, ' ') + "\xb3";
  bar += std::string(22, '\b') + std::string(22, ' ') +
         "\r\x1b[0m\n\x1b[3A\r\n\r\n\x1b[1;32mSector  \x1b[33m: \x1b[36m2 ";
  EXPECT_NE(c.raw().find("\x1b[35mWarping to Sector \x1b[1;33m2 \r\x1b[0m\n" + bar), std::string::npos)
      << c.raw();
  // As a terminal shows it: the bar is gone, the sector display stands below
  // a blank line.
  auto lines = c.Lines();
  auto warping = std::find(lines.begin(), lines.end(), "Warping to Sector 2 ");
  ASSERT_NE(warping, lines.end());
  EXPECT_EQ(*(warping + 1), "");
  EXPECT_EQ((warping + 2)->rfind("Sector  : 2 in The Federation.", 0), 0u) << *(warping + 2);
}

// Keys typed ahead, all at once, give the same text whether it goes out in
// one piece or in small pieces with pauses, and the game's messages over the
// prompt come at the same places; never in interrogation mode.
TEST(PracticeStream, TheSameKeysGiveTheSameTextAtAnyLatency) {
  std::string keys = "\r";
  for (int i = 0; i < 25; ++i) keys += i % 5 == 4 ? "2\r" : i % 5 == 0 ? "1\r" : "D";
  keys += "C\xED\xF9\xE2\xEE\xF7\xEB";
  for (int i = 0; i < 30; ++i) keys += i % 3 ? "\r" : "R";
  keys += "QQ";
  std::string text[2];
  size_t reads[2] = {0, 0};
  const char* latencies[] = {"0", "3"};
  for (int run = 0; run < 2; ++run) {
    PracticeServer game({"--seed", "7", "--latency", latencies[run]});
    ASSERT_GT(game.port(), 0);
    Client c(game.port());
    c.Send(keys);
    ASSERT_TRUE(c.WaitForAnywhere("<Computer deactivated>", 10000)) << c.text();
    ASSERT_TRUE(c.WaitFor(MainPrompt(2)));
    c.WaitFor("never", 300);
    text[run] = c.raw();
    reads[run] = c.reads();
    // Messages came over the command prompts, none inside the bare reports.
    EXPECT_GE(c.interrupts().size(), 2u) << latencies[run];
    std::string computer = text[run].substr(0, text[run].find("ENDINTERROG"));
    size_t firstReport = computer.find("\r\n: ");
    ASSERT_NE(firstReport, std::string::npos);
    EXPECT_EQ(computer.find("\x1b[K", firstReport), std::string::npos) << "a message in interrogation mode";
  }
  EXPECT_EQ(text[1], text[0]);
  EXPECT_GT(reads[1], 2 * reads[0]) << "the pieces came in as many reads as at once";
}

TEST(PracticeStream, ReadsOfAnySizeGiveQelvarTheSameTrailPortClassesAndCapture) {
  fs::path dir = fs::temp_directory_path() / ("qv-stream-" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    PracticeServer truth({"--seed", "7", "--truth", (dir / "TRUTH").string()});
    ASSERT_GT(truth.port(), 0) << truth.firstLine();
  }
  PracticeTruth truth;
  ASSERT_TRUE(truth.Load(dir / "TRUTH"));
  ASSERT_EQ(truth.sct.size(), 1000u);
  // A trip of single warps out of FedSpace to a sector a dozen hops away,
  // past trading ports; the port alerts watch for the classes of the first two.
  const WarpSearch fromOne = truth.From(1);
  int far = 1;
  for (int s : fromOne.order)
    if (fromOne.level[s] == 12) far = s;
  std::vector<int> trip = fromOne.RouteTo(far);
  std::vector<int> classes;
  for (int s : trip) {
    auto cls = truth.portClass.find(s);
    if (cls != truth.portClass.end() && cls->second >= 1) classes.push_back(cls->second);
  }
  ASSERT_GE(classes.size(), 2u) << "a trip past fewer than two trading ports";
  std::string alerts = "Class " + std::to_string(classes[0]) + " Class " + std::to_string(classes[1]);
  std::string cfg = " 1  1 LPT1\r\n 2  0 " + alerts + "\r\n 3  2400  1000 \r\n\r\n";
  // The capture starts before the game says anything (it waits for the first
  // Enter), so both captures begin at the same place in the stream.
  std::string keys = "<F3>trip<Enter><Enter><until (?=Help)? :>";
  for (size_t i = 1; i < trip.size(); ++i)
    keys += std::to_string(trip[i]) + (trip[i] >= 1000 ? "" : "<Enter>") + "<until (?=Help)? :>";
  // The game's last words are in the capture once the program has seen the line close.
  keys += "D<until (?=Help)? :>Q<until (Y/N)? >Y<until See you next time><shown Line dropped>";

  Outcome quick = Play(dir / "quick", "0", cfg, keys);
  Outcome real = Play(dir / "real", "3", cfg, keys);
  ASSERT_EQ(quick.status, 0) << quick.errors;
  ASSERT_EQ(real.status, 0) << real.errors;
  // Every hop moved the ship (and the re-display drew the field once more),
  // in both sessions alike.
  EXPECT_EQ(std::count(quick.trail.begin(), quick.trail.end(), '\n'), static_cast<long>(trip.size()))
      << quick.trail;
  EXPECT_NE(quick.trail.find(std::to_string(far)), std::string::npos) << quick.trail;
  EXPECT_EQ(real.trail, quick.trail);
  // The port alerts sounded for the same ports.
  EXPECT_NE(quick.sounds.find("play L4<<T180MN"), std::string::npos) << quick.sounds;
  EXPECT_EQ(real.sounds, quick.sounds);
  // The capture holds every line of the trip, the warp animation's and the
  // game's messages included, the same in both.
  EXPECT_NE(quick.capture.find("Sector  : " + std::to_string(far) + " in "), std::string::npos)
      << quick.capture;
  EXPECT_EQ(real.capture, quick.capture);
  EXPECT_TRUE(quick.capture.find("warps into the sector.") != std::string::npos ||
              quick.capture.find("of your turns.") != std::string::npos ||
              quick.capture.find("INACTIVITY WARNING:") != std::string::npos)
      << "no message from the game on this trip:\n"
      << quick.capture;
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
