// Level 4's choice of course plots: which plots are likely to show warps the
// first three levels missed, planned from the warps known so far and from
// every answer the plotter gives.
//
// A course plot from u to one of its neighbours v comes back as "u > v", so
// every warp can be found, but only by asking for the right pair. The first
// three levels give two shortest-path trees and a warp out of every sector;
// what they miss lies mostly between sectors close to each other:
//
// - a warp known one way only (a -> b) is nearly always two-way: b to a is
//   plotted first;
// - then pairs two or three known warps apart, in classes of how many warps
//   their sectors are known to have and whether they lie equally far from
//   sector 1 (the first level's tree proves each sector's distance from
//   sector 1, and a warp the tree does not use joins sectors of one distance
//   far more often than of neighbouring ones). Each class starts from a prior
//   share of pairs that turn out to be warps and learns its share from its own
//   plots; the class with the best share is plotted next, and a class whose
//   share falls below the floor is left.
//
// A plot that shows a pair not to be neighbours (the route goes on through
// other sectors) rules that pair out both ways, and every two sectors of a
// route that are not next to each other on it are no warp either (the route
// would be shorter).
//
// The plans come in passes: each pass plans from all that is known, and the
// planner stops when a pass revealed no warp, when nothing worth a plot is
// left, or when the plots reach the budget (a universe's worth and a half).
// What a run learnt is kept for the next (Progress): a run that goes on from
// an earlier one plots no pair again and spends what is left of the budget.
// It knows only what the plotter said; the simulation in tools/mapsim
// measures its choices against universes whose every warp is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class PlotPlanner {
 public:
  // Which pairs the planner plots besides the reverse plots. kRanked is the
  // one the mapper uses; the others are for comparing strategies.
  enum class Pairs {
    kNone,       // reverse plots only
    kSameLayer,  // pairs two known warps apart, equally far from sector 1, in sector order
    kNear,       // pairs two known warps apart, in sector order
    kRanked,     // pairs two or three warps apart, the likeliest classes first
  };
  struct Options {
    Pairs pairs = Pairs::kRanked;
    // Plots at most this many times the universe size; 0 for no budget.
    double budget = 1.5;
    // A class of pairs whose share of warps falls below this is left (kRanked).
    double floor = 0.03;
  };

  explicit PlotPlanner(int universeSize) : PlotPlanner(universeSize, Options()) {}
  PlotPlanner(int universeSize, Options options);

  // A warp known before the planning starts (the first levels' warp file).
  void AddKnownWarp(int from, int to);
  // The first pass is planned from the warps known.
  void Start();
  // The next course to plot; false once the planner has stopped.
  bool Next(int& from, int& to);
  // The plotter's answer to the course Next gave: the sectors of its route,
  // from the origin to the target ({} when it found no route).
  void Answer(int from, int to, const std::vector<int>& route);

  // What the planner knows: the warps out of a sector, first known first.
  const std::vector<int>& WarpsOut(int sector) const { return out_[static_cast<std::size_t>(sector)]; }
  long Plots() const { return plots_; }
  long WarpsRevealed() const { return revealed_; }
  int Pass() const { return pass_; }
  // Why it stopped: a pass that revealed nothing (or nothing left to plot),
  // or the budget.
  bool StoppedByBudget() const { return stoppedByBudget_; }
  // The course Next gave last was not plotted after all (the run ended
  // first): it counts as no plot and stays to be plotted.
  void Withdraw(int from, int to);

  // The plots the budget allows in all, 0 for no budget; a player who wants
  // more than the budget gave may raise it.
  long Limit() const { return limit_; }
  void SetLimit(long plots) { limit_ = plots; }

  // What the planner learnt besides the warps (those are kept apart, in the
  // mapper's warp file): its plots and the warps they revealed, the limit,
  // the pairs plotted, the pairs shown to be no warp, and each class's
  // tally of plots and warps.
  struct Tally {
    int cls = 0;
    long tries = 0, hits = 0;
  };
  struct Progress {
    long plots = 0, revealed = 0, limit = 0;
    std::vector<std::pair<int, int>> tried, notWarp;
    std::vector<Tally> classes;
  };
  Progress Saved() const;
  // Takes up what an earlier run learnt, before Start (its warps given with
  // AddKnownWarp); pairs of sectors the universe does not hold are passed
  // over.
  void Resume(const Progress& progress);

 private:
  struct Class {
    std::vector<std::pair<int, int>> pairs;
    std::size_t next = 0;
    double tries = 0, hits = 0;
  };
  static uint64_t Key(int a, int b) { return static_cast<uint64_t>(a) << 32 | static_cast<uint32_t>(b); }
  bool Has(int a, int b) const;
  bool AddWarp(int a, int b);
  bool Untried(int u, int v) const;
  bool Valid(int s) const { return s >= 1 && s <= size_; }
  int ClassOf(int u, int v, int distance) const;
  double Prior(int cls) const;
  double Share(int cls) const;
  void Plan();
  bool NextReverse(int& from, int& to);
  bool NextPair(int& from, int& to);

  int size_;
  Options options_;
  std::vector<std::vector<int>> out_;
  std::vector<int> layer_;  // known distance from sector 1, -1 unreached
  std::unordered_set<uint64_t> tried_, notWarp_;
  std::vector<std::pair<int, int>> reverse_;  // a stack: the newest first
  std::map<int, Class> classes_;
  // The known distance (2 or 3) of each planned pair, for classing it again
  // when its sectors' warps changed.
  std::unordered_map<uint64_t, int8_t> distance_;
  int current_ = -1;  // the class of the pair last given, -1 for a reverse plot
  long plots_ = 0, revealed_ = 0, revealedThisPass_ = 0, limit_ = 0;
  int pass_ = 0;
  bool stopped_ = false, stoppedByBudget_ = false;
  uint64_t shuffle_ = 0x2545F4914F6CDD1Dull;
};
