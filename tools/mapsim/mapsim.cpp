// qelvar-mapsim: the level-diagram mapper's course plots simulated over
// universes whose every warp is known (the practice game's --truth files), to
// measure how much of the universe each way of choosing plots finds, and how
// many plots it takes, before one is built into the mapper.
//
//   qelvar-mapsim [--random-ties] PREFIX...
//
// For each PREFIX.SCT it plots the three levels as the mapper does (level 1
// from sector 1 to every sector no route went through, from the highest
// number down; level 2 the same from the far sector the mapper picks; level 3
// to sector 1 from every sector still without a warp out), then runs each
// level-4 strategy from the warps those levels found and prints one line per
// strategy: plots beyond the three levels, the share of the universe's warps
// found, the false warps (always 0: a plot shows only real warps), and the
// share found after 0.5, 1 and 1.5 plots per sector.
//
// The simulated plotter answers as the practice game's does: a shortest
// route, breadth first, each sector's warps taken in ascending order.
// --random-ties takes them in a random order instead, for a plotter that
// breaks ties some other way.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mapper/plot_planner.h"

namespace {

using Warps = std::vector<std::vector<int>>;

// PREFIX.SCT as the practice game writes it: the sector, then its warps,
// each right-justified in 4 columns (5 above 9,999 sectors) and one blank
// apart, then "P" and the port class where there is a port.
bool ReadTruth(const std::string& prefix, Warps& warps) {
  std::ifstream in(prefix + ".SCT", std::ios::binary);
  if (!in) return false;
  warps.assign(1, {});
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string field;
    int sector = 0;
    while (fields >> field && !field.starts_with("P")) {
      const int number = std::atoi(field.c_str());
      if (sector == 0) {
        sector = number;
        if (sector <= 0) break;
        if (static_cast<int>(warps.size()) <= sector) warps.resize(static_cast<size_t>(sector) + 1);
      } else if (number > 0) {
        warps[static_cast<size_t>(sector)].push_back(number);
      }
    }
  }
  return warps.size() > 1;
}

class Plotter {
 public:
  Plotter(const Warps& warps, bool randomTies) : warps_(warps), randomTies_(randomTies) {}
  long plots = 0;

  std::vector<int> Plot(int from, int to) {
    ++plots;
    const int n = static_cast<int>(warps_.size());
    if (from < 1 || to < 1 || from >= n || to >= n) return {};
    if (from == to) return {from};
    std::vector<int> parent(static_cast<size_t>(n), 0), queue{from};
    parent[static_cast<size_t>(from)] = from;
    for (size_t head = 0; head < queue.size(); ++head) {
      const int s = queue[head];
      std::vector<int> next = warps_[static_cast<size_t>(s)];
      if (randomTies_)
        for (size_t i = next.size(); i > 1; --i) std::swap(next[i - 1], next[Random() % i]);
      for (int w : next) {
        if (parent[static_cast<size_t>(w)] != 0) continue;
        parent[static_cast<size_t>(w)] = s;
        if (w == to) {
          std::vector<int> route{to};
          while (route.back() != from) route.push_back(parent[static_cast<size_t>(route.back())]);
          std::reverse(route.begin(), route.end());
          return route;
        }
        queue.push_back(w);
      }
    }
    return {};
  }

 private:
  uint64_t Random() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  const Warps& warps_;
  bool randomTies_;
  uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

struct Known {
  explicit Known(int n) : out(static_cast<size_t>(n) + 1) {}
  std::vector<std::set<int>> out;
  long count = 0;
  void Add(const std::vector<int>& route) {
    for (size_t i = 0; i + 1 < route.size(); ++i)
      if (out[static_cast<size_t>(route[i])].insert(route[i + 1]).second) ++count;
  }
};

// Levels 1 and 2: a course from the origin to every sector not yet seen, from
// the highest number down; every sector on a route is seen.
void PlotAllSectors(Plotter& plotter, int n, int origin, std::vector<std::vector<int>>& routes) {
  std::vector<char> seen(static_cast<size_t>(n) + 1, 0);
  seen[static_cast<size_t>(origin)] = 1;
  for (int t = n; t >= 1; --t) {
    if (seen[static_cast<size_t>(t)]) continue;
    seen[static_cast<size_t>(t)] = 1;
    std::vector<int> route = plotter.Plot(origin, t);
    for (int s : route) seen[static_cast<size_t>(s)] = 1;
    if (!route.empty()) routes.push_back(route);
  }
}

// Level 2's origin as the mapper finds it: in the longest route as the
// plotter prints it (sectors not yet explored in parentheses: with a trader
// who knows only sector 1, every other sector), the sector that begins after
// the first " > " of its last 26 characters.
int FarthestSector(const std::vector<std::vector<int>>& routes) {
  std::string longest;
  for (const auto& r : routes) {
    if (r.size() < 2) continue;
    std::string text;
    for (size_t i = 0; i < r.size(); ++i)
      text += (i ? " > " : "") + (r[i] == 1 ? std::string("1") : "(" + std::to_string(r[i]) + ")");
    if (text.size() > longest.size()) longest = text;
  }
  if (longest.empty()) return 1;
  const std::string tail = longest.size() > 26 ? longest.substr(longest.size() - 26) : longest;
  const size_t arrow = tail.find('>');
  if (arrow == std::string::npos) return 1;
  std::string rest = tail.substr(arrow + 1);
  rest.erase(0, rest.find_first_not_of(' '));
  const int sector = std::atoi(rest.c_str() + (rest.starts_with("(") ? 1 : 0));
  return sector > 0 ? sector : 1;
}

struct Outcome {
  long plots = 0, found = 0;
  long at[3] = {-1, -1, -1};  // found after 0.5, 1 and 1.5 plots per sector
  long falseWarps = 0;
};

void Print(const char* name, const Outcome& o, int n, long truth) {
  std::printf("  %-28s plots %6ld (%.2fN)  found %6.1f %%  false %ld", name, o.plots,
              static_cast<double>(o.plots) / n, 100.0 * static_cast<double>(o.found) / truth, o.falseWarps);
  const char* marks[] = {"0.5N", "1N", "1.5N"};
  for (int i = 0; i < 3; ++i)
    if (o.at[i] >= 0) std::printf("  @%s %.1f %%", marks[i], 100.0 * static_cast<double>(o.at[i]) / truth);
  std::printf("\n");
}

Outcome RunPlanner(const Warps& truth, bool randomTies, const Known& start, PlotPlanner::Options options) {
  const int n = static_cast<int>(truth.size()) - 1;
  Plotter plotter(truth, randomTies);
  Known known = start;
  PlotPlanner planner(n, options);
  for (int s = 1; s <= n; ++s)
    for (int w : start.out[static_cast<size_t>(s)]) planner.AddKnownWarp(s, w);
  planner.Start();
  Outcome o;
  int from = 0, to = 0;
  // A strategy without a budget still ends at four plots per sector.
  while (plotter.plots < 4L * n && planner.Next(from, to)) {
    std::vector<int> route = plotter.Plot(from, to);
    planner.Answer(from, to, route);
    known.Add(route);
    for (int i = 0; i < 3; ++i)
      if (plotter.plots == static_cast<long>((i + 1) * 0.5 * n)) o.at[i] = known.count;
  }
  o.plots = plotter.plots;
  o.found = known.count;
  for (int s = 1; s <= n; ++s)
    for (int w : planner.WarpsOut(s)) {
      const auto& real = truth[static_cast<size_t>(s)];
      if (std::find(real.begin(), real.end(), w) == real.end()) ++o.falseWarps;
    }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  bool randomTies = false;
  std::vector<std::string> prefixes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--random-ties")
      randomTies = true;
    else if (arg == "--help" || arg.starts_with("-")) {
      std::fprintf(arg == "--help" ? stdout : stderr, "usage: qelvar-mapsim [--random-ties] PREFIX...\n");
      return arg == "--help" ? 0 : 2;
    } else
      prefixes.push_back(arg);
  }
  if (prefixes.empty()) {
    std::fprintf(stderr, "usage: qelvar-mapsim [--random-ties] PREFIX...\n");
    return 2;
  }
  for (const std::string& prefix : prefixes) {
    Warps truth;
    if (!ReadTruth(prefix, truth)) {
      std::fprintf(stderr, "qelvar-mapsim: cannot read %s.SCT\n", prefix.c_str());
      return 1;
    }
    const int n = static_cast<int>(truth.size()) - 1;
    long truthWarps = 0;
    for (const auto& w : truth) truthWarps += static_cast<long>(w.size());

    Plotter plotter(truth, randomTies);
    std::vector<std::vector<int>> routes;
    PlotAllSectors(plotter, n, 1, routes);
    PlotAllSectors(plotter, n, FarthestSector(routes), routes);
    Known known(n);
    for (const auto& r : routes) known.Add(r);
    // Level 3 picks its sectors from the first two levels' warps before it
    // plots.
    std::vector<int> withoutWarp;
    for (int s = 2; s <= n; ++s)
      if (known.out[static_cast<size_t>(s)].empty()) withoutWarp.push_back(s);
    for (int s : withoutWarp) known.Add(plotter.Plot(s, 1));
    std::printf("%s: %d sectors, %ld warps%s\n", prefix.c_str(), n, truthWarps,
                randomTies ? ", ties broken at random" : "");
    Outcome levels;
    levels.plots = plotter.plots;
    levels.found = known.count;
    Print("levels 1-3", levels, n, truthWarps);

    // A plot for every warp still unknown, as if the universe were known.
    Outcome oracle;
    oracle.plots = truthWarps - known.count;
    oracle.found = truthWarps;
    Print("knowing the universe", oracle, n, truthWarps);

    using Pairs = PlotPlanner::Pairs;
    struct Strategy {
      const char* name;
      PlotPlanner::Options options;
    } strategies[] = {
        {"reverse plots", {Pairs::kNone, 0, 0}},
        {"+ pairs 2 apart, same layer", {Pairs::kSameLayer, 0, 0}},
        {"+ pairs 2 apart", {Pairs::kNear, 0, 0}},
        {"+ ranked pairs, no budget", {Pairs::kRanked, 0, 0.03}},
        {"+ ranked pairs (the mapper)", PlotPlanner::Options()},
    };
    for (const Strategy& s : strategies)
      Print(s.name, RunPlanner(truth, randomTies, known, s.options), n, truthWarps);
  }
  return 0;
}
