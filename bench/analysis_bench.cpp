// The navigation and trade analyses on a 5000-sector universe the practice
// game builds. Every benchmark checks its answer once, outside the timed loop,
// against a search written here.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_common.h"
#include "analysis/path_finder.h"
#include "core/qelvar.h"
#include "database/universe.h"
#include "platform/platform.h"
#include "practice/practice_client.h"

namespace {

constexpr int kSize = 5000;

// The practice universe, loaded once for all benchmarks, in a scratch
// directory of its own.
class Universe {
 public:
  static Universe& Get() {
    static Universe u;
    return u;
  }
  Qelvar& qv() { return *qv_; }
  bool ok() const { return ok_; }
  // The sectors' warps as the truth file lists them.
  std::vector<std::vector<int>> warps;

  // Shortest distances from `from` over the warps, -1 where there is no route.
  std::vector<int> Distances(int from) const {
    std::vector<int> d(kSize + 1, -1);
    std::deque<int> queue{from};
    d[from] = 0;
    while (!queue.empty()) {
      int s = queue.front();
      queue.pop_front();
      for (int w : warps[s])
        if (d[w] < 0) {
          d[w] = d[s] + 1;
          queue.push_back(w);
        }
    }
    return d;
  }

 private:
  Universe() {
    char pattern[] = "/tmp/qvanbenchXXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::current_path(dir_);
    {
      practice_test::PracticeServer server(
          {"--sectors", std::to_string(kSize), "--seed", "1", "--truth", (dir_ / "BENCH").string()});
      if (server.port() == 0) return;
    }
    platform_ = MakeTestPlatform();
    qv_ = std::make_unique<Qelvar>(*platform_);
    qv_->cfg.UniverseSize = kSize;
    qv_->screen.TerminalBottomRow = 40;
    qv_->core.GameName = "BENCH";
    int percent = 0;
    LoadUniverseDatabase(*qv_, "BENCH", percent);
    warps.assign(kSize + 1, {});
    for (int s = 1; s <= kSize; ++s) warps[s] = RecordWarps(*qv_, qv_->db.SectorTable[s]);
    ok_ = percent == 100;
  }
  ~Universe() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::filesystem::path dir_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Qelvar> qv_;
  bool ok_ = false;
};

// The two sectors farthest apart that the search finds: the farthest from
// sector 1, then the farthest from that one.
std::pair<int, int> FarCorners(const Universe& u) {
  auto farthest = [&](int from) {
    std::vector<int> d = u.Distances(from);
    return static_cast<int>(std::max_element(d.begin(), d.end()) - d.begin());
  };
  int a = farthest(1);
  return {a, farthest(a)};
}

// The warps a route text names, checked to be real warps.
int RouteWarps(const Universe& u, const std::string& route) {
  std::vector<int> sectors;
  for (size_t at = 0; at < route.size();) {
    size_t end = route.find("> ", at);
    sectors.push_back(std::stoi(route.substr(at, end == std::string::npos ? std::string::npos : end - at)));
    at = end == std::string::npos ? route.size() : end + 2;
  }
  for (size_t i = 1; i < sectors.size(); ++i) {
    const auto& w = u.warps[sectors[i - 1]];
    if (std::find(w.begin(), w.end(), sectors[i]) == w.end()) return -1;
  }
  return static_cast<int>(sectors.size()) - 1;
}

void BM_FindPathFarCornerToFarCorner(benchmark::State& state) {
  Universe& u = Universe::Get();
  if (!u.ok()) return state.SkipWithError("no practice universe");
  auto [from, to] = FarCorners(u);
  std::string path = SectorText(from);
  int count = 100;
  FindPath(u.qv(), path, SectorText(to), count);
  int expected = u.Distances(from)[to];
  if (count != expected || RouteWarps(u, path) != expected) return state.SkipWithError("wrong route");
  for (auto _ : state) {
    path = SectorText(from);
    count = 100;
    FindPath(u.qv(), path, SectorText(to), count);
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["warps"] = expected;
}
BENCHMARK(BM_FindPathFarCornerToFarCorner)->Unit(benchmark::kMicrosecond);

void BM_TranswarpOverAThousandFighterSectors(benchmark::State& state) {
  Universe& u = Universe::Get();
  if (!u.ok()) return state.SkipWithError("no practice universe");
  auto [from, to] = FarCorners(u);
  std::vector<int> fighters;
  for (int s = 3; fighters.size() < 1000; s += 5) fighters.push_back(s);
  // The answer: the first fighter sector of the smallest distance, if it
  // beats the standard route.
  std::vector<int> standard = u.Distances(from);
  int best = standard[to];
  int winner = 0;
  for (int f : fighters) {
    int d = u.Distances(f)[to];
    if (d > 0 && d + 1 < best) best = d + 1, winner = f;
  }
  std::string route;
  int count = 0;
  auto run = [&] {
    route = "standard";
    count = standard[to];
    BestTranswarpRoute(u.qv(), from, to, fighters, route, count);
  };
  run();
  if (count != best || winner == 0 || route.rfind(std::to_string(from) + "> (Transwarp) > ", 0) != 0)
    return state.SkipWithError("wrong transwarp route");
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(route.data());
  }
  state.counters["warps"] = best;
}
BENCHMARK(BM_TranswarpOverAThousandFighterSectors)->Unit(benchmark::kMicrosecond);

}  // namespace
