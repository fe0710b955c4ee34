#include "analysis/path_finder.h"

#include <random>

#include "analysis/analysis_common.h"
#include "analysis_fixture.h"
#include "database/universe.h"
#include "database/warp_lists.h"

namespace {

using PathFinderTest = AnalysisTest;

struct Search {
  std::string path;
  int count;
};

Search Find(Qelvar& qv, const std::string& start, const std::string& end, int limit = 100) {
  Search s{start, limit};
  FindPath(qv, s.path, end, s.count);
  return s;
}

TEST_F(PathFinderTest, ResultsAndCounts) {
  // 1 -> 2 -> 3 -> 4 in a line; 5 reaches nothing; 6 warps one way into the line.
  Universe({{1, {2}}, {2, {1, 3}}, {3, {2, 4}}, {4, {3}}, {5, {}}, {6, {1}}, {7, {8}}});
  struct Case {
    std::string start, end;
    int limit;
    std::string path;
    int count;
  } cases[] = {
      {"   1", "   2", 100, "1> 2", 1},
      {"   1", "   4", 100, "1> 2> 3> 4", 3},
      {"   6", "   4", 100, "6> 1> 2> 3> 4", 4},
      {"   4", "   6", 100, "", 0},  // one way only
      {"   1", "   1", 100, "", 0},  // start equal to end: no route
      {"   5", "   1", 100, "", 0},  // explored, no warps
      {"  10", "   1", 100, "    You have not explored   10", 0},
      {"   7", "   1", 100, "", 0},  // 8 is unexplored: its warps are unknown
      {"   1", "   4", 3, "", 3},    // the limit: routes of at most 2 warps
      {"   1", "   4", 4, "1> 2> 3> 4", 3},
      {"   1", "9999", 100, "", 0},  // no such sector
      {"   0", "   1", 100, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + " to " + c.end);
    Search s = Find(*qv, c.start, c.end, c.limit);
    EXPECT_EQ(s.path, c.path);
    EXPECT_EQ(s.count, c.count);
  }
}

// The search as the path finder describes it, with its frontier as lines of
// text: each path line the start's W-character text (W the sector width) and
// ">" + the W-character text of every sector reached, expanded in order, the
// warps in slot order.
Search FrontierOfLines(Qelvar& qv, int start, int end, int limit) {
  const size_t width = static_cast<size_t>(SectorWidth(qv));
  auto record = [&](int s) { return qv.db.SectorTable[s]; };
  Search result{"", 0};
  if (record(start).substr(0, width) == SectorText(qv, 0))
    return {"    You have not explored " + SectorText(qv, start), 0};
  std::vector<bool> visited(qv.db.SectorTable.size(), false);
  visited[start] = true;
  std::vector<std::string> level{SectorText(qv, start)};
  for (int count = 1;; ++count) {
    if (count >= limit) return {"", count};
    std::vector<std::string> next;
    for (const std::string& line : level) {
      int last = std::stoi(line.substr(line.size() - width));
      for (size_t slot = 0; slot < 6; ++slot) {
        std::string text = record(last).substr((width + 1) * slot, width);
        if (text == std::string(width, ' ') || std::stoi(text) == 0) break;
        int w = std::stoi(text);
        if (visited[w]) continue;
        visited[w] = true;
        std::string path = line + ">" + text;
        if (w == end) {
          std::string shown;
          for (size_t at = 0; at < path.size(); at += width + 1)
            shown += (at ? "> " : "") + std::to_string(std::stoi(path.substr(at, width)));
          return {shown, count};
        }
        next.push_back(path);
      }
    }
    if (next.empty()) return {"", 0};
    level.swap(next);
  }
}

TEST_F(PathFinderTest, MatchesTheFrontierOfLinesOnRandomUniverses) {
  std::mt19937 rng(11);
  for (int round = 0; round < 40; ++round) {
    // Sparse and dense, with one-way warps, repeated warps and unexplored sectors.
    const int size = 60 + static_cast<int>(rng() % 200);
    const int most = 1 + static_cast<int>(rng() % 6);
    std::map<int, std::vector<int>> warps;
    for (int s = 1; s <= size; ++s) {
      if (rng() % 12 == 0) continue;
      std::vector<int> w;
      int n = static_cast<int>(rng() % (most + 1));
      for (int k = 0; k < n; ++k) w.push_back(1 + static_cast<int>(rng() % size));
      warps[s] = w;
    }
    Universe(warps, 1000);
    for (int q = 0; q < 30; ++q) {
      int start = 1 + static_cast<int>(rng() % size), end = 1 + static_cast<int>(rng() % size);
      int limit = q % 5 == 0 ? 2 + static_cast<int>(rng() % 8) : 100;
      Search fast = Find(*qv, SectorText(*qv, start), SectorText(*qv, end), limit);
      Search slow = FrontierOfLines(*qv, start, end, limit);
      SCOPED_TRACE(std::to_string(round) + ": " + std::to_string(start) + " to " + std::to_string(end));
      ASSERT_EQ(fast.path, slow.path);
      ASSERT_EQ(fast.count, slow.count);
    }
  }
}

TEST_F(PathFinderTest, TiesGoToTheEarlierFrontierLineThenTheEarlierSlot) {
  // Two routes of three warps to 6: 1-7-5-6 and 1-2-4-6, and 1-7-4-6 too.
  // 7 stands in slot 1 of sector 1, so its level is expanded first; of 7's
  // warps, slot 1 (5) comes before the lower-numbered 4.
  Universe({{1, {7, 2}}, {7, {5, 4}}, {2, {4}}, {5, {6}}, {4, {6}}});
  EXPECT_EQ(Find(*qv, "   1", "   6").path, "1> 7> 5> 6");
  // With 5's way out gone, 4 was first reached from 7, not from 2.
  qv->db.SectorTable[5] = Record({});
  ++qv->db.TableVersion;
  EXPECT_EQ(Find(*qv, "   1", "   6").path, "1> 7> 4> 6");
}

TEST_F(PathFinderTest, NumbersBeyondTheUniverseAreNeverFollowed) {
  Universe({{1, {2}}, {2, {3}}, {3, {}}}, 1000);
  // A record with a warp of a bigger universe (the size was changed since
  // the load) and a table shorter than the universe.
  // The slots after it are still read.
  qv->db.SectorTable[2] = "4000    3" + std::string(23, ' ');
  qv->db.SectorTable[3] = Record({4});
  ++qv->db.TableVersion;
  EXPECT_EQ(Find(*qv, "   1", "   4").path, "1> 2> 3> 4");
  EXPECT_EQ(Find(*qv, "   1", "4000").count, 0);
  qv->cfg.UniverseSize = 2000;  // the table still holds 1000 sectors
  EXPECT_EQ(Find(*qv, "   1", "1500").count, 0);
  EXPECT_EQ(Find(*qv, "1500", "   1").path, "    You have not explored 1500");
}

// A change of the table (every writer counts it in TableVersion) is seen by
// the next search, however the table changed: a record, its length, the
// number of records, the universe size.
TEST_F(PathFinderTest, SeesTheTableAsItIsNow) {
  Universe({{1, {2}}, {2, {3}}, {3, {1}}});
  EXPECT_EQ(Find(*qv, "   1", "   3").count, 2);
  qv->db.SectorTable[1] = Record({3});
  ++qv->db.TableVersion;
  EXPECT_EQ(Find(*qv, "   1", "   3").path, "1> 3");
  // The loader is a writer too.
  Write("G.SCT", Crlf({"   1    2", "   2    3", "   3    1"}));
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(Find(*qv, "   1", "   3").path, "1> 2> 3");
  // So is what the database learns from the game's screens.
  WarpListUpdate learned;
  learned.sector = 1;
  learned.complete = true;
  learned.warps = {3};
  ASSERT_TRUE(ApplyWarpList(*qv, learned));
  EXPECT_EQ(Find(*qv, "   1", "   3").path, "1> 3");
  qv->db.SectorTable.resize(3);  // a table shorter than the universe: 3 is unknown now
  EXPECT_EQ(Find(*qv, "   3", "   1").path, "    You have not explored    3");
}

TEST_F(PathFinderTest, RoutesWrapAtSixtyFiveCharacters) {
  auto chain = [](int from, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::to_string(from + i) + (i + 1 < n ? "> " : "");
    return s;
  };
  std::string first, second;
  // 64 characters: one line.
  WrapRoute(chain(1000, 11), first, second);
  EXPECT_EQ(first, chain(1000, 11));
  EXPECT_EQ(second, "");
  // 70 characters: cut after the last "> " before column 65.
  WrapRoute(chain(1000, 12), first, second);
  EXPECT_EQ(first, chain(1000, 10) + "> ");
  EXPECT_EQ(second, "1010> 1011");
  // The 65th character ends a "> ": the line is cut right there.
  std::string route = "123> " + chain(1000, 12);
  WrapRoute(route, first, second);
  EXPECT_EQ(first, "123> " + chain(1000, 10) + "> ");
  EXPECT_EQ(second, "1010> 1011");
}

TEST_F(PathFinderTest, LongRoutesGoOnOverPagesAndKeepClearOfTheWarpCount) {
  auto chain = [](int from, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::to_string(from + i) + (i + 1 < n ? "> " : "");
    return s;
  };
  // 40 warps of four digits: 245 characters, more than the 183 of a page.
  RouteResult r;
  WrapRoute(chain(1000, 41), r.first, r.second);
  std::vector<std::vector<std::string>> pages = RoutePages(r);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], (std::vector<std::string>{
                          chain(1000, 10) + "> ", chain(1010, 8) + "> ",  // 48 columns, clear of column 60
                          chain(1018, 9) + "> ",  // 54 columns, clear of "<MORE>" at 67
                      }));
  EXPECT_EQ(pages[1], (std::vector<std::string>{chain(1027, 10) + "> ", chain(1037, 4)}));
  // Short second lines and the messages stand as they are, on one page.
  r = {"1> 2", "No path found to sector    7", 0};
  EXPECT_EQ(RoutePages(r), (std::vector<std::vector<std::string>>{{"1> 2", "No path found to sector    7"}}));
  // A route that just fills a page needs no second one.
  WrapRoute(chain(1000, 28), r.first, r.second);
  pages = RoutePages(r);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].back(), chain(1018, 10));
}

TEST_F(PathFinderTest, StandardRouteLines) {
  Universe({{1, {2}}, {2, {3}}, {3, {}}});
  RouteResult r = StandardRoute(*qv, 1, 3);
  EXPECT_EQ(r.first, "1> 2> 3");
  EXPECT_EQ(r.second, "");
  EXPECT_EQ(r.count, 2);
  r = StandardRoute(*qv, 3, 1);
  EXPECT_EQ(r.first, "");
  EXPECT_EQ(r.second, "No path found to sector    1");
  EXPECT_EQ(r.count, 0);
  r = StandardRoute(*qv, 40, 1);
  EXPECT_EQ(r.first, "");
  EXPECT_EQ(r.second, "    You have not explored   40");
}

std::string FighterSection(const std::vector<std::string>& lines) {
  std::string dat = "        header\r\n \r\n** You Have These Deployed Fighters:\r\n\r\n";
  for (const auto& l : lines) dat += l + "\r\n";
  return dat + "\r\n" + std::string(78, '-') +
         "\r\n** You Have These Deployed Armid Mines:\r\n\r\n 300  5\r\n";
}

TEST_F(PathFinderTest, DeployedFightersFromTheStatisticsFile) {
  EXPECT_TRUE(ReadDeployedFighters(*qv, "G").empty());  // no file
  Write("G.DAT",
        FighterSection({" 123         10    Personal Defensive", "9999          1    Personal Offensive",
                        "  45          2    Corp     Toll", "                 Total"}));
  EXPECT_EQ(ReadDeployedFighters(*qv, "G"), (std::vector<int>{123, 45}));
  Write("G.DAT", FighterSection({"   No Fighters Found"}));
  EXPECT_TRUE(ReadDeployedFighters(*qv, "G").empty());
  // A list that lost its Total line stops at the dashes.
  Write("G.DAT", Crlf({"** You Have These Deployed Fighters:", "", "  77   1 Personal", std::string(78, '-'),
                       " 300  5"}));
  EXPECT_EQ(ReadDeployedFighters(*qv, "G"), (std::vector<int>{77}));
  // At most a fifth of the universe.
  std::vector<std::string> many;
  for (int s = 1; s <= 250; ++s) many.push_back(Pad(s) + "   1 Personal");
  many.push_back("                 Total");
  Write("G.DAT", FighterSection(many));
  EXPECT_EQ(ReadDeployedFighters(*qv, "G").size(), 200u);
}

TEST_F(PathFinderTest, TranswarpPassesOverFighterSectorsWithoutARoute) {
  // Standard 1-2-3-4-5-6 (5 warps). Fighters: 20 (unexplored), 30 (no way
  // out), 40 (4 warps away: no better), 50 (2 away), 60 (2 away, later).
  Universe({{1, {2}},
            {2, {3}},
            {3, {4}},
            {4, {5}},
            {5, {6}},
            {6, {}},
            {30, {}},
            {40, {41}},
            {41, {42}},
            {42, {43}},
            {43, {6}},
            {50, {51}},
            {51, {6}},
            {60, {61}},
            {61, {6}}});
  std::string route = "1> 2> 3> 4> 5> 6";
  int count = 5;
  BestTranswarpRoute(*qv, 1, 6, {20, 30, 40, 50, 60}, route, count);
  EXPECT_EQ(route, "1> (Transwarp) > 50> 51> 6");
  EXPECT_EQ(count, 3);
  // Nothing better: the standard route stands.
  route = "1> 2> 3> 4> 5> 6";
  count = 5;
  BestTranswarpRoute(*qv, 1, 6, {20, 30, 40}, route, count);
  EXPECT_EQ(route, "1> 2> 3> 4> 5> 6");
  EXPECT_EQ(count, 5);
}

// The transwarp route the way the path finder describes it: one search per
// fighter sector, bounded by the best count so far.
void TranswarpOneByOne(Qelvar& qv, int start, int end, const std::vector<int>& fighters, std::string& best,
                       int& bestCount) {
  for (int f : fighters) {
    std::string path = SectorText(qv, f);
    int count = bestCount;
    FindPath(qv, path, SectorText(qv, end), count);
    if (count == 0) continue;
    if (count + 1 < bestCount) {
      bestCount = count + 1;
      best = std::to_string(start) + "> (Transwarp) > " + path;
    }
  }
}

TEST_F(PathFinderTest, TranswarpMatchesOneSearchPerFighterSector) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::map<int, std::vector<int>> warps;
    for (int s = 1; s <= 300; ++s) {
      if (rng() % 10 == 0) continue;  // unexplored
      std::vector<int> w;
      int n = 1 + rng() % 3;
      for (int k = 0; k < n; ++k) w.push_back(1 + rng() % 300);
      warps[s] = w;
    }
    Universe(warps);
    std::vector<int> fighters;
    for (int k = 0; k < 40; ++k) fighters.push_back(1 + rng() % 300);
    int start = 1 + rng() % 300, end = 1 + rng() % 300;
    Search standard = Find(*qv, SectorText(*qv, start), SectorText(*qv, end));
    int count = standard.count == 0 ? 100 : standard.count;
    std::string fast = standard.path, slow = standard.path;
    int fastCount = count, slowCount = count;
    BestTranswarpRoute(*qv, start, end, fighters, fast, fastCount);
    TranswarpOneByOne(*qv, start, end, fighters, slow, slowCount);
    SCOPED_TRACE(round);
    EXPECT_EQ(fast, slow);
    EXPECT_EQ(fastCount, slowCount);
  }
}

TEST_F(PathFinderTest, DialogueShowsTheStandardRoute) {
  Universe({{1, {2}}, {2, {3}}, {3, {}}});
  Keys("x0<Enter>1001<Enter>1<Enter>3<Enter>");
  PathFinder(*qv, "G");
  EXPECT_EQ(LastPrintedAt(22, 7), "1> 2> 3");
  EXPECT_EQ(LastPrintedAt(23, 60), "Number of warps:");
  EXPECT_EQ(LastPrintedAt(23, 76), " 2");
  EXPECT_TRUE(Shown("Enter the ending sector: "));
  EXPECT_FALSE(Exists("qvtester"));
  EXPECT_FALSE(Exists("qvtemp"));
}

// In a universe of 20,000 sectors the questions take five digits; a number
// too large for 16 bits is asked again, never taken for the sector it wraps to.
TEST_F(PathFinderTest, DialogueTakesFiveDigitSectors) {
  Universe({{1, {2}}, {2, {12345}}, {12345, {19999}}, {19999, {}}}, 20000);
  Keys("x65537<Enter>12345<Enter>19999<Enter>");
  PathFinder(*qv, "G");
  EXPECT_EQ(LastPrintedAt(22, 7), "12345> 19999");
  EXPECT_EQ(LastPrintedAt(23, 76), " 1");
}

TEST_F(PathFinderTest, DialogueShowsAllOfALongRoute) {
  // A corridor of 44 warps, 1000 to 1044: shown whole, page after page,
  // with the warp count beside every page.
  std::map<int, std::vector<int>> warps;
  for (int s = 1000; s < 1044; ++s) warps[s] = {s + 1};
  warps[1044] = {};
  Universe(warps, 5000);
  EndWhenKeysRunOut();
  // While "<MORE>" waits, the bar no longer says to wait for the search.
  bool barClear = false;
  TestKeys(*platform_).shot = [&](const std::string&) {
    const Display& d = platform_->display;
    barClear = true;
    for (int y = 336; y <= 344; ++y)
      for (int x = 4; x <= 634; ++x) barClear = barClear && d.GetPixel(x, y) == 9;
  };
  Keys("x1000<Enter>1044<Enter><shot more.png> ");
  PathFinder(*qv, "G");
  EXPECT_TRUE(barClear);
  std::string shown;
  for (const Drawn& d : drawn)
    if (d.x == 48 && (d.y == 168 || d.y == 176 || d.y == 184)) shown += d.text;
  std::string route;
  for (int s = 1000; s <= 1044; ++s) route += std::to_string(s) + (s < 1044 ? "> " : "");
  EXPECT_EQ(shown, route);
  EXPECT_EQ(PrintedAt(24, 67), (std::vector<std::string>{"<MORE>"}));
  EXPECT_EQ(PrintedAt(23, 76), (std::vector<std::string>{" 44", " 44"}));
  EXPECT_TRUE(TestKeys(*platform_).Empty());  // the key after "<MORE>" was taken
}

TEST_F(PathFinderTest, DialogueTranswarp) {
  Universe({{1, {2}}, {2, {3}}, {3, {4}}, {4, {}}, {9, {4}}});
  // No statistics file: the standard route and the notice.
  Keys("T1<Enter>4<Enter>");
  PathFinder(*qv, "G");
  EXPECT_TRUE(Shown("No Deployed Fighters Found"));
  EXPECT_EQ(LastPrintedAt(22, 7), "1> 2> 3> 4");

  Write("G.DAT", FighterSection({"   9   1 Personal", "   4   1 Personal", "                 Total"}));
  drawn.clear();
  Keys("t1<Enter>3<Enter>");
  PathFinder(*qv, "G");
  EXPECT_TRUE(Shown("Number of standard warps: "));
  EXPECT_TRUE(Shown(" 2"));
  EXPECT_EQ(LastPrintedAt(22, 7), "1> 2> 3");  // a jump is no shorter

  drawn.clear();
  Keys("t1<Enter>4<Enter>");  // fighters in the end sector
  PathFinder(*qv, "G");
  EXPECT_EQ(LastPrintedAt(22, 7), "1> (Transwarp) >    4");
  EXPECT_EQ(LastPrintedAt(23, 76), " 1");

  // An unexplored start can still jump.
  drawn.clear();
  Keys("t50<Enter>4<Enter>");
  PathFinder(*qv, "G");
  EXPECT_TRUE(Shown("???"));
  EXPECT_EQ(LastPrintedAt(22, 7), "50> (Transwarp) >    4");

  // No route at all.
  drawn.clear();
  Keys("t4<Enter>1<Enter>");
  PathFinder(*qv, "G");
  EXPECT_EQ(LastPrintedAt(23, 7), "Search Aborted. No path found to destination.");
}

TEST_F(PathFinderTest, ShutDownWhileAskingEndsTheDialogue) {
  Universe({{1, {2}}});
  EndWhenKeysRunOut();
  Keys("x0<Enter>");
  PathFinder(*qv, "G");  // returns instead of asking again
  EXPECT_FALSE(Shown("Enter the ending sector: "));
}

}  // namespace
