// Avoided sectors: the list file as our writer and other editors leave it,
// and every route the program computes going around the avoided sectors
// (or saying that they block it), while a route may still begin or end in
// one.
#include "analysis/avoided_sectors.h"

#include <functional>

#include "analysis/analysis_common.h"
#include "analysis/analysis_fixture.h"
#include "analysis/nearest_ports.h"
#include "analysis/nearest_unexplored.h"
#include "analysis/path_finder.h"
#include "analysis/sector_map.h"
#include "core/qelvar.h"

namespace {

class AvoidedSectorsTest : public AnalysisTest {
 protected:
  // The list file as another program left it, looked at as a feature that
  // computes routes does when it begins.
  void Avoid(const std::string& file) {
    if (file.empty())
      std::filesystem::remove("G.AVD");
    else
      Write("G.AVD", file);
    LookAtAvoidedSectors(*qv);
  }
};

TEST_F(AvoidedSectorsTest, TheListFileReadsAsEditorsLeaveItAndIsWrittenBackWhole) {
  Universe({});
  struct Case {
    std::string file;
    std::vector<int> avoided;
  } cases[] = {
      {"  12\r\n 345\r\n", {12, 345}},
      // LF alone, a last line without its line end, a tab, a byte-order mark,
      // a heading, and a sector this universe does not hold.
      {" 345\n  12", {12, 345}},
      {"\t 12\r\n", {12}},
      {"\xEF\xBB\xBF  12\r\n", {12}},
      {"Avoided:\r\n 999\r\n1500\r\n", {999}},
  };
  for (const Case& c : cases) {
    Avoid(c.file);
    EXPECT_EQ(AvoidedSectorList(*qv), c.avoided) << c.file;
  }
  // Written back: ascending, CR LF, the line of no sector of this universe kept.
  ASSERT_TRUE(SetSectorAvoided(*qv, 7, true));
  EXPECT_EQ(Read("G.AVD"), "   7\r\n 999\r\n1500\r\n");
  ASSERT_TRUE(SetSectorAvoided(*qv, 999, false));
  EXPECT_EQ(AvoidedSectorList(*qv), (std::vector<int>{7}));
  // Our own file reads as written; a list left empty takes the file with it
  // unless it keeps a line.
  ASSERT_TRUE(ClearAvoidedSectors(*qv));
  EXPECT_EQ(Read("G.AVD"), "1500\r\n");
  Avoid("   7\r\n");
  ASSERT_TRUE(ClearAvoidedSectors(*qv));
  EXPECT_FALSE(Exists("G.AVD"));
  // Another game has a list of its own.
  Write("OTHER.AVD", "   3\r\n");
  qv->core.GameName = "OTHER";
  EXPECT_EQ(AvoidedSectorList(*qv), (std::vector<int>{3}));
}

// 1 - 2 - 3 - 4 the short way, 1 - 5 - 6 - 7 - 4 the long way, all two-way.
const std::map<int, std::vector<int>> kTwoWays = {{1, {2, 5}}, {2, {1, 3}}, {3, {2, 4}}, {4, {3, 7}},
                                                  {5, {1, 6}}, {6, {5, 7}}, {7, {6, 4}}};

TEST_F(AvoidedSectorsTest, RoutesGoAroundAvoidedSectorsAndSayWhenTheyLengthenOrBlockThem) {
  Universe(kTwoWays);
  struct Case {
    std::string avoided;  // the file
    int start, end;
    int warps;  // 0: no route
    std::string told;
  } cases[] = {
      {"", 1, 4, 3, ""},
      {"   2\r\n", 1, 4, 4, "Avoided sectors made this route 1 warp longer"},
      {"   2\r\n   6\r\n", 1, 4, 0, "Avoided sectors block every route to sector 4"},
      // A route may begin and end in an avoided sector.
      {"   1\r\n   4\r\n", 1, 4, 3, ""},
      {"   3\r\n", 3, 1, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.avoided + " " + std::to_string(c.start) + " > " + std::to_string(c.end));
    Avoid(c.avoided);
    EXPECT_EQ(StandardRoute(*qv, c.start, c.end).count, c.warps);
    drawn.clear();
    Keys("x" + std::to_string(c.start) + "<Enter>" + std::to_string(c.end) + "<Enter>");
    PathFinder(*qv, "G");
    const bool told = c.told.empty() ? Shown("Avoided sectors made this route 1 warp longer") ||
                                           Shown("Avoided sectors block every route to sector 4")
                                     : Shown(c.told);
    EXPECT_EQ(told, !c.told.empty());
  }
  // Without the avoids the route is the short one again.
  Avoid("   2\r\n");
  EXPECT_EQ(StandardRoute(*qv, 1, 4, false).count, 3);
}

TEST_F(AvoidedSectorsTest, TranswarpJumpsToNoAvoidedFighterSector) {
  std::map<int, std::vector<int>> chain;
  for (int s = 1; s < 10; ++s) chain[s] = {s + 1};
  chain[10] = {};
  Universe(chain);
  std::string route = "1> 2> 3> 4> 5> 6> 7> 8> 9> 10";
  int count = 9;
  BestTranswarpRoute(*qv, 1, 10, {8}, route, count);
  EXPECT_EQ(count, 3);
  Avoid("   8\r\n");
  route = "1> 2> 3> 4> 5> 6> 7> 8> 9> 10";
  count = 9;
  BestTranswarpRoute(*qv, 1, 10, {8}, route, count);
  EXPECT_EQ(count, 9);
  // Nor does the route after the jump pass through one.
  Avoid("   9\r\n");
  count = 9;
  BestTranswarpRoute(*qv, 1, 10, {7}, route, count);
  EXPECT_EQ(count, 9);
}

TEST_F(AvoidedSectorsTest, NearestPortsAndUnexploredSectorsLieBeyondNoAvoidedSector) {
  Universe(kTwoWays);
  SetClass(3, '1');
  SetClass(6, '2');
  SetClass(2, '3');
  Avoid("   2\r\n");
  // 2 is listed (a route may end there), 3 is not reached through it.
  const std::vector<std::string> ports = NearestPortEntries(*qv, 1, 2);
  EXPECT_EQ(ports, (std::vector<std::string>{"   2 : SBB (1)", "   6 : BSB (2)"}));
  Keys("1<Enter>2<Enter>");
  NearestPorts(*qv);
  EXPECT_TRUE(Shown("All Done! Avoided sectors blocked 1."));

  // 8 lies unexplored behind 3, and a warp further behind 5.
  std::map<int, std::vector<int>> warps = kTwoWays;
  warps[3] = {2, 4, 8};
  warps[5] = {1, 6, 8};
  Universe(warps);
  Avoid("   3\r\n");
  EXPECT_EQ(UnexploredResults(*qv, 2), (std::vector<std::string>{"*   8 (3)"}));
  EXPECT_EQ(UnexploredResults(*qv, 2, false), (std::vector<std::string>{"*   8 (2)"}));
  Keys("2<Enter>");
  NearestUnexplored(*qv);
  EXPECT_TRUE(Shown("All Done! Avoided sectors lengthened 1 route."));
}

TEST_F(AvoidedSectorsTest, TheSectorMapLeadsOnThroughNoAvoidedNeighbour) {
  Universe(kTwoWays);
  Avoid("   2\r\n");
  BuildWarpTree(*qv, "1");
  const auto& tree = qv->analysis.warpTree;
  EXPECT_EQ(tree[1][1], 2);
  EXPECT_EQ(tree[1][2], 0) << "a way on through 2";
  EXPECT_EQ(tree[2][1], 5);
  EXPECT_EQ(tree[2][2], 6);
}

// A list that cannot be read, or one laid out for five-digit sectors in a
// game of four, avoids nothing: every feature that computes routes says so
// as it begins, once, and the file is never written over.
TEST_F(AvoidedSectorsTest, AListRoutesCannotHonourIsToldByEachFeatureAndKept) {
  Universe(kTwoWays);
  SetClass(3, '1');
  struct Case {
    const char* what;
    bool unreadable;
    std::string told;  // the message, its reason left out
  } const cases[] = {
      {"unreadable", true, "Unable to read G.AVD - no sector is avoided"},
      {"five-digit", false, "G.AVD holds 5-digit sectors, so none is avoided: check the universe size"},
  };
  struct Feature {
    const char* name;
    std::string keys;
    std::function<void()> run;
  } const features[] = {
      {"path finder", "x1<Enter>4<Enter>", [&] { PathFinder(*qv, "G"); }},
      {"nearest ports", "1<Enter>2<Enter>", [&] { NearestPorts(*qv); }},
      {"nearest unexplored", "1<Enter>", [&] { NearestUnexplored(*qv); }},
      {"sector map", "1<Enter>L", [&] { SectorMapScreen(*qv); }},
      {"the menu entry", "A2<Enter><Enter>", [&] { EditAvoidedSectors(*qv); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("G.AVD");
    if (c.unreadable)
      std::filesystem::create_symlink("/proc/self/mem", "G.AVD");
    else
      Write("G.AVD", "    2\r\n");
    // The message as drawn, with the reason the system gave for an
    // unreadable file.
    auto toldCount = [&] {
      int n = 0;
      for (const Drawn& d : drawn)
        n += c.unreadable
                 ? d.text.starts_with("Unable to read G.AVD") && d.text.ends_with(" - no sector is avoided")
                 : d.text == c.told;
      return n;
    };
    for (const Feature& f : features) {
      SCOPED_TRACE(f.name);
      drawn.clear();
      Keys(f.keys);
      f.run();
      EXPECT_EQ(toldCount(), 1);
      EXPECT_TRUE(TestKeys(*platform_).Empty()) << "the feature ran to its end";
    }
    // The routes go as if nothing were avoided; the entry showed no count.
    EXPECT_EQ(StandardRoute(*qv, 1, 4).count, 3);
    EXPECT_TRUE(AvoidedSectorList(*qv).empty());
    EXPECT_TRUE(Shown("Avoided sectors (?):  A)dd  R)emove  L)ist  C)lear   <ENTER> to return"));
    EXPECT_FALSE(Shown("Sector 2 avoided (1 in the list)"));
    if (c.unreadable)
      EXPECT_TRUE(std::filesystem::is_symlink("G.AVD"));
    else
      EXPECT_EQ(Read("G.AVD"), "    2\r\n");
  }
}

TEST_F(AvoidedSectorsTest, TheDataMenuEntryAddsRemovesListsAndClears) {
  Universe({});
  EndWhenKeysRunOut();
  Keys("A12<Enter>a345<Enter>A12<Enter>L xR345<Enter>R345<Enter>cnCy<Enter>");
  const Image before = platform_->display.GetImage(0, 130, 639, 200);
  EditAvoidedSectors(*qv);
  // The list and its caption went when the player returned.
  EXPECT_EQ(platform_->display.GetImage(0, 130, 639, 200), before);
  EXPECT_TRUE(Shown("Sector 12 avoided (1 in the list)"));
  EXPECT_TRUE(Shown("Sector 345 avoided (2 in the list)"));
  EXPECT_TRUE(Shown("Sector 12 is avoided already"));
  EXPECT_EQ(LastPrintedAt(20, 3), "12");
  EXPECT_EQ(LastPrintedAt(20, 23), "345");
  EXPECT_TRUE(Shown("Sector 345 avoided no more (1 in the list)"));
  EXPECT_TRUE(Shown("Sector 345 was not avoided"));
  EXPECT_TRUE(Shown("No sector is avoided now"));
  EXPECT_FALSE(Exists("G.AVD"));
}

}  // namespace
