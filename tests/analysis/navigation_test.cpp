// Dead ends, one-way warps and the nearest unexplored sectors.
#include "analysis/dead_ends.h"
#include "analysis/nearest_unexplored.h"
#include "analysis/one_way_warps.h"
#include "analysis_fixture.h"

namespace {

using NavigationTest = AnalysisTest;

// --- Dead ends -----------------------------------------------------------

TEST_F(NavigationTest, TunnelsOfSeveralLengths) {
  Universe({
      {100, {1, 2, 3}},  // a mouth
      {10, {20}},        // 10-20-100: length 2
      {20, {100, 10}},   //   (the way back in the second slot)
      {11, {100}},       // length 1
      {12, {13}},        // 12-13-14-15-100: length 4
      {13, {12, 14}},
      {14, {15, 13}},
      {15, {14, 100}},
      {16, {17}},  // 17 is unexplored: no tunnel
      {18, {19}},  // 19 does not lead back to 18: no tunnel
      {19, {100, 30}},
      {21, {22}},  // 21 and 22 only see each other: the walk has nowhere to go
      {22, {21}},
  });
  SetClass(12, '3');
  EXPECT_EQ(TunnelEntries(*qv), (std::vector<std::string>{"2-( )   10", "1-( )   11", "4-(3)   12"}));
}

TEST_F(NavigationTest, TunnelsThroughDamagedRecordsEnd) {
  // Records that point in a circle with the way back in both slots.
  Universe({{10, {20}}, {20, {10, 30}}, {30, {20, 20}}});
  qv->db.SectorTable[30] = Record({20, 20});
  EXPECT_TRUE(TunnelEntries(*qv).empty());
}

TEST_F(NavigationTest, DeadEndsReportFourToALine) {
  std::map<int, std::vector<int>> warps{{500, {1, 2, 3}}};
  for (int k = 0; k < 5; ++k) warps[10 * (k + 1)] = {500};
  Universe(warps);
  SetClass(30, '0');
  DeadEnds(*qv, "G");
  std::string report = Undated(Read("G.END"));
  EXPECT_EQ(report, Golden("dead-ends.END", report));
  EXPECT_TRUE(Shown("5 dead ends written to G.END"));
}

TEST_F(NavigationTest, NoTunnelsNoReport) {
  Universe({{1, {2, 3, 4}}});
  DeadEnds(*qv, "G");
  EXPECT_FALSE(Exists("G.END"));
  EXPECT_TRUE(Shown("No Data Found!"));
  // The report of an earlier search is not left to stand as this one's.
  Write("G.END", "  01-01-2026   Total: 1\r\n");
  DeadEnds(*qv, "G");
  EXPECT_FALSE(Exists("G.END"));
  EXPECT_TRUE(Shown("No Data Found!; old G.END removed"));
}

// --- One-way warps -------------------------------------------------------

TEST_F(NavigationTest, OneWayWarpsAreThoseWithoutAWayBack) {
  Universe({{5, {7}}, {7, {8, 9}}, {8, {7}}, {9, {7, 5}}, {10, {11, 12}}, {11, {10}}});
  // 9 -> 5 has its way back through 5 -> 7? No: 5 warps only to 7.
  // 10 -> 12 goes to an unexplored sector: not judged.
  EXPECT_EQ(OneWayEntries(*qv), (std::vector<std::string>{"   5  ->    7", "   9  ->    5"}));
}

TEST_F(NavigationTest, OneWayFileAndPanelPages) {
  // 30 one-way warps: sectors 1..30 each warp to 100, which warps nowhere.
  std::map<int, std::vector<int>> warps{{100, {}}};
  for (int s = 1; s <= 30; ++s) warps[s] = {100};
  Universe(warps);
  Keys(" ");
  OneWayWarps(*qv, "G");
  std::string file = Read("G.one");
  EXPECT_EQ(file, Golden("one-way.one", file));
  EXPECT_EQ(PrintedAt(19, 3), (std::vector<std::string>{"   1  ->  100", "  24  ->  100"}));
  EXPECT_EQ(LastPrintedAt(24, 43), "  23  ->  100");
  EXPECT_EQ(ShownCount("<MORE>"), 1);
  EXPECT_TRUE(Shown("All Done!"));
}

TEST_F(NavigationTest, OneWayListHoldsAFifthOfTheUniverse) {
  std::map<int, std::vector<int>> warps{{1000, {}}};
  for (int s = 1; s <= 250; ++s) warps[s] = {1000};
  Universe(warps);
  EXPECT_EQ(OneWayEntries(*qv).size(), 200u);
  Universe({{1, {2}}, {2, {1}}});
  EXPECT_EQ(OneWayReport(OneWayEntries(*qv)), "");
}

// --- Nearest unexplored sectors -----------------------------------------

TEST_F(NavigationTest, UnexploredByDistanceUpToFour) {
  // A line 1-2-3-4-5 with unexplored sectors hanging off at each distance:
  // 50 next to 1, 60 two away, 70 three, 80 four, 90 five.
  Universe({{1, {2, 50}}, {2, {3, 60}}, {3, {4, 70}}, {4, {5, 80}}, {5, {90}}});
  EXPECT_EQ(UnexploredResults(*qv, 1),
            (std::vector<std::string>{"*  50 (1)", "*  60 (2)", "*  70 (3)", "*  80 (4)"}));
}

TEST_F(NavigationTest, UnexploredKeepsTheTwentyFirstFound) {
  std::map<int, std::vector<int>> warps{{1, {2, 3, 4, 5, 6, 7}}};
  int next = 100;
  for (int s = 2; s <= 7; ++s)
    for (int k = 0; k < 5; ++k) warps[s].push_back(next++);  // 30 unexplored at distance 2
  Universe(warps);
  std::vector<std::string> results = UnexploredResults(*qv, 1);
  ASSERT_EQ(results.size(), 20u);
  EXPECT_EQ(results.front(), "* 100 (2)");
  EXPECT_EQ(results.back(), "* 119 (2)");
}

TEST_F(NavigationTest, UnexploredSearchHoldsNineHundredSectors) {
  // Sector 1 warps to an unexplored 1999 and to a tree of six warps a
  // sector, explored for three levels; its fourth level (1080 sectors) is
  // more than the list can take.
  std::map<int, std::vector<int>> warps{{1, {2, 3, 4, 5, 6, 1999}}};
  int next = 7;
  for (int s = 2; s < 2 + 5 + 30 + 180; ++s)
    for (int k = 0; k < 6; ++k) warps[s].push_back(next++);
  Universe(warps, 2000);
  // The list fills in the pass that meets the fourth level; what was found
  // before is all there is.
  EXPECT_EQ(UnexploredResults(*qv, 1), (std::vector<std::string>{"*1999 (1)"}));
}

TEST_F(NavigationTest, UnexploredDialogue) {
  Universe({{1, {2}}, {2, {1}}, {3, {4}}});
  Keys("0<Enter>2<Enter>");
  NearestUnexplored(*qv);
  EXPECT_TRUE(Shown("Scanners report no unexplored sectors found within range."));
  EXPECT_TRUE(Shown("All Done!"));
  Keys("40<Enter>");
  NearestUnexplored(*qv);
  EXPECT_TRUE(Shown("Unexplored Sector!"));
  drawn.clear();
  Keys("3<Enter>");
  NearestUnexplored(*qv);
  EXPECT_EQ(LastPrintedAt(20, 3), "*   4 (1)");
  EXPECT_FALSE(Exists("QVT.TMP"));
  EXPECT_FALSE(Exists("qvt.tmp"));
}

}  // namespace
