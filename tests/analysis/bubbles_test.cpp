// Bubbles: parts of the universe behind one gate, checked against the plain
// model on random universes with one-way warps, the players' example of a
// bubble with branches, and the report the data menu writes.
#include "analysis/bubbles.h"

#include "analysis/analysis_fixture.h"
#include "database/warp_lists.h"
#include "support/bubble_model.h"

namespace {

using BubblesTest = AnalysisTest;

std::vector<ModelBubble> AsModel(const std::vector<Bubble>& found) {
  std::vector<ModelBubble> out;
  for (const Bubble& b : found) out.push_back({b.gate, b.sectors, b.deepest, b.depth, b.possible});
  return out;
}

TEST(BubbleSearch, AgreesWithThePlainModelOnRandomUniverses) {
  int bubbles = 0, possible = 0;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    const int n = 20 + static_cast<int>(seed % 7) * 40;
    const BubbleUniverse u = RandomBubbleUniverse(n, seed);
    for (int largest : {2, 5, 25}) {
      const std::vector<Bubble> found = FindBubbles(u.warps, u.complete, largest);
      ASSERT_EQ(AsModel(found), ModelBubbles(u.warps, u.complete, largest))
          << "seed " << seed << ", " << n << " sectors, up to " << largest;
      bubbles += static_cast<int>(found.size());
      for (const Bubble& b : found) possible += b.possible;
    }
  }
  // The universes hold enough of every kind to have tested something.
  EXPECT_GT(bubbles, 1000);
  EXPECT_GT(possible, 100);
  EXPECT_LT(possible, bubbles);
}

TEST(BubbleSearch, AWarpEitherWayPastTheGateMakesNoBubble) {
  // Sector 5 of the ring 1-2-3-4-5-6-1 leads to the tunnel 10 - 20 - 30.
  std::vector<std::vector<int>> warps(31);
  auto twoWay = [&](int a, int b) {
    warps[a].push_back(b);
    warps[b].push_back(a);
  };
  for (int s = 1; s <= 6; ++s) twoWay(s, s % 6 + 1);
  twoWay(5, 10);
  twoWay(10, 20);
  twoWay(20, 30);
  const std::vector<uint8_t> complete(31, 1);
  std::vector<Bubble> found = FindBubbles(warps, complete, 25);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].gate, 5);
  EXPECT_EQ(found[0].sectors, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(found[0].deepest, 30);
  EXPECT_EQ(found[0].depth, 3);
  EXPECT_FALSE(found[0].noExit);
  // Entered one way only: 950 > 951, 951 <> 952, and nothing leads back.
  auto trap = warps;
  trap.resize(953);
  for (int ring : {1, 6}) trap[ring].push_back(950);
  trap[950] = {1, 6, 951};
  trap[951] = {952};
  trap[952] = {951};
  found = FindBubbles(trap, std::vector<uint8_t>(953, 1), 25);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].gate, 950);
  EXPECT_EQ(found[1].sectors, (std::vector<int>{951, 952}));
  EXPECT_TRUE(found[1].noExit);
  EXPECT_FALSE(found[0].noExit);
  // A one-way warp out of it to elsewhere, or into it from elsewhere: the
  // part behind 5 has another way, and only the end behind 20 is left.
  for (auto [from, to] : {std::pair{20, 2}, std::pair{2, 20}}) {
    auto oneWay = warps;
    oneWay[from].push_back(to);
    found = FindBubbles(oneWay, complete, 25);
    ASSERT_EQ(found.size(), 0u) << from << " > " << to;
  }
  // Too large for the size asked: nothing behind 5, the tunnel's end behind 10.
  found = FindBubbles(warps, complete, 2);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].gate, 10);
  EXPECT_EQ(found[0].sectors, (std::vector<int>{20, 30}));
}

TEST_F(BubblesTest, ABubbleWithBranchesIsOneBubbleInTheReport) {
  // The players' example: 556 - 783 - 3259 - 895, with 3343, 4490 and 2333
  // hanging off the inner sectors; 556 is the entrance from a ring of
  // sectors around sector 1.
  Universe({{1, {2, 556}},
            {2, {1, 3}},
            {3, {2, 556}},
            {556, {1, 3, 783}},
            {783, {556, 3259, 3343}},
            {3259, {783, 895, 4490}},
            {895, {3259, 2333}},
            {3343, {783}},
            {4490, {3259}},
            {2333, {895}}},
           5000);
  SetClass(3259, '3');
  SetClass(2333, '8');
  std::vector<Bubble> found = DatabaseBubbles(*qv, 25);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].gate, 556);
  EXPECT_EQ(found[0].sectors, (std::vector<int>{783, 895, 2333, 3259, 3343, 4490}));
  EXPECT_EQ(found[0].deepest, 2333);
  EXPECT_EQ(found[0].depth, 4);
  // Every warp list is the game's own: the bubble is proven.
  EXPECT_FALSE(found[0].possible);
  // One list from course plots only: it may have another way out.
  SetWarpListPartial(*qv, 4490, true);
  found = DatabaseBubbles(*qv, 25);
  EXPECT_TRUE(found[0].possible);

  Keys("<Enter>");
  Bubbles(*qv, "G");
  const std::string report = Undated(Read("G.BUB"));
  EXPECT_EQ(report, Golden("bubbles.BUB", report));
  EXPECT_TRUE(Shown("1 bubble of 2 to 25 sectors (1 possible) written to G.BUB"));
}

TEST_F(BubblesTest, TheReportKeepsToTheLibrarysWidthInAFiveDigitUniverse) {
  // A ring around sector 1; behind 19000 a tunnel of ten sectors with a port
  // in each, behind 3 a dead end of two that is entered one way only.
  std::map<int, std::vector<int>> warps{{1, {2, 19000}},        {2, {1, 3}}, {3, {2, 19000, 7}},
                                        {19000, {1, 3, 15001}}, {7, {8}},    {8, {7}}};
  for (int s = 15001; s <= 15010; ++s) warps[s] = {s == 15001 ? 19000 : s - 1, s + 1};
  warps[15010] = {15009};
  Universe(warps, 20000);
  for (int s = 15001; s <= 15010; ++s) SetClass(s, static_cast<char>('0' + s % 9));
  Keys("<Enter>");
  Bubbles(*qv, "G");
  const std::string report = Undated(Read("G.BUB"));
  EXPECT_EQ(report, Golden("bubbles-wide.BUB", report));
  for (const std::string& line : SplitLines(report)) EXPECT_LE(line.size(), 76u) << line;
  EXPECT_TRUE(Shown("2 bubbles of 2 to 25 sectors (1 with no exit) written to G.BUB"));
}

TEST_F(BubblesTest, TheSizeAskedAndNoBubbleAtAll) {
  Universe({{1, {2}}, {2, {1, 3}}, {3, {2, 1}}});
  // Sizes outside 2..999 are asked again; none found says so, and the
  // report of an earlier search does not stand as this one's.
  Write("G.BUB", "  01-01-2026   Total: 1 - bubbles of 2 to 25 sectors\r\n");
  Keys("1<Enter>0<Enter>x<Enter>40<Enter>");
  Bubbles(*qv, "G");
  EXPECT_TRUE(Shown("No bubbles of 2 to 40 sectors found; old G.BUB removed"));
  EXPECT_FALSE(Exists("G.BUB"));
}

}  // namespace
