// Level 4's choice of course plots, against small universes whose every warp
// is known: what the first levels missed is found, nothing is taken that the
// plotter did not show, and the planner stops by itself.
#include "mapper/plot_planner.h"

#include <gtest/gtest.h>

#include <set>

#include "support/practice_truth.h"

namespace {

using Warp = std::pair<int, int>;

// A universe of nine sectors: two-way warps, a pair of them known one way
// only, warps between sectors equally far from sector 1 (2-3, 4-5) that no
// shortest route from sector 1 takes, and a one-way loop 8 > 9 > 1.
const std::vector<Warp> kTwoWay = {{1, 2}, {1, 3}, {2, 3}, {2, 4}, {3, 5},
                                   {4, 5}, {4, 6}, {5, 7}, {6, 8}, {7, 8}};
const std::vector<Warp> kOneWay = {{8, 9}, {9, 1}};

std::vector<std::vector<int>> Truth() {
  std::vector<std::vector<int>> warps(10);
  for (auto [a, b] : kTwoWay) {
    warps[a].push_back(b);
    warps[b].push_back(a);
  }
  for (auto [a, b] : kOneWay) warps[a].push_back(b);
  for (auto& w : warps) std::sort(w.begin(), w.end());
  return warps;
}

// Runs the planner against the universe's plotter until it stops; the plots it made.
long PlotUntilStopped(PlotPlanner& planner, const std::vector<std::vector<int>>& truth) {
  planner.Start();
  int from = 0, to = 0;
  long plots = 0;
  while (planner.Next(from, to)) {
    ++plots;
    planner.Answer(from, to, ShortestRoute(truth, from, to));
    if (plots > 1000) break;
  }
  return plots;
}

std::set<Warp> Known(const PlotPlanner& planner, int size) {
  std::set<Warp> known;
  for (int s = 1; s <= size; ++s)
    for (int w : planner.WarpsOut(s)) known.insert({s, w});
  return known;
}

TEST(PlotPlanner, FindsWhatTheTreeMissedAndStopsByItself) {
  const auto truth = Truth();
  // What the first levels would know: the shortest routes from sector 1, and
  // the way out of 9.
  PlotPlanner planner(9, {PlotPlanner::Pairs::kRanked, 0, 0.03});
  for (Warp w : std::vector<Warp>{{1, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 8}, {8, 9}, {9, 1}})
    planner.AddKnownWarp(w.first, w.second);
  const long plots = PlotUntilStopped(planner, truth);

  std::set<Warp> all;
  for (int s = 1; s <= 9; ++s)
    for (int w : truth[s]) all.insert({s, w});
  EXPECT_EQ(Known(planner, 9), all);
  EXPECT_EQ(planner.Plots(), plots);
  EXPECT_EQ(planner.WarpsRevealed(), static_cast<long>(all.size()) - 9);
  EXPECT_FALSE(planner.StoppedByBudget());
  // Once stopped it gives nothing more.
  int from = 0, to = 0;
  EXPECT_FALSE(planner.Next(from, to));
}

// The warps the first levels would know: the shortest routes from sector 1,
// and the way out of 9.
const std::vector<Warp> kFirstLevels = {{1, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6},
                                        {5, 7}, {6, 8}, {8, 9}, {9, 1}};

// Level 4 cut short after nine plots (the last course given is never
// answered) and run again from what it kept: the warps (the warp file) and
// the planner's progress. The second run plots no course the first plotted,
// counts on from the first's figures and still finds every warp; the plot
// limit is the whole level's.
TEST(PlotPlanner, ARunTakenUpAgainPlotsNoCourseTwiceAndCountsOn) {
  const auto truth = Truth();
  const PlotPlanner::Options options{PlotPlanner::Pairs::kRanked, 0, 0.03};
  PlotPlanner first(9, options);
  for (Warp w : kFirstLevels) first.AddKnownWarp(w.first, w.second);
  first.Start();
  std::set<Warp> plotted;
  int from = 0, to = 0;
  // The reverse plots, and two plots that show a longer route.
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(first.Next(from, to));
    plotted.insert({from, to});
    first.Answer(from, to, ShortestRoute(truth, from, to));
  }
  ASSERT_TRUE(first.Next(from, to));
  first.Withdraw(from, to);
  const PlotPlanner::Progress kept = first.Saved();
  EXPECT_EQ(kept.plots, 9);
  EXPECT_EQ(kept.tried.size(), 9u);

  PlotPlanner second(9, options);
  for (int s = 1; s <= 9; ++s)
    for (int w : first.WarpsOut(s)) second.AddKnownWarp(s, w);
  second.Resume(kept);
  second.Start();
  long more = 0;
  while (second.Next(from, to) && more < 1000) {
    EXPECT_TRUE(plotted.insert({from, to}).second) << from << " > " << to << " plotted again";
    second.Answer(from, to, ShortestRoute(truth, from, to));
    ++more;
  }
  std::set<Warp> all;
  for (int s = 1; s <= 9; ++s)
    for (int w : truth[s]) all.insert({s, w});
  EXPECT_EQ(Known(second, 9), all);
  EXPECT_EQ(second.Plots(), 9 + more);
  EXPECT_EQ(second.WarpsRevealed(), static_cast<long>(all.size()) - 9);

  // A limit of 4 plots: 2 in the first run, 2 in the second, then 2 more
  // once the player raised it.
  PlotPlanner limited(9, {PlotPlanner::Pairs::kRanked, 0.5, 0.03});
  for (Warp w : kFirstLevels) limited.AddKnownWarp(w.first, w.second);
  limited.Start();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(limited.Next(from, to));
    limited.Answer(from, to, ShortestRoute(truth, from, to));
  }
  PlotPlanner again(9, {PlotPlanner::Pairs::kRanked, 1.5, 0.03});
  for (int s = 1; s <= 9; ++s)
    for (int w : limited.WarpsOut(s)) again.AddKnownWarp(s, w);
  again.Resume(limited.Saved());
  EXPECT_EQ(again.Limit(), 4);
  again.Start();
  auto plotUntilStopped = [&] {
    long n = 0;
    while (again.Next(from, to) && n < 100) {
      again.Answer(from, to, ShortestRoute(truth, from, to));
      ++n;
    }
    return n;
  };
  EXPECT_EQ(plotUntilStopped(), 2);
  EXPECT_TRUE(again.StoppedByBudget());
  again.SetLimit(6);
  again.Start();
  EXPECT_EQ(plotUntilStopped(), 2);
  EXPECT_EQ(again.Plots(), 6);
}

TEST(PlotPlanner, TakesOnlyRoutesThatAnswerTheCourseAndKeepsToItsBudget) {
  // Four plots in a universe of nine.
  PlotPlanner planner(9, {PlotPlanner::Pairs::kRanked, 0.5, 0.03});
  for (int s = 1; s < 9; ++s) planner.AddKnownWarp(s, s + 1);
  planner.Start();
  // Routes that are no answer to the course asked: another origin, another
  // target, a sector beyond the universe.
  int plots = 0, from = 0, to = 0;
  while (planner.Next(from, to)) {
    std::vector<int> route;
    if (plots % 3 == 0) route = {from + 1, to};
    if (plots % 3 == 1) route = {from, 8, to + 1};
    if (plots % 3 == 2) route = {from, 12, to};
    planner.Answer(from, to, route);
    ++plots;
  }
  EXPECT_EQ(plots, 4);
  EXPECT_TRUE(planner.StoppedByBudget());
  EXPECT_EQ(planner.WarpsRevealed(), 0);
  EXPECT_EQ(Known(planner, 9).size(), 8u);
}

}  // namespace
