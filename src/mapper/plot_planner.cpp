#include "mapper/plot_planner.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A sector has at most six warps: one with six known has none left to find.
constexpr size_t kMostWarps = 6;
// How much a class's own plots weigh against its prior share: after this many
// plots they count as much as the prior.
constexpr double kPriorWeight = 20;
// A class: its kind (the tiers below) times 100 plus the warps its two
// sectors are known to have (at most 12). Tier 1: two known warps apart,
// equally far from sector 1; 2: two apart, one further than the other; 3 and
// 4 the same three apart.
int Tier(int cls) { return cls / 100; }
int WarpSum(int cls) { return cls % 100; }
constexpr int kOneClass = 0;  // the strategies that take their pairs in order

}  // namespace

PlotPlanner::PlotPlanner(int universeSize, Options options)
    : size_(std::max(universeSize, 1)),
      options_(options),
      out_(static_cast<size_t>(size_) + 1),
      limit_(options.budget > 0 ? static_cast<long>(options.budget * size_) : 0) {}

void PlotPlanner::Withdraw(int from, int to) {
  if (tried_.erase(Key(from, to)) > 0) --plots_;
}

PlotPlanner::Progress PlotPlanner::Saved() const {
  Progress p;
  p.plots = plots_;
  p.revealed = revealed_;
  p.limit = limit_;
  auto pairs = [](const std::unordered_set<uint64_t>& keys) {
    std::vector<std::pair<int, int>> list;
    for (uint64_t k : keys) list.push_back({static_cast<int>(k >> 32), static_cast<int>(k & 0xFFFFFFFFu)});
    std::sort(list.begin(), list.end());
    return list;
  };
  p.tried = pairs(tried_);
  p.notWarp = pairs(notWarp_);
  for (const auto& [cls, c] : classes_)
    if (c.tries > 0) p.classes.push_back({cls, static_cast<long>(c.tries), static_cast<long>(c.hits)});
  return p;
}

void PlotPlanner::Resume(const Progress& p) {
  plots_ = std::max(p.plots, 0L);
  revealed_ = std::max(p.revealed, 0L);
  if (p.limit > 0) limit_ = p.limit;
  for (auto [a, b] : p.tried)
    if (Valid(a) && Valid(b)) tried_.insert(Key(a, b));
  for (auto [a, b] : p.notWarp)
    if (Valid(a) && Valid(b)) notWarp_.insert(Key(a, b));
  for (const Tally& t : p.classes) {
    if (t.tries <= 0 || t.hits < 0 || t.hits > t.tries) continue;
    classes_[t.cls].tries = static_cast<double>(t.tries);
    classes_[t.cls].hits = static_cast<double>(t.hits);
  }
}

bool PlotPlanner::Has(int a, int b) const {
  const std::vector<int>& w = out_[static_cast<size_t>(a)];
  return std::find(w.begin(), w.end(), b) != w.end();
}

bool PlotPlanner::AddWarp(int a, int b) {
  if (!Valid(a) || !Valid(b) || a == b || Has(a, b)) return false;
  out_[static_cast<size_t>(a)].push_back(b);
  return true;
}

void PlotPlanner::AddKnownWarp(int from, int to) { AddWarp(from, to); }

// Neither way plotted, nor shown to be no warp: a pair that was asked one way
// and answered with a longer route is taken as no warp the other way either,
// as nearly every warp is two-way.
bool PlotPlanner::Untried(int u, int v) const {
  return !tried_.count(Key(u, v)) && !tried_.count(Key(v, u)) && !notWarp_.count(Key(u, v)) &&
         !notWarp_.count(Key(v, u));
}

int PlotPlanner::ClassOf(int u, int v, int distance) const {
  if (options_.pairs != Pairs::kRanked) return kOneClass;
  const int lu = layer_[static_cast<size_t>(u)], lv = layer_[static_cast<size_t>(v)];
  const bool sameLayer = lu >= 0 && lu == lv;
  const int tier = (distance <= 2 ? 1 : 3) + (sameLayer ? 0 : 1);
  const int warps =
      static_cast<int>(out_[static_cast<size_t>(u)].size() + out_[static_cast<size_t>(v)].size());
  return tier * 100 + std::min(warps, 12);
}

// The share of warps a class is expected to hold before its own plots say
// otherwise: pairs of sectors with few known warps are the likeliest (a sector
// seldom has only one warp), those equally far from sector 1 more than the
// others. Measured on practice universes, and corrected by every plot.
double PlotPlanner::Prior(int cls) const {
  if (cls == kOneClass) return 1;
  static const double kFirst[] = {0, 0.6, 0.3, 0.5, 0.35};
  const int tier = Tier(cls);
  double share = tier >= 1 && tier <= 4 ? kFirst[tier] : 0;
  const double step = tier == 1 ? 0.7 : 0.4;
  for (int w = 2; w < WarpSum(cls); ++w) share *= step;
  return share;
}

double PlotPlanner::Share(int cls) const {
  if (cls == kOneClass) return 1;
  auto it = classes_.find(cls);
  const double tries = it == classes_.end() ? 0 : it->second.tries;
  const double hits = it == classes_.end() ? 0 : it->second.hits;
  return (hits + kPriorWeight * Prior(cls)) / (tries + kPriorWeight);
}

void PlotPlanner::Start() {
  stopped_ = false;
  Plan();
}

void PlotPlanner::Plan() {
  ++pass_;
  revealedThisPass_ = 0;
  const size_t n = static_cast<size_t>(size_) + 1;
  // Sector 1's distances: exact for every sector the first level reached,
  // whose routes are shortest paths from sector 1.
  layer_.assign(n, -1);
  std::vector<int> queue{1};
  layer_[1] = 0;
  for (size_t head = 0; head < queue.size(); ++head)
    for (int w : out_[static_cast<size_t>(queue[head])])
      if (layer_[static_cast<size_t>(w)] < 0) {
        layer_[static_cast<size_t>(w)] = layer_[static_cast<size_t>(queue[head])] + 1;
        queue.push_back(w);
      }

  // A stack: pushed from the highest sector down, it gives the lowest first.
  reverse_.clear();
  for (int a = size_; a >= 1; --a)
    for (int b : out_[static_cast<size_t>(a)])
      if (!Has(b, a) && !tried_.count(Key(b, a)) && !notWarp_.count(Key(b, a))) reverse_.push_back({b, a});

  for (auto& [cls, c] : classes_) {
    c.pairs.clear();
    c.next = 0;
  }
  distance_.clear();
  if (options_.pairs == Pairs::kNone) return;
  const int reach = options_.pairs == Pairs::kRanked ? 3 : 2;
  // Every sector's known surroundings up to `reach` warps out.
  std::vector<int> mark(n, 0), dist(n, 0), found, frontier, next;
  int stamp = 0;
  for (int u = 1; u <= size_; ++u) {
    if (out_[static_cast<size_t>(u)].size() >= kMostWarps) continue;
    ++stamp;
    mark[static_cast<size_t>(u)] = stamp;
    frontier.assign(1, u);
    found.clear();
    for (int d = 1; d <= reach; ++d) {
      next.clear();
      for (int s : frontier)
        for (int w : out_[static_cast<size_t>(s)]) {
          if (mark[static_cast<size_t>(w)] == stamp) continue;
          mark[static_cast<size_t>(w)] = stamp;
          dist[static_cast<size_t>(w)] = d;
          next.push_back(w);
          found.push_back(w);
        }
      frontier.swap(next);
    }
    for (int v : found) {
      const int d = dist[static_cast<size_t>(v)];
      if (d < 2 || out_[static_cast<size_t>(v)].size() >= kMostWarps || !Untried(u, v)) continue;
      const int lu = layer_[static_cast<size_t>(u)], lv = layer_[static_cast<size_t>(v)];
      // A warp both ways joins sectors at most one apart in distance from
      // sector 1.
      if (lu >= 0 && lv >= 0 && std::abs(lu - lv) > 1) continue;
      if (options_.pairs == Pairs::kSameLayer && (lu < 0 || lu != lv)) continue;
      const int cls = ClassOf(u, v, d);
      if (Share(cls) < options_.floor / 2) continue;
      classes_[cls].pairs.push_back({u, v});
      distance_[Key(u, v)] = static_cast<int8_t>(d);
    }
  }
  // Each class in an order that does not follow the sector numbers, so that
  // its first plots tell its share fairly (low sectors are the FedSpace's).
  if (options_.pairs == Pairs::kRanked)
    for (auto& [cls, c] : classes_)
      for (size_t i = c.pairs.size(); i > 1; --i) {
        shuffle_ ^= shuffle_ << 13;
        shuffle_ ^= shuffle_ >> 7;
        shuffle_ ^= shuffle_ << 17;
        std::swap(c.pairs[i - 1], c.pairs[shuffle_ % i]);
      }
}

bool PlotPlanner::NextReverse(int& from, int& to) {
  while (!reverse_.empty()) {
    auto [a, b] = reverse_.back();
    reverse_.pop_back();
    if (Has(a, b) || tried_.count(Key(a, b)) || notWarp_.count(Key(a, b))) continue;
    from = a;
    to = b;
    current_ = -1;
    return true;
  }
  return false;
}

bool PlotPlanner::NextPair(int& from, int& to) {
  for (;;) {
    int best = -1;
    double bestShare = -1;
    for (auto& [cls, c] : classes_) {
      if (c.next >= c.pairs.size()) continue;
      const double share = Share(cls);
      if (share > bestShare) {
        bestShare = share;
        best = cls;
      }
    }
    if (best < 0 || bestShare < options_.floor) return false;
    Class& c = classes_[best];
    auto [u, v] = c.pairs[c.next++];
    if (!Untried(u, v) || Has(u, v) || out_[static_cast<size_t>(u)].size() >= kMostWarps ||
        out_[static_cast<size_t>(v)].size() >= kMostWarps)
      continue;
    // The sectors may have gained warps since the pass was planned.
    const int cls = ClassOf(u, v, distance_[Key(u, v)]);
    if (cls != best) {
      classes_[cls].pairs.push_back({u, v});
      continue;
    }
    from = u;
    to = v;
    current_ = cls;
    return true;
  }
}

bool PlotPlanner::Next(int& from, int& to) {
  while (!stopped_) {
    if (limit_ > 0 && plots_ >= limit_) {
      stoppedByBudget_ = true;
      stopped_ = true;
      break;
    }
    if (NextReverse(from, to) || NextPair(from, to)) {
      tried_.insert(Key(from, to));
      ++plots_;
      return true;
    }
    // The pass is over.
    if (revealedThisPass_ == 0) {
      stopped_ = true;
      break;
    }
    Plan();
  }
  return false;
}

void PlotPlanner::Answer(int from, int to, const std::vector<int>& route) {
  const bool valid = route.size() >= 2 && route.front() == from && route.back() == to &&
                     std::all_of(route.begin(), route.end(), [&](int s) { return Valid(s); });
  if (current_ >= 0) {
    Class& c = classes_[current_];
    c.tries += 1;
    if (valid && route.size() == 2) c.hits += 1;
  }
  if (!valid) {
    // No route at all: surely no warp.
    if (route.empty() && Valid(from) && Valid(to)) notWarp_.insert(Key(from, to));
    return;
  }
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    const int a = route[i], b = route[i + 1];
    if (!AddWarp(a, b)) continue;
    ++revealed_;
    ++revealedThisPass_;
    if (!Has(b, a)) reverse_.push_back({b, a});
  }
  // Sectors two or more apart on a shortest route have no warp between them.
  for (size_t i = 0; i < route.size(); ++i)
    for (size_t j = i + 2; j < route.size(); ++j) notWarp_.insert(Key(route[i], route[j]));
}
