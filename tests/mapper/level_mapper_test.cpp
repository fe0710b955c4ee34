// The level-diagram mapper against the practice game, on universes its
// reports barely know: the three levels give a warp file of true warps that
// the merge and the path finder use, level 4 finds nearly all the rest; ESC
// in any level leaves the files as they were before it (level 4 keeps what
// it found), and one ESC ends a level at once whatever the game sends.
#include "mapper/level_mapper.h"

#include <set>

#include "analysis/analysis_common.h"
#include "analysis/path_finder.h"
#include "database/merge.h"
#include "database/warp_lists.h"
#include "mapper/level_panel.h"
#include "mapper/mapper_command.h"
#include "mapper/mapper_fixture.h"
#include "mapper/routes.h"
#include "support/flood_peer.h"
#include "support/practice_truth.h"
#include "support/whole_run.h"
#include "ui/keys.h"

namespace {

class Mapper : public MapperFixture {
 protected:
  // F6 and the keys for the panel (and the question after it), then the
  // game read until it stands at a prompt again: the computer prompt after
  // the run left the interrogation mode, or the prompt it never left.
  void Run(const std::string& keys) {
    for (char k : keys) TestKeys(platform()).Push(std::string(1, k));
    LevelDiagramMapper(qv());
    EXPECT_EQ(qv().term.WatchMode, 0);
    ASSERT_TRUE(PumpUntil([&] {
      const std::string& line = qv().term.LineBuffer;
      return EndsWith(line, "(?=Help)? ") || EndsWith(line, "(?=Help)? : ");
    }));
  }
  std::string Status() { return LevelStatus(qv(), "GAME"); }
  // Level 1 on a line that drops under it: no prompt comes back afterwards.
  void Run1AfterDrop() {
    TestKeys(platform()).Push("1");
    LevelDiagramMapper(qv());
    EXPECT_EQ(qv().term.WatchMode, 0);
  }
  int CountLines(const std::string& name, char first) {
    std::string text = Read(name);
    int n = text.starts_with(std::string(1, first)) ? 1 : 0;
    for (size_t at = text.find(std::string("\n") + first); at != std::string::npos;
         at = text.find(std::string("\n") + first, at + 1))
      ++n;
    return n;
  }
};

TEST_F(Mapper, ThreeLevelsGiveTrueWarpsThatThePathFinderUses) {
  Connect(1000);
  PracticeTruth truth;
  ASSERT_TRUE(truth.Load(dir() / "TRUTH"));

  Run("1");
  EXPECT_EQ(Status(), "Level 1");
  EXPECT_TRUE(Showed("Level 1 - All Done!"));
  // The practice game wraps its long plots as the real computer does.
  const int plots1 = CountLines("GAME.LD", ']');
  EXPECT_GT(CountLines("GAME.LD", ' '), 0) << "no wrapped route to read";

  Run("2");
  EXPECT_EQ(Status(), "Level 2");
  EXPECT_GT(CountLines("GAME.LD", ']'), plots1);
  EXPECT_FALSE(Exists("GAME.TST"));

  Run("3");
  EXPECT_EQ(Status(), "Finished");
  EXPECT_TRUE(Showed("All Done!"));
  EXPECT_FALSE(Exists("GAME.LD"));
  EXPECT_FALSE(Exists("GAME.TST"));
  const std::string wrp = Read("GAME.WRP");
  auto found = SectorFileWarps(wrp);
  // Every line: the sector, a blank and the 32-character record.
  for (size_t at = 0; at < wrp.size();) {
    size_t end = wrp.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(end - at, 37u) << wrp.substr(at, end - at);
    at = end + 2;
  }
  // Every sector has a way out, and every warp found is one of the game's.
  EXPECT_EQ(found.size(), 1000u);
  for (const auto& [sector, warps] : found) {
    ASSERT_FALSE(warps.empty()) << sector;
    for (int w : warps) {
      const auto& real = truth.warps.at(sector);
      EXPECT_NE(std::find(real.begin(), real.end(), w), real.end()) << sector << " > " << w;
    }
  }

  // Merged into a game without a sector file, the warps give the path
  // finder the game's shortest routes from sector 1.
  MergeDatabase(qv(), "GAME.WRP", "GAME");
  LoadUniverseDatabase(qv(), "GAME", qv().db.KnownPercent);
  ASSERT_EQ(qv().db.DatabaseLoaded, 1);
  // Course plots show only the warps along their routes: every sector has
  // some, none is known whole, and KNOWN counts only the whole lists.
  EXPECT_EQ(qv().db.SomeWarpsPercent, 100);
  EXPECT_EQ(qv().db.KnownPercent, 0);
  std::vector<int> distance = truth.From(1).level;
  for (int target : {2, 11, 250, 500, 777, 999, 1000}) {
    std::string path = "   1";
    int count = 100;
    FindPath(qv(), path, std::to_string(target), count);
    EXPECT_EQ(count, distance[static_cast<size_t>(target)]) << "to " << target << ": " << path;
  }
  // A finished mapper starts over only once the warp file is gone.
  drawn.clear();
  Run("1");
  EXPECT_TRUE(Showed("Delete the GAME.WRP file if you wish to start over."));
}

// In a universe of 20,000 sectors the plots print five-digit sectors and
// wrap them as the real computer does: level 1 records only the game's warps.
TEST_F(Mapper, LevelOneOfTwentyThousandSectorsFindsOnlyTrueWarps) {
  Connect(20000, {"--latency", "0"});
  PracticeTruth truth;
  ASSERT_TRUE(truth.Load(dir() / "TRUTH"));
  Run("1");
  EXPECT_TRUE(Showed("Level 1 - All Done!"));
  EXPECT_GT(CountLines("GAME.LD", ' '), 0) << "no wrapped route to read";
  int loaded = 0;
  ASSERT_TRUE(BuildWarpsFromRoutes(qv(), "GAME.LD", "GAME", loaded, 1));
  std::set<int> reached;
  for (int s = 1; s <= 20000; ++s) {
    const std::string& record = qv().db.SectorTable[static_cast<size_t>(s)];
    if (NoWarpKnown(record)) continue;
    reached.insert(s);
    for (int w : RecordWarps(qv(), record)) {
      reached.insert(w);
      EXPECT_TRUE(truth.Adjacent(s, w)) << s << " > " << w;
    }
  }
  // Level 1 plots from sector 1 to every sector no route has passed yet:
  // every sector is on a route.
  EXPECT_EQ(reached.size(), 20000u);
}

TEST_F(Mapper, EscInEachLevelLeavesTheFilesAsBefore) {
  Connect(1000, {"--latency", "0"});
  // Level 1: the route file goes, nothing else runs.
  EscapeWhen("TO >", 3);
  Run("6");
  EXPECT_TRUE(Showed("LD Mapping Aborted!"));
  EXPECT_FALSE(Exists("GAME.LD"));
  EXPECT_EQ(Status(), "Not Done");

  Run("1");
  const std::string level1 = Read("GAME.LD");
  // Level 3 before level 2 is refused and changes nothing.
  Run("3");
  EXPECT_TRUE(Showed("You need to do Level 2 first. Now Aborting Level 3!"));
  EXPECT_EQ(Read("GAME.LD"), level1);
  // Level 2: the route file keeps level 1; its scratch file goes.
  EscapeWhen("TO >", 3);
  drawn.clear();
  Run("5");
  EXPECT_TRUE(Showed("LD Mapping Aborted!"));
  EXPECT_FALSE(Showed("You need to do Level 2 first. Now Aborting Level 3!")) << "level 3 ran after ESC";
  EXPECT_EQ(Read("GAME.LD"), level1);
  EXPECT_FALSE(Exists("GAME.TST"));

  // Level 3: the route file stays, so level 3 can run again; the database
  // loaded before it is loaded again.
  Run("2");
  const std::string level2 = Read("GAME.LD");
  Write("GAME.SCT", "   1    2    3\r\n   2    1\r\n");
  LoadUniverseDatabase(qv(), "GAME", qv().db.KnownPercent);
  const std::vector<std::string> before = qv().db.SectorTable;
  EscapeWhen("TO >", 1);
  drawn.clear();
  Run("3");
  EXPECT_TRUE(Showed("LD Mapping Aborted!"));
  EXPECT_EQ(Read("GAME.LD"), level2);
  EXPECT_FALSE(Exists("GAME.TST"));
  EXPECT_FALSE(Exists("GAME.WRP"));
  EXPECT_EQ(qv().db.DatabaseLoaded, 1);
  EXPECT_EQ(qv().db.SectorTable, before);
  EXPECT_EQ(Status(), "Level 2");
}

TEST_F(Mapper, EscWhileThePlotterAsksStillLeavesTheGameAtItsComputerPrompt) {
  Connect(1000, {"--latency", "0"});
  struct Case {
    const char* text;  // ESC the moment its count-th arrival is received
    int count;
  } cases[] = {
      // The origin goes out, the game asks for the target.
      {"FM > ", 2},
      // Between two plots: the next plot's F still goes out, and the game
      // asks for its origin.
      {"\r\n: ", 3},
  };
  for (const auto& c : cases) {
    drawn.clear();
    EscapeWhen(c.text, c.count);
    // Run reads the game until it stands at its computer prompt again: the
    // closing Q must not be taken as the sector the plotter asked for.
    ASSERT_NO_FATAL_FAILURE(Run("1")) << c.text;
    EXPECT_TRUE(Showed("LD Mapping Aborted!")) << c.text;
    EXPECT_FALSE(Exists("GAME.LD")) << c.text;
    EXPECT_EQ(qv().macro.AbortKey, "\x1b");
  }
}

// Keys typed right after the ESC are the player's next keys: the one that
// ends the message goes on, and the end of the run reads none.
TEST_F(Mapper, KeysTypedAfterAnEscGoOnToTheProgram) {
  Connect(1000, {"--latency", "0"});
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "messages end at once" : "a key ends the message");
    platform().clock.fast = fast;
    EscapeWhen("TO >", 3, false, "<Ctrl-X>y");
    Run("1");
    EXPECT_TRUE(Showed("LD Mapping Aborted!"));
    EXPECT_EQ(ReadKeyNow(qv()), "\x18");
    EXPECT_EQ(ReadKeyNow(qv()), "y");
  }
}

TEST_F(Mapper, ADroppedLineInLevelOneEndsItAtOnceAndLeavesNoRouteFile) {
  Connect(1000, {"--latency", "0"});
  DropWhen("TO >", 20);
  Run1AfterDrop();
  EXPECT_LT(std::chrono::steady_clock::now() - escapeTime, std::chrono::seconds(10)) << "waited for ESC";
  EXPECT_TRUE(Showed("The line dropped! Level 1 not kept; the files are as they were"));
  // NO CARRIER is for the terminal's screen, not over the mapper's panel.
  for (const std::string& d : drawn) EXPECT_FALSE(EndsWith(d, "NO CARRIER")) << d;
  EXPECT_FALSE(Exists("GAME.LD"));
  EXPECT_FALSE(Exists("GAME.TST"));
  EXPECT_EQ(Status(), "Not Done");
  EXPECT_TRUE(PumpUntil([&] { return platform().line.CarrierLost() == 1; })) << "the line never dropped";
}

TEST_F(Mapper, LevelTwoGoesOnALineOfItsOwnAfterALastLineWithoutItsEnd) {
  Connect(1000, {"--latency", "0"});
  // Level 1 as an editor may leave it: LF alone, the closing mark without a line end.
  Write("GAME.LD", "Level 1\n]1 > (2) > (8)\n]1 > (3)\nEnd of level 1");
  Run("2");
  EXPECT_EQ(Status(), "Level 2");
  const std::string routes = Read("GAME.LD");
  EXPECT_TRUE(routes.starts_with("Level 1\r\n]1 > (2) > (8)\r\n]1 > (3)\r\nEnd of level 1\r\nLevel 2\r\n"))
      << routes.substr(0, 120);
  EXPECT_TRUE(routes.ends_with("\r\nEnd of level 2\r\n"));
  EXPECT_FALSE(Exists("GAME.TST"));
}

TEST_F(Mapper, StatusFlowsAndRefusalsKeepWhatIsThere) {
  Connect(1000, {"--latency", "0"});
  // Levels 2 and 3 before level 1.
  Run("5");
  EXPECT_TRUE(Showed("Unable to locate .LD file. Do Level 1 first."));
  EXPECT_FALSE(Exists("GAME.LD"));
  // A route file there is, but one without a finished level in it, is no
  // missing one: something else, or level 1 cut short in the middle of a
  // route (a kill while it was written directly).
  const std::pair<std::string, std::string> damaged[] = {
      {"", "GAME.LD is empty. Do Level 1 first."},
      {std::string("\x7f"
                   "ELF\x02\x01\0\0]1 > 2",
                   12),
       "GAME.LD holds no finished level. Do Level 1 first."},
      {"Level 1\r\n]1 > 2 > 3\r\n]1 > 2 > (50", "GAME.LD holds no finished level. Do Level 1 first."},
  };
  for (const auto& [text, said] : damaged) {
    Write("GAME.LD", text);
    for (const char* choice : {"2", "3"}) {
      drawn.clear();
      Run(choice);
      EXPECT_TRUE(Showed(said)) << said << " " << choice;
      EXPECT_EQ(Read("GAME.LD"), text);
    }
  }
  std::filesystem::remove(dir() / "GAME.LD");
  Run("4");
  EXPECT_EQ(Status(), "Level 2");
  // "N" to starting over keeps level 1 and the status.
  Run("1n");
  EXPECT_TRUE(Showed("Level 1 - All Done!"));
  EXPECT_EQ(Status(), "Level 2");
  drawn.clear();
  Run("2");
  EXPECT_TRUE(Showed("You have already done this level. Now Aborting Level 2!"));

  // At a prompt the mapper cannot start from, level 3 refuses before it
  // touches the database.
  Write("GAME.SCT", "   1    2\r\n");
  LoadUniverseDatabase(qv(), "GAME", qv().db.KnownPercent);
  const std::vector<std::string> before = qv().db.SectorTable;
  const std::string routes = Read("GAME.LD");
  qv().term.PromptContext = 3;
  drawn.clear();
  TestKeys(platform()).Push("3");
  LevelDiagramMapper(qv());
  EXPECT_TRUE(Showed("Need to be at the Computer or Main prompt first."));
  EXPECT_EQ(qv().db.DatabaseLoaded, 1);
  EXPECT_EQ(qv().db.SectorTable, before);
  EXPECT_EQ(Read("GAME.LD"), routes);
  EXPECT_EQ(qv().term.WatchMode, 0);
  // A key that is no choice runs nothing.
  qv().term.PromptContext = 2;
  TestKeys(platform()).Push("x");
  LevelDiagramMapper(qv());
  EXPECT_EQ(Read("GAME.LD"), routes);
}

// The warps of the warp file against the universe's: how many of the
// universe's it holds, and every one it holds is real.
struct WarpCount {
  long found = 0, truth = 0, plots = 0;
};
WarpCount CountWarps(const std::string& wrp, const PracticeTruth& truth) {
  WarpCount c;
  for (const auto& w : truth.warps) c.truth += static_cast<long>(w.size());
  for (const auto& [sector, warps] : SectorFileWarps(wrp))
    for (int w : warps) {
      EXPECT_TRUE(truth.Adjacent(sector, w)) << sector << " > " << w;
      ++c.found;
    }
  // "Level 4 finished: 812 warps found in 1423 plots"
  const size_t in = wrp.rfind(" plots");
  const size_t from = wrp.rfind(" in ", in);
  if (in != std::string::npos && from != std::string::npos) c.plots = std::atol(wrp.c_str() + from + 4);
  return c;
}

// The figures of the warp file's last line, "Level 4 ...: W warps found in P plots".
std::string LastFigures(const std::string& wrp) {
  const size_t colon = wrp.rfind(": ");
  return colon == std::string::npos ? "" : wrp.substr(colon + 2, wrp.size() - colon - 4);
}

// Seed 1's planner stops by itself within the plot limit, seed 2's at the
// limit with warps still likely unfound: said so, and "7" then goes on from
// where it stopped, its figures counting on, until it stops by itself.
TEST_F(Mapper, LevelFourFindsNearlyEveryWarpWithinItsPlotsAndGoesOnPastItsLimit) {
  struct Case {
    const char* seed;
    const char* status;
  } const cases[] = {{"1", "Finished"}, {"2", "At Limit"}};
  for (const Case& k : cases) {
    const char* seed = k.seed;
    SCOPED_TRACE(std::string("seed ") + seed);
    for (const char* name : {"GAME.WRP", "GAME.LD", "GAME.TST", "GAME.LV4"})
      std::filesystem::remove(dir() / name);
    Connect(1000, {"--known", "0", "--latency", "0", "--seed", seed});
    PracticeTruth truth;
    ASSERT_TRUE(truth.Load(dir() / "TRUTH"));
    // All four levels in one run.
    drawn.clear();
    Run("8");
    EXPECT_EQ(Status(), "Finished");
    EXPECT_EQ(Level4Status(qv(), "GAME"), k.status);
    EXPECT_FALSE(Exists("GAME.TST"));
    const std::string wrp = Read("GAME.WRP");
    const WarpCount c = CountWarps(wrp, truth);
    EXPECT_GE(c.found * 100, c.truth * 95) << c.found << " of " << c.truth;
    EXPECT_GT(c.plots, 0);
    EXPECT_LE(c.plots, 1500);
    EXPECT_TRUE(wrp.ends_with(" plots\r\n")) << wrp.substr(wrp.size() - 60);
    // The line the panel reads is said on the bar too.
    const std::string figures = LastFigures(wrp);
    const bool limit = std::string(k.status) == "At Limit";
    EXPECT_EQ(c.plots == 1500, limit);
    if (limit) {
      const std::string warps = figures.substr(0, figures.find(" warps"));
      EXPECT_TRUE(Showed("Level 4 at its plot limit, more warps likely: " + warps + " found in 1500 plots"));
    } else {
      EXPECT_TRUE(Showed("Level 4 - All Done! " + figures + "; no more expected"));
    }
    std::printf("level 4, seed %s: %ld of %ld warps (%.1f %%) after %ld plots\n", seed, c.found, c.truth,
                100.0 * c.found / c.truth, c.plots);
    // Merged, its warps are partial lists: a plot never shows all of a
    // sector's warps.
    MergeDatabase(qv(), "GAME.WRP", "GAME");
    LoadUniverseDatabase(qv(), "GAME", qv().db.KnownPercent);
    int complete = 0;
    for (int s = 1; s <= 1000; ++s) complete += WarpListComplete(qv(), s);
    EXPECT_EQ(complete, 0);
    for (const char* name : {"GAME.SCT", "GAME.SCX"}) std::filesystem::remove(dir() / name);
    // Run again, it goes on from its progress: a level that stopped by
    // itself has nothing left worth a plot, one at its limit plots on.
    drawn.clear();
    Run("7");
    const std::string again = Read("GAME.WRP");
    const WarpCount d = CountWarps(again, truth);
    EXPECT_EQ(Level4Status(qv(), "GAME"), "Finished");
    EXPECT_TRUE(Showed("Level 4 - All Done! " + LastFigures(again) + "; no more expected"));
    if (limit) {
      EXPECT_TRUE(Showed("Level 4 goes on past its plot limit: 500 plots more at most"));
      EXPECT_GT(d.plots, 1500);
      EXPECT_LE(d.plots, 2000);
      EXPECT_GT(d.found, c.found);
    } else {
      EXPECT_EQ(LastFigures(again), figures) << "the second run plotted again";
    }
    platform().line.Close();
  }
}

// The figures of the closing note: levels 1 to 3 and then level 4 on
// universes of 1000 and 5000 sectors, several seeds (a few minutes; run
// with --gtest_also_run_disabled_tests).
TEST_F(Mapper, DISABLED_LevelFiguresAtOneAndFiveThousandSectors) {
  for (int sectors : {1000, 5000})
    for (const char* seed : {"1", "2", "3"}) {
      for (const char* name : {"GAME.WRP", "GAME.LD", "GAME.TST"}) std::filesystem::remove(dir() / name);
      Connect(sectors, {"--known", "0", "--latency", "0", "--seed", seed});
      PracticeTruth truth;
      ASSERT_TRUE(truth.Load(dir() / "TRUTH"));
      Run("4");
      const int plots12 = CountLines("GAME.LD", ']');
      Run("3");
      const WarpCount three = CountWarps(Read("GAME.WRP"), truth);
      const auto start = std::chrono::steady_clock::now();
      Run("7");
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const WarpCount four = CountWarps(Read("GAME.WRP"), truth);
      std::printf(
          "%d sectors, seed %s: levels 1-2 %d plots; levels 1-3 %.1f %%; level 4 %ld plots (%.2fN), "
          "%.1f %% (%.0f s), %s\n",
          sectors, seed, plots12, 100.0 * three.found / three.truth, four.plots,
          static_cast<double>(four.plots) / sectors, 100.0 * four.found / four.truth, seconds,
          Level4Status(qv(), "GAME").c_str());
      platform().line.Close();
    }
}

TEST_F(Mapper, EscOrADroppedLineInLevelFourKeepsWhatItFound) {
  Connect(1000, {"--known", "0", "--latency", "0"});
  PracticeTruth truth;
  ASSERT_TRUE(truth.Load(dir() / "TRUTH"));
  // Level 4 before the others is refused.
  Run("7");
  EXPECT_TRUE(Showed("You need to finish Levels 1 to 3 first. Now Aborting Level 4!"));
  Run("6");
  const long before = CountWarps(Read("GAME.WRP"), truth).found;

  EscapeWhen("TO >", 200);
  drawn.clear();
  Run("7");
  EXPECT_TRUE(Drew("172 337 14 9 ESC taken - the mapper is stopping..."));
  EXPECT_EQ(Level4Status(qv(), "GAME"), "Stopped");
  EXPECT_FALSE(Exists("GAME.TST"));
  const long afterEsc = CountWarps(Read("GAME.WRP"), truth).found;
  EXPECT_GT(afterEsc, before);
  EXPECT_EQ(qv().term.WatchMode, 0);

  // Progress that cannot be read is never written over: level 4 does not run.
  const std::string progress = Read("GAME.LV4");
  ASSERT_TRUE(progress.starts_with("Level 4 progress\r\n"));
  std::filesystem::remove(dir() / "GAME.LV4");
  std::filesystem::create_symlink("/proc/self/mem", dir() / "GAME.LV4");
  const std::string wrp = Read("GAME.WRP");
  drawn.clear();
  Run("7");
  bool refused = false;
  for (const std::string& d : drawn) refused = refused || d.find(" 14 9 Unable to read GAME.LV4") != d.npos;
  EXPECT_TRUE(refused);
  EXPECT_TRUE(std::filesystem::is_symlink(dir() / "GAME.LV4"));
  EXPECT_EQ(Read("GAME.WRP"), wrp);
  std::filesystem::remove(dir() / "GAME.LV4");
  Write("GAME.LV4", progress);

  // Running it again goes on from there; the line drops under it.
  DropWhen("TO >", 100);
  drawn.clear();
  TestKeys(platform()).Push("7");
  LevelDiagramMapper(qv());
  EXPECT_LT(std::chrono::steady_clock::now() - escapeTime, std::chrono::seconds(10)) << "waited for ESC";
  bool told = false;
  for (const std::string& d : drawn)
    told = told || d.find(" 337 14 9 The line dropped! Level 4 kept ") != d.npos;
  EXPECT_TRUE(told);
  EXPECT_EQ(Level4Status(qv(), "GAME"), "Stopped");
  EXPECT_FALSE(Exists("GAME.TST"));
  const WarpCount afterDrop = CountWarps(Read("GAME.WRP"), truth);
  EXPECT_GT(afterDrop.found, afterEsc);
  EXPECT_EQ(Status(), "Finished");
  // The figures count both runs: about 200 plots and then about 100 more.
  EXPECT_GT(afterDrop.plots, 250);
  EXPECT_LT(afterDrop.plots, 350);
}

// A game that floods the plotter with lines, route lines or others, ends the
// level by itself once one plot has brought more than a plot holds: the
// scratch file and the plot's text stay small, and the player is told.
TEST_F(Mapper, AGameThatFloodsThePlotterEndsTheLevel) {
  struct Case {
    FloodPeer::Flood flood;
    const char* line;  // a line of the flood
    const char* choice;
    const char* said;
  } const cases[] = {
      {FloodPeer::Flood::kAtThePlotter, "MARK5 the plotter thinks", "1",
       "The game flooded the plotter! Level 1 not kept; the files are as they were"},
      {FloodPeer::Flood::kRoutesAtThePlotter, "16 > 17", "1",
       "The game flooded the plotter! Level 1 not kept; the files are as they were"},
      {FloodPeer::Flood::kRoutesAtThePlotter, "16 > 17", "7", "The game flooded the plotter! Level 4 kept "},
  };
  // A finished mapper for level 4: a ring of one-way warps.
  std::string ring;
  for (int s = 1; s <= 1000; ++s) ring += Pad(s) + " " + Pad(s % 1000 + 1) + std::string(28, ' ') + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + c.choice);
    FloodPeer game(c.flood);
    ConnectTo(game.port(), 1000);
    if (std::string(c.choice) == "7") Write("GAME.WRP", ring);
    // An ESC only once the flood has run far past what a plot may hold.
    EscapeWhen(c.line, 100000);
    drawn.clear();
    TestKeys(platform()).Push(c.choice);
    LevelDiagramMapper(qv());
    EXPECT_TRUE(game.Flooding());
    bool told = false;
    for (const std::string& d : drawn) told = told || d.find(std::string(" 337 14 9 ") + c.said) != d.npos;
    EXPECT_TRUE(told);
    EXPECT_FALSE(Showed("LD Mapping Aborted!")) << "it waited for ESC";
    EXPECT_LE(qv().mapper.plotText.size(), static_cast<size_t>(kMostPlotBytes));
    EXPECT_FALSE(Exists("GAME.LD"));
    EXPECT_FALSE(Exists("GAME.TST"));
    EXPECT_EQ(qv().term.WatchMode, 0);
    if (std::string(c.choice) == "7") {
      EXPECT_EQ(Level4Status(qv(), "GAME"), "Stopped");
      EXPECT_TRUE(Read("GAME.WRP").starts_with(ring));
    }
    // The ESC may have come while the last message stood; it is then the
    // main loop's key, not the next case's.
    while (!ReadKeyNow(qv()).empty()) {
    }
    platform().line.Close();
    std::filesystem::remove(dir() / "GAME.WRP");
  }
}

TEST_F(Mapper, OneEscEndsALevelAtOnceWhileTheGameFloods) {
  FloodPeer game(FloodPeer::Flood::kAtThePlotter);
  ConnectTo(game.port(), 1000);
  // The ESC comes once the plot key has gone and the flood is on.
  EscapeWhen("MARK5 the plotter thinks", 20);
  TestKeys(platform()).Push("1");
  LevelDiagramMapper(qv());
  const auto took = std::chrono::steady_clock::now() - escapeTime;
  EXPECT_TRUE(game.Flooding());
  EXPECT_LT(took, std::chrono::seconds(5)) << "the mapper stayed after the ESC";
  EXPECT_TRUE(Drew("172 337 14 9 ESC taken - the mapper is stopping..."));
  EXPECT_TRUE(Showed("LD Mapping Aborted!"));
  EXPECT_FALSE(Exists("GAME.LD"));
  EXPECT_FALSE(Exists("GAME.TST"));
  EXPECT_EQ(qv().term.WatchMode, 0);
}

}  // namespace
