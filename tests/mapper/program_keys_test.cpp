// The whole program against the practice game: Ctrl-C fetches the reports
// into the sector and port files, and F6 runs the mapper from the computer
// prompt the scan left the game at; a kill or a shut-down in the middle of a
// level leaves the files of the levels before it as they were.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "mapper/level_panel.h"
#include "practice/practice_client.h"
#include "support/core_fixture.h"
#include "support/flood_peer.h"
#include "support/practice_truth.h"
#include "support/whole_run.h"

namespace {

class ProgramKeys : public CoreFixture {
 protected:
  int Run(int port, const std::string& keys) {
    return RunQelvar(dir(), "TRIP --connect 127.0.0.1:" + std::to_string(port), keys);
  }
  // A game seen before, so start-up goes straight to the terminal.
  void KnownGame() { Write("TRIP.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n"); }
  // Starts the program on the game and presses F6 and `choice` at its prompt.
  int StartMapper(int port, const std::string& choice) {
    return StartQelvar(dir(), {"TRIP", "--connect", "127.0.0.1:" + std::to_string(port)},
                       "<Enter><until (?=Help)? :><F6>" + choice + "<wait 60000>");
  }
  // Waits until the level's scratch file holds its header and `plots` course
  // plots (at most 30 s).
  bool PlottingInto(const std::string& header, int plots) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      const std::string text = Read("TRIP.TST");
      if (text.starts_with(header + "\r\n") && Count(text, "\r\n]") >= plots) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir() / name); }
};

// The two ways a level is cut short from outside: a kill, after which
// nothing more is written, and a shut-down request (as closing the window
// sends), which ends the level as ESC does.
struct Ending {
  int signal;
  int status;  // the program's exit status
} const kEndings[] = {{SIGKILL, -1}, {SIGTERM, 0}};

TEST_F(ProgramKeys, AKillOrShutDownInLevelsOneAndTwoLeavesTheFinishedLevelsAsTheyWere) {
  practice_test::PracticeServer game({"--known", "0"});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  KnownGame();
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.signal);
    // Level 1: no route file comes of it, so the mapper has not begun.
    std::filesystem::remove(dir() / "TRIP.LD");
    std::filesystem::remove(dir() / "TRIP.TST");
    int pid = StartMapper(game.port(), "1");
    ASSERT_TRUE(PlottingInto("Level 1", 30)) << Read("err.txt");
    kill(pid, e.signal);
    EXPECT_EQ(WaitForExit(pid, 20), e.status) << Read("err.txt");
    EXPECT_FALSE(Exists("TRIP.LD"));
    EXPECT_EQ(LevelStatus(qv(), "TRIP"), "Not Done");
    // The shut-down removed the level's scratch file as ESC would.
    if (e.signal == SIGTERM) {
      EXPECT_FALSE(Exists("TRIP.TST"));
    }

    // Level 2 after a finished level 1: the route file stays byte for byte.
    const std::string level1 = "Level 1\r\n]1 > (2) > (8)\r\n]1 > (3)\r\nEnd of level 1\r\n";
    Write("TRIP.LD", level1);
    std::filesystem::remove(dir() / "TRIP.TST");
    pid = StartMapper(game.port(), "2");
    ASSERT_TRUE(PlottingInto("Level 2", 30)) << Read("err.txt");
    kill(pid, e.signal);
    EXPECT_EQ(WaitForExit(pid, 20), e.status) << Read("err.txt");
    EXPECT_EQ(Read("TRIP.LD"), level1);
    EXPECT_EQ(LevelStatus(qv(), "TRIP"), "Level 1");
  }
}

TEST_F(ProgramKeys, AShutDownUnderAFloodingGameLeavesNoRouteFile) {
  FloodPeer game(FloodPeer::Flood::kAtThePlotter);
  KnownGame();
  const int pid = StartMapper(game.port(), "1");
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((!game.Flooding() || game.Sent() < (1u << 20)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(game.Flooding()) << Read("err.txt");
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitForExit(pid, 20), 0) << Read("err.txt");
  EXPECT_FALSE(Exists("TRIP.LD"));
  EXPECT_FALSE(Exists("TRIP.TST"));
  EXPECT_EQ(LevelStatus(qv(), "TRIP"), "Not Done");
}

TEST_F(ProgramKeys, ALineDroppedInALevelIsToldAndNoCarrierShowsOnTheTerminal) {
  practice_test::PracticeServer game({"--known", "0"});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  KnownGame();
  const int pid = StartQelvar(
      dir(), {"TRIP", "--connect", "127.0.0.1:" + std::to_string(game.port()), "--text-log", "text.log"},
      "<Enter><until (?=Help)? :><F6>1<wait 60000>");
  ASSERT_TRUE(PlottingInto("Level 1", 30)) << Read("err.txt");
  kill(game.pid(), SIGUSR1);
  // The level ends by itself and says so; NO CARRIER comes once the panel
  // has gone, on the terminal's screen.
  const std::string dropped = "The line dropped! Level 1 not kept; the files are as they were";
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::string log;
  while (std::chrono::steady_clock::now() < until) {
    log = Read("text.log");
    if (log.find(dropped) != std::string::npos && log.find("NO CARRIER") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitForExit(pid, 20), 0) << Read("err.txt");
  ASSERT_NE(log.find(dropped), std::string::npos);
  ASSERT_NE(log.find("NO CARRIER"), std::string::npos);
  EXPECT_GT(log.find("NO CARRIER"), log.find(dropped));
  EXPECT_FALSE(Exists("TRIP.LD"));
}

TEST_F(ProgramKeys, AKillInLevelFourLeavesTheWarpFileAndAShutDownKeepsWhatItFound) {
  practice_test::PracticeServer game({"--known", "0", "--truth", (dir() / "TRUTH").string()});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  PracticeTruth truth;
  ASSERT_TRUE(truth.Load(dir() / "TRUTH"));
  KnownGame();
  // A finished mapper that knows the first warp of every sector.
  std::string wrp;
  for (int s = 1; s < static_cast<int>(truth.warps.size()); ++s)
    wrp += Pad(s) + " " + Pad(truth.warps[static_cast<size_t>(s)][0]) + std::string(28, ' ') + "\r\n";
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.signal);
    std::filesystem::remove(dir() / "TRIP.TST");
    std::filesystem::remove(dir() / "TRIP.LV4");
    Write("TRIP.WRP", wrp);
    const int pid = StartMapper(game.port(), "7");
    ASSERT_TRUE(PlottingInto("Level 4", 30)) << Read("err.txt");
    kill(pid, e.signal);
    EXPECT_EQ(WaitForExit(pid, 20), e.status) << Read("err.txt");
    const std::string after = Read("TRIP.WRP");
    if (e.signal == SIGKILL) {
      EXPECT_EQ(after, wrp);
      EXPECT_EQ(Level4Status(qv(), "TRIP"), "Not Done");
      EXPECT_FALSE(Exists("TRIP.LV4"));
      continue;
    }
    EXPECT_EQ(Level4Status(qv(), "TRIP"), "Stopped");
    EXPECT_FALSE(Exists("TRIP.TST"));
    // What the plots taught is kept for the next run, with the warp file's
    // figures: "... in P plots" there, "plots P" here.
    const size_t in = after.rfind(" in "), plots = after.rfind(" plots");
    ASSERT_TRUE(in != std::string::npos && plots != std::string::npos && in < plots);
    EXPECT_NE(Read("TRIP.LV4").find("\r\nplots " + after.substr(in + 4, plots - in - 4) + "\r\n"),
              std::string::npos)
        << Read("TRIP.LV4").substr(0, 80);
    long found = 0;
    for (const auto& [sector, warps] : SectorFileWarps(after))
      for (int w : warps) {
        EXPECT_TRUE(truth.Adjacent(sector, w)) << sector << " > " << w;
        ++found;
      }
    EXPECT_GT(found, static_cast<long>(truth.warps.size()) - 1) << "nothing kept";
  }
}

TEST_F(ProgramKeys, CtrlCScansAndF6MapsLevelOne) {
  practice_test::PracticeServer game({"--known", "20", "--truth", (dir() / "TRUTH").string()});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  // A game seen before, so start-up goes straight to the terminal.
  Write("TRIP.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n");
  ASSERT_EQ(Run(game.port(),
                "<Enter><until (?=Help)? :><Ctrl-C><until ENDINTERROG><until (?=Help)? >"
                "<F6>1<until ENDINTERROG><until (?=Help)? ><shown Level 1 - All Done!>"),
            0)
      << Read("err.txt");
  const std::string sectors = Read("TRIP.SCT");
  // A fifth of the universe, a line for each sector the trader knows.
  int lines = 0;
  for (size_t at = 0; at < sectors.size();) {
    size_t end = sectors.find("\r\n", at);
    if (end == std::string::npos) break;
    if (std::atoi(sectors.substr(at, std::min<size_t>(4, end - at)).c_str()) > 0) ++lines;
    at = end + 2;
  }
  EXPECT_EQ(lines, 200) << sectors.substr(0, 200);
  EXPECT_FALSE(Read("TRIP.PRT").empty());
  const std::string routes = Read("TRIP.LD");
  EXPECT_TRUE(routes.starts_with("Level 1\r\n]1 > ")) << routes.substr(0, 200);
}

}  // namespace
