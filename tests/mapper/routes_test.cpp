// Route files as the mapper writes them and as editors leave them: the warps
// they prove, the far sector level 2 starts from, and the warp file.
#include "mapper/routes.h"

#include <fstream>
#include <iterator>

#include "core/qelvar.h"
#include "database/merge.h"
#include "database/universe.h"
#include "support/core_fixture.h"

namespace {

class Routes : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    qv().cfg.UniverseSize = 1000;
    qv().core.GameName = "GAME";
  }
  // The warps mode 1 finds for one sector, as "a b c".
  std::string WarpsOf(int sector) {
    const std::string& record = qv().db.SectorTable[static_cast<size_t>(sector)];
    if (NoWarpKnown(record)) return "";
    std::string out;
    for (int slot = 0; slot < 6; ++slot) {
      int w = std::atoi(record.substr(static_cast<size_t>(slot) * 5, 4).c_str());
      if (w <= 0) break;
      out += (out.empty() ? "" : " ") + std::to_string(w);
    }
    return out;
  }
  void Build(const std::string& text) {
    Write("GAME.LD", text);
    int loaded = 7;
    EXPECT_TRUE(BuildWarpsFromRoutes(qv(), "GAME.LD", "GAME", loaded, 1));
    EXPECT_EQ(loaded, 0);
  }
};

TEST(RouteElement, SectorsAsThePlotterWritesThem) {
  struct Case {
    const char* element;
    int sector;
  } cases[] =
      {
          {"812", 812},   {" (11) ", 11},     {"  7", 7},
          {"1000", 1000}, {"1001", 0},        {"0", 0},
          {"", 0},        {"(12", 0},         {"12abc", 0},
          {"-5", 0},      {"99999999999", 0}, {"13 Incoming", 13},  // a word the game wrote after the route
          {"\t(4)", 4},
      };
  for (const auto& c : cases) EXPECT_EQ(RouteElementSector(c.element, 1000), c.sector) << c.element;
}

TEST_F(Routes, WrappedRoutesJoinAgainAndEveryNeighbourPairIsAWarp) {
  Build(
      "Level 1\r\n"
      // Wrapped as the real computer prints it: " >" at the end, a blank in front.
      "]1 > 2 > (812) > 45 >\r\n"
      " (11) > 12\r\n"
      "]1 > 3\r\n"
      "]*** Error - No route within 45 warps from sector 1 to sector 900\r\n"
      "Level 2\r\n"
      "]812 > 45 > 11\r\n"
      // The same warp met again is kept once; numbers beyond the universe
      // and text that is no sector break the chain.
      "]1 > 2 > 4711 > 5 > x7 > 6\r\n"
      // The last route, in a file edited elsewhere: LF alone, and no line end.
      "]20 > 21\n"
      "]21 > 22 > 23");
  EXPECT_EQ(WarpsOf(1), "2 3");
  EXPECT_EQ(WarpsOf(2), "812");
  EXPECT_EQ(WarpsOf(812), "45");
  EXPECT_EQ(WarpsOf(45), "11");
  EXPECT_EQ(WarpsOf(11), "12");
  EXPECT_EQ(WarpsOf(12), "");
  EXPECT_EQ(WarpsOf(900), "");
  EXPECT_EQ(WarpsOf(5), "");
  EXPECT_EQ(WarpsOf(20), "21");
  EXPECT_EQ(WarpsOf(21), "22");
  EXPECT_EQ(WarpsOf(22), "23");
  // No warp to or from sector 0 (the wrap's empty element).
  EXPECT_TRUE(NoWarpKnown(qv().db.SectorTable[0]));
  EXPECT_EQ(qv().db.DatabaseLoaded, 0);
}

TEST_F(Routes, ModeOneRemembersTheDatabaseAndModeTwoWritesTheWarpFile) {
  Write("GAME.SCT", "   1    2\r\n");
  LoadUniverseDatabase(qv(), "GAME", qv().db.KnownPercent);
  Write("GAME.LD", "Level 1\r\n]1 > 2 > 3\r\n]1 > 2 > 4\r\n]1 > 5 > 6 > 7 > 8 > 9 > 10\r\n");
  Write("GAME.TST", "Level 3\r\n]3 > 2 > 1\r\n]4 > 2\r\n]6 > 5 > 1\r\n\r\n");
  int loaded = 0;
  ASSERT_TRUE(BuildWarpsFromRoutes(qv(), "GAME.LD", "GAME", loaded, 1));
  EXPECT_EQ(loaded, 1);
  int unused = 0;
  ASSERT_TRUE(BuildWarpsFromRoutes(qv(), "GAME.TST", "GAME", unused, 2));
  // Each line: the sector, a blank and the 32-character record.
  auto line = [](const std::string& warps) { return warps + std::string(37 - warps.size(), ' ') + "\r\n"; };
  EXPECT_EQ(Read("GAME.WRP"), line("   1    2    5") + line("   2    3    4    1") + line("   3    2") +
                                  line("   4    2") + line("   5    6    1") + line("   6    7    5") +
                                  line("   7    8") + line("   8    9") + line("   9   10"));
  // The table is released.
  EXPECT_EQ(qv().db.SectorTable.size(), 2u);
  EXPECT_EQ(qv().db.DatabaseLoaded, 0);

  // Our warp file merges into a game without a sector file.
  std::remove((dir() / "GAME.SCT").c_str());
  MergeDatabase(qv(), "GAME.WRP", "GAME");
  EXPECT_TRUE(Read("GAME.SCT").starts_with("   1    2    5\r\n   2    3    4    1\r\n   3    2\r\n"))
      << Read("GAME.SCT");
}

// Routes of a 20,000-sector game: five-digit sectors, a plot wrapped as the
// computer wraps it, and a warp file of 5-character sectors (each line the
// sector, a blank and the 38-character record) that merges as the game's own.
TEST_F(Routes, FiveDigitRoutesGiveAWideWarpFile) {
  qv().cfg.UniverseSize = 20000;
  Write("GAME.LD",
        "Level 1\r\n"
        "]1 > 3 > 19999 > (12345) > 10001 > 15000 > 17777 > 18888 > 19000 > 19500 > 19600 >\r\n"
        " 20000\r\n");
  int loaded = 0;
  ASSERT_TRUE(BuildWarpsFromRoutes(qv(), "GAME.LD", "GAME", loaded, 1));
  Write("GAME.TST", "Level 3\r\n]20000 > 1\r\n\r\n");
  ASSERT_TRUE(BuildWarpsFromRoutes(qv(), "GAME.TST", "GAME", loaded, 2));
  auto line = [](const std::string& warps) { return warps + std::string(44 - warps.size(), ' ') + "\r\n"; };
  EXPECT_EQ(Read("GAME.WRP"), line("    1     3") + line("    3 19999") + line("10001 15000") +
                                  line("12345 10001") + line("15000 17777") + line("17777 18888") +
                                  line("18888 19000") + line("19000 19500") + line("19500 19600") +
                                  line("19600 20000") + line("19999 12345") + line("20000     1"));
  MergeDatabase(qv(), "GAME.WRP", "GAME");
  LoadUniverseDatabase(qv(), "GAME", qv().db.KnownPercent);
  ASSERT_EQ(qv().db.DatabaseLoaded, 1);
  EXPECT_EQ(qv().db.SectorTable[12345].substr(0, 12), "10001       ");
  EXPECT_EQ(qv().db.SectorTable[19999].substr(0, 6), "12345 ");
}

TEST_F(Routes, ASeventhWarpIsLeftOutAndAnUnreadableFileChangesNothing) {
  Build("]1 > 2\r\n]1 > 3\r\n]1 > 4\r\n]1 > 5\r\n]1 > 6\r\n]1 > 7\r\n]1 > 8\r\n");
  EXPECT_EQ(WarpsOf(1), "2 3 4 5 6 7");
  EXPECT_EQ(qv().db.SectorTable[1].substr(30), "  ");
  const auto table = qv().db.SectorTable;
  int loaded = 0;
  EXPECT_FALSE(BuildWarpsFromRoutes(qv(), "MISSING.LD", "GAME", loaded, 1));
  EXPECT_EQ(qv().db.SectorTable, table);
}

TEST_F(Routes, LevelTwoStartsNearTheEndOfTheLongestRoute) {
  struct Case {
    const char* file;
    const char* origin;
  } cases[] = {
      // The last 26 characters of the longest route, from its first ">" on.
      {"Level 1\r\n]1 > 2 > 3\r\n]1 > 2 > 10 > 400 > 584 > 266 > 244 > 99 > 363 > 87\r\n]1 > 5\r\n", "244"},
      // An error line or a continuation row is longer, but no route.
      {"Level 1\r\n]1 > 2 > 3 > 4\r\n"
       "]*** Error - No route within 45 warps from sector 1 to sector 900 at all\r\n",
       "2"},
      {"Level 1\r\n]1 > 2 > 3 >\r\n (40) > (339) > (79) > (971) > (1000) > 17 > 18 > 19\r\n]1 > 5\r\n",
       "1000"},
      // A route of two sectors, and a file without any route.
      {"Level 1\r\n]1 > 6\r\n", "6"},
      {"Level 1\r\n", "1"},
      // Numbers beyond the universe are no origin.
      {"Level 1\r\n]1 > 2 > 3 > 4 > 5 > 6 > 7 > 8 > 9 > 9999 > 99999\r\n", "7"},
  };
  for (const auto& c : cases) {
    Write("GAME.LD", c.file);
    EXPECT_EQ(FarthestSector(qv(), "GAME.LD"), c.origin) << c.file;
  }
}

}  // namespace
