#include "analysis/sector_map.h"

#include "analysis_fixture.h"
#include "database/warp_lists.h"
#include "support/image_compare.h"
#include "ui/keys.h"

namespace {

class SectorMapTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    // A small picture standing for the panel's emblem.
    Display& d = platform_->display;
    d.FillBox(170, 235, 208, 265, 0);
    d.Circle(189, 250, 14, 14);
    d.Line(181, 238, 197, 262, 6);
    qv->screen.emblem = d.GetImage(170, 235, 208, 265);
    d.FillBox(0, 0, 639, 349, 0);
    qv->core.GameName = "G";
  }
  // A neighbourhood with every kind of box: ten has six neighbours; 11 and
  // 12 warp to each other; 13 is unexplored; 14 leads only back; 15 has five
  // more warps; 16 leads to sectors of one, two and three warps.
  void Neighbourhood() {
    Universe({{10, {11, 12, 13, 14, 15, 16}},
              {11, {10, 12, 21, 22}},
              {12, {10, 11, 23}},
              {14, {10}},
              {15, {10, 31, 32, 33, 34, 35}},
              {16, {10, 41, 42, 21}},
              {21, {11, 16, 40}},
              {23, {12, 24}},
              {31, {15}},
              {32, {15, 33}},
              {33, {15, 32, 34}},
              {41, {16}},
              {42, {16, 43}},
              {50, {51}},
              {51, {50, 52}}});
    SetClass(10, '3');
    SetClass(14, '1');
    SetClass(21, '7');
    SetClass(33, '0');
  }
  std::string MiddleLabel(bool right) const {
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
      if (it->x == 8 * (17 + (right ? 45 : 0) - 1) && it->y == 14 * 12) return it->text;
    return "(nothing)";
  }
};

TEST_F(SectorMapTest, WarpTreeLeavesOutTheWayBack) {
  Neighbourhood();
  BuildWarpTree(*qv, "10");
  const auto& t = qv->analysis.warpTree;
  EXPECT_EQ((std::vector<int>{t[1][1], t[1][2], t[1][3], t[1][4]}), (std::vector<int>{11, 12, 21, 22}));
  EXPECT_EQ(t[3][1], 13);
  EXPECT_EQ(t[3][2], 0);  // unexplored: no warps known
  EXPECT_EQ(t[4][2], 0);  // only the way back
  EXPECT_EQ(t[7][1], 0);
}

TEST_F(SectorMapTest, BothHalvesDrawn) {
  Neighbourhood();
  Keys("10<Enter>50<Enter>L");
  SectorMapScreen(*qv);
  EXPECT_EQ(platform_->display.ShownPage(), 0);
  EXPECT_EQ(platform_->display.DrawPage(), 0);
  EXPECT_EQ(MiddleLabel(false), "10");
  EXPECT_EQ(MiddleLabel(true), "50");
  EXPECT_TRUE(MatchesGolden(platform_->display, 0, "analysis/golden/sector-map.png"));
}

TEST_F(SectorMapTest, ANeighbourKnownOnlyFromCoursesIsNoDeadEnd) {
  Neighbourhood();
  // 14 leads only back, as far as course plots have shown: it may lead on.
  SetWarpListPartial(*qv, 14, true);
  Keys("10<Enter>L");
  SectorMapScreen(*qv);
  const Display& d = platform_->display;
  EXPECT_EQ(d.GetPixel(160, 195), 12);  // slot 4: the unknown box's light red
  EXPECT_EQ(d.GetPixel(163, 202), 0);   // and no second frame
}

TEST_F(SectorMapTest, MapsAlternateAndTheEntryIsKeptInRange) {
  Neighbourhood();
  // The third map replaces the first; an unexplored sector does not turn the
  // half; five digits map the first four; numbers beyond the universe map
  // its last sector, 0 maps sector 1.
  qv->db.SectorTable[1] = Record({2});
  qv->db.SectorTable[1000] = Record({999});
  Keys("10<Enter>50<Enter>13<Enter>51<Enter>12345<Enter>0<Enter>L");
  SectorMapScreen(*qv);
  EXPECT_TRUE(Shown("EXPLORED"));
  std::vector<std::string> left, right;
  for (const auto& d : drawn) {
    if (d.y != 14 * 12) continue;
    if (d.x == 8 * 16) left.push_back(d.text);
    if (d.x == 8 * 61) right.push_back(d.text);
  }
  EXPECT_EQ(left, (std::vector<std::string>{"10", "51", "1"}));
  EXPECT_EQ(right, (std::vector<std::string>{"50", "1000"}));
  EXPECT_EQ(qv->analysis.mapSide, 1);  // the next map goes to the right
}

TEST_F(SectorMapTest, PortInfoFromThePortFile) {
  Neighbourhood();
  // Each product: its sign ('-' buys), the amount in 5 columns, the percentage.
  Write("G.PRT", Crlf({"  10   1520  50% -12345 100% -  980   7% ",
                       "  21   1900  90%   1558  10%  15558  20% ",  // once "19K" and "15K"
                       "  33  10499  50%  99999 100%  99500   1% "}));
  Keys("P10<Enter>P14<Enter>L");
  SectorMapScreen(*qv);
  EXPECT_TRUE(Shown("Class  3"));
  auto at = [&](int y) {
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
      if (it->x == 286 && it->y == y) return std::to_string(it->fg) + " " + it->text;
    return std::string("(nothing)");
  };
  // Sector 14 has a class but no line in the port file: its lines are empty.
  EXPECT_EQ(at(237), "11  ");
  EXPECT_TRUE(Shown("Class  1"));
  // Amounts below 10,000 as they are, above in rounded thousands. Class 3
  // sells fuel ore and buys organics and equipment; 7 and 0 buy nothing.
  struct Case {
    std::string sector;
    std::vector<std::string> lines;
  } cases[] = {
      {"10", {"15 1520  50%", "11  12K 100%", "11  980   7%"}},
      {"21", {"15 1900  90%", "15 1558  10%", "15  16K  20%"}},
      {"33", {"15  10K  50%", "15 100K 100%", "15 100K   1%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sector);
    drawn.clear();
    Keys("P" + c.sector + "<Enter>L");
    SectorMapScreen(*qv);
    EXPECT_EQ((std::vector<std::string>{at(237), at(251), at(265)}), c.lines);
  }
  // The widest lines ("100K 100%") stay inside the box.
  EXPECT_TRUE(MatchesGolden(platform_->display, 0, "analysis/golden/sector-map-port-info.png"));
  EXPECT_EQ(MiddleLabel(false), "(nothing)");  // port info draws no map
}

// A universe of 20,000 sectors: five digits are typed and shown, a sixth
// maps the five; the port information comes from a port line whose fields
// stand one column further on.
TEST_F(SectorMapTest, FiveDigitSectorsAreTypedShownAndTheirPortsRead) {
  Universe({{12345, {10001, 19999, 12346, 20000, 7, 15000}},
            {10001, {12345, 10002}},
            {19999, {12345}},
            {12346, {12345, 19999, 10001}},
            {7, {12345, 17777, 18888, 19999}},
            {15000, {12345, 12346, 16000}}},
           20000);
  SetClass(12345, '2');
  SetClass(19999, '8');
  Write("G.PRT", Crlf({"12345 - 1520  50%   2000 100% - 3000  93% "}));
  Keys("123456<Enter>P12345<Enter>L");
  SectorMapScreen(*qv);
  EXPECT_EQ(MiddleLabel(false), "12345");
  EXPECT_TRUE(Shown("Class  2"));
  std::vector<std::string> labels;
  for (const auto& d : drawn)
    if (d.text.size() == 5 && d.x < 280) labels.push_back(d.text);
  for (const char* s : {"10001", "19999", "12346", "20000", "15000", "10002", "17777", "18888", "16000"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), s), labels.end()) << s;
  EXPECT_TRUE(MatchesGolden(platform_->display, 0, "analysis/golden/sector-map-five-digits.png"));
}

// In the split layout the key waits keep the panel lamps going; the map
// covers the panel, so none may be drawn over it while it is shown.
TEST_F(SectorMapTest, TheLampsWaitWhileTheMapCoversThePanel) {
  Neighbourhood();
  qv->screen.TerminalBottomRow = 24;
  platform_->clock.fast = false;
  // The map drawn (42 is a sector of its second ring), then no key for a while.
  Keys("10<Enter><shown 42><wait 250>L");
  SectorMapScreen(*qv);
  EXPECT_EQ(qv->core.statusLightCount, 0);
  EXPECT_FALSE(qv->screen.panelCovered);
  // Back at the terminal they go on.
  Keys("<wait 250>x");
  WaitKey(*qv);
  EXPECT_GT(qv->core.statusLightCount, 0);
}

TEST_F(SectorMapTest, LoadsTheDatabaseWhenItIsNotInMemory) {
  Write("G.SCT", Crlf({"   1    2", "   2    1"}));
  Keys("1<Enter>L");
  SectorMapScreen(*qv);
  EXPECT_EQ(qv->db.DatabaseLoaded, 1);
  EXPECT_EQ(MiddleLabel(false), "1");
}

}  // namespace
