// The navigation and trade analyses on universes of 5000 and 20,000 sectors
// the practice game builds. Every benchmark checks its answer once, outside the timed loop,
// against a search written here.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_common.h"
#include "analysis/dead_ends.h"
#include "analysis/nearest_ports.h"
#include "analysis/nearest_unexplored.h"
#include "analysis/one_way_warps.h"
#include "analysis/paired_ports.h"
#include "analysis/path_finder.h"
#include "analysis/ports_to_rob.h"
#include "analysis/sector_map.h"
#include "bench_support.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/universe.h"
#include "platform/platform.h"
#include "practice/practice_client.h"
#include "support/practice_truth.h"

namespace {

// The practice universe of each size, loaded once for all benchmarks, in a
// scratch directory of its own (the current one while it is used).
class Universe {
 public:
  static Universe& Get(int size) {
    static std::map<int, std::unique_ptr<Universe>> universes;
    std::unique_ptr<Universe>& u = universes[size];
    if (!u) u.reset(new Universe(size));
    std::error_code ignored;
    std::filesystem::current_path(u->dir_, ignored);
    return *u;
  }
  const int size;
  Qelvar& qv() { return *qv_; }
  bool ok() const { return ok_; }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // The sectors' warps as the truth file lists them.
  std::vector<std::vector<int>> warps;

  // Shortest distances from `from` over the warps, -1 where there is no route.
  std::vector<int> Distances(int from) const { return SearchWarps(warps, from).level; }

 private:
  explicit Universe(int sectors) : size(sectors) {
    {
      practice_test::PracticeServer server(
          {"--sectors", std::to_string(size), "--seed", "1", "--truth", (dir_ / "BENCH").string()});
      if (server.port() == 0) return;
    }
    platform_ = MakeTestPlatform();
    qv_ = std::make_unique<Qelvar>(*platform_);
    qv_->cfg.UniverseSize = size;
    qv_->screen.TerminalBottomRow = 40;
    qv_->core.GameName = "BENCH";
    int percent = 0;
    LoadUniverseDatabase(*qv_, "BENCH", percent);
    warps.assign(static_cast<size_t>(size) + 1, {});
    for (int s = 1; s <= size; ++s) warps[s] = RecordWarps(*qv_, qv_->db.SectorTable[s]);
    ok_ = percent == 100;
  }
  ScratchDir scratch_{"qvanbench"};
  const std::filesystem::path& dir_ = scratch_.path();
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
  Universe& u = Universe::Get(static_cast<int>(state.range(0)));
  if (!u.ok()) return state.SkipWithError("no practice universe");
  auto [from, to] = FarCorners(u);
  std::string path = SectorText(u.qv(), from);
  int count = 100;
  FindPath(u.qv(), path, SectorText(u.qv(), to), count);
  int expected = u.Distances(from)[to];
  if (count != expected || RouteWarps(u, path) != expected) return state.SkipWithError("wrong route");
  for (auto _ : state) {
    path = SectorText(u.qv(), from);
    count = 100;
    FindPath(u.qv(), path, SectorText(u.qv(), to), count);
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["warps"] = expected;
}
BENCHMARK(BM_FindPathFarCornerToFarCorner)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_TranswarpOverAThousandFighterSectors(benchmark::State& state) {
  Universe& u = Universe::Get(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_TranswarpOverAThousandFighterSectors)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Counts the lines of a text.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The pairs as the paired-port search describes them: each key of list B
// against every sector of lists A, D (and C) in turn, a text search in the
// warp field; then list C against A and D.
std::vector<std::string> PairsOneByOne(Qelvar& qv, int type) {
  static const char* const kClasses[5] = {"", "1245", "1346", "3265", "8234"};
  const int size = qv.cfg.UniverseSize;
  const size_t field = static_cast<size_t>(Sectors(qv).WarpFieldWidth());
  std::vector<int> lists[4];
  for (int s = 1; s <= size; ++s) {
    char cls = qv.db.SectorTable[s].back();
    for (int l = 0; l < 4; ++l)
      if (kClasses[type][l] == cls && lists[l].size() < static_cast<size_t>(size / 10)) lists[l].push_back(s);
  }
  std::vector<std::string> pairs;
  auto over = [&](int keyList, std::vector<int> others) {
    for (int key : lists[keyList])
      for (int l : others)
        for (int holder : lists[l])
          if (qv.db.SectorTable[holder].substr(0, field).find(SectorKey(qv, key)) != std::string::npos &&
              pairs.size() < static_cast<size_t>(size / 20))
            pairs.push_back(SectorKey(qv, key) + "<> " + SectorKey(qv, holder));
  };
  if (type == 4)
    over(1, {0, 3, 2});
  else
    over(1, {0, 3});
  over(2, {0, 3});
  return pairs;
}

void BM_PairedPorts(benchmark::State& state) {
  Universe& u = Universe::Get(static_cast<int>(state.range(0)));
  if (!u.ok()) return state.SkipWithError("no practice universe");
  const int type = static_cast<int>(state.range(1));
  std::vector<std::string> pairs = FindPairedPorts(u.qv(), type);
  if (pairs.empty() || pairs != PairsOneByOne(u.qv(), type)) return state.SkipWithError("wrong pairs");
  if (!SavePairedPorts(u.qv(), "BENCH", type) ||
      Lines(u.Read("BENCH.BST")) != 3 + static_cast<int>((pairs.size() + 1) / 2))
    return state.SkipWithError("wrong report");
  for (auto _ : state) SavePairedPorts(u.qv(), "BENCH", type);
  state.counters["pairs"] = static_cast<double>(pairs.size());
}
BENCHMARK(BM_PairedPorts)->ArgsProduct({{5000, 20000}, {1, 2, 3, 4}})->Unit(benchmark::kMicrosecond);

void BM_PortsToRob(benchmark::State& state) {
  Universe& u = Universe::Get(static_cast<int>(state.range(0)));
  if (!u.ok()) return state.SkipWithError("no practice universe");
  // The ports that sell equipment with less than 86 per cent of it left.
  int expected = 0;
  std::string prt = u.Read("BENCH.PRT");
  for (size_t at = 0; at < prt.size();) {
    size_t end = prt.find("\r\n", at);
    std::string line = prt.substr(at, end - at);
    at = end + 2;
    // The equipment's sign and its stock, in the fields after the sector.
    const size_t w = static_cast<size_t>(SectorWidth(u.qv()));
    if (line.size() >= w + 35 && line[w + 25] == ' ' && std::stoi(line.substr(w + 32, 3)) < 86) ++expected;
  }
  expected = std::min(expected, 500);
  PortsToRob(u.qv(), "BENCH");
  std::string report = u.Read("BENCH.BST");
  if (expected == 0 || Lines(report) != 3 + (expected + 2) / 3) return state.SkipWithError("wrong report");
  for (auto _ : state) PortsToRob(u.qv(), "BENCH");
  state.counters["ports"] = expected;
}
BENCHMARK(BM_PortsToRob)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_DeadEnds(benchmark::State& state) {
  Universe& u = Universe::Get(static_cast<int>(state.range(0)));
  if (!u.ok()) return state.SkipWithError("no practice universe");
  // The walk from each one-warp sector through two-warp sectors that lead
  // back, up to a sector of three or more.
  std::vector<int> expected;
  for (const auto& [deadEnd, length] : DeadEndTunnels(u.warps)) expected.push_back(length);
  std::vector<std::string> entries = TunnelEntries(u.qv());
  bool same = entries.size() == expected.size();
  for (size_t i = 0; same && i < entries.size(); ++i) same = std::stoi(entries[i]) == expected[i];
  if (!same || expected.empty()) return state.SkipWithError("wrong tunnels");
  for (auto _ : state) DeadEnds(u.qv(), "BENCH");
  if (Lines(u.Read("BENCH.END")) != 3 + static_cast<int>((expected.size() + 3) / 4))
    state.SkipWithError("wrong report");
  state.counters["tunnels"] = static_cast<double>(expected.size());
}
BENCHMARK(BM_DeadEnds)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_OneWayWarps(benchmark::State& state) {
  Universe& u = Universe::Get(static_cast<int>(state.range(0)));
  if (!u.ok()) return state.SkipWithError("no practice universe");
  std::vector<std::string> expected;
  for (int s = 1; s <= u.size; ++s)
    for (int w : u.warps[s]) {
      const auto& back = u.warps[w];
      if (std::find(back.begin(), back.end(), s) == back.end() &&
          expected.size() < static_cast<size_t>(u.size / 5))
        expected.push_back(SectorKey(u.qv(), s) + " -> " + SectorText(u.qv(), w));
    }
  if (expected.empty() || OneWayEntries(u.qv()) != expected) return state.SkipWithError("wrong warps");
  for (auto _ : state) {
    std::vector<std::string> entries = OneWayEntries(u.qv());
    u.Write("BENCH.one", OneWayReport(entries));
  }
  state.counters["warps"] = static_cast<double>(expected.size());
}
BENCHMARK(BM_OneWayWarps)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_NearestPortsAtDistanceFive(benchmark::State& state) {
  Universe& u = Universe::Get(static_cast<int>(state.range(0)));
  if (!u.ok()) return state.SkipWithError("no practice universe");
  // The start with the most sectors within five warps.
  int start = 1;
  size_t most = 0;
  for (int s = 1; s <= u.size; s += 7) {
    std::vector<int> d = u.Distances(s);
    size_t n = static_cast<size_t>(std::count_if(d.begin(), d.end(), [](int x) { return x >= 1 && x <= 5; }));
    if (n > most) most = n, start = s;
  }
  // Breadth first to five warps, at most 699 sectors met, ports listed.
  std::vector<int> order{start}, level(static_cast<size_t>(u.size) + 1, -1);
  level[start] = 0;
  for (size_t head = 0; head < order.size(); ++head) {
    int s = order[head];
    if (level[s] == 5) break;
    for (int w : u.warps[s])
      if (level[w] < 0) {
        level[w] = level[s] + 1;
        if (order.size() < 700) order.push_back(w);
      }
  }
  std::vector<std::string> expected;
  for (size_t i = 1; i < order.size(); ++i) {
    char cls = u.qv().db.SectorTable[order[i]].back();
    if (cls != ' ')
      expected.push_back(SectorText(u.qv(), order[i]) + " : " + ClassName(cls) + " (" +
                         std::to_string(level[order[i]]) + ")");
  }
  if (expected.empty() || NearestPortEntries(u.qv(), start, 5) != expected)
    return state.SkipWithError("wrong ports");
  for (auto _ : state) benchmark::DoNotOptimize(NearestPortEntries(u.qv(), start, 5));
  state.counters["ports"] = static_cast<double>(expected.size());
}
BENCHMARK(BM_NearestPortsAtDistanceFive)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_NearestUnexplored(benchmark::State& state) {
  Universe& u = Universe::Get(static_cast<int>(state.range(0)));
  if (!u.ok()) return state.SkipWithError("no practice universe");
  // Every seventh sector forgotten; a copy of the table, put back afterwards.
  std::vector<std::string> table = u.qv().db.SectorTable;
  for (int s = 7; s <= u.size; s += 7) u.qv().db.SectorTable[s] = Sectors(u.qv()).UnknownRecord();
  auto explored = [&](int s) { return s % 7 != 0; };
  // Breadth first through explored sectors: the unexplored ones 1 to 4 warps
  // away in the order met, at most 20.
  auto nearest = [&](int start) {
    std::vector<int> order{start}, level(static_cast<size_t>(u.size) + 1, -1);
    level[start] = 0;
    std::vector<std::string> found;
    for (size_t head = 0; head < order.size(); ++head) {
      int s = order[head];
      if (!explored(s)) {
        if (level[s] <= 4 && found.size() < 20)
          found.push_back("*" + SectorText(u.qv(), s) + " (" + std::to_string(level[s]) + ")");
        continue;
      }
      for (int w : u.warps[s])
        if (level[w] < 0) {
          level[w] = level[s] + 1;
          order.push_back(w);
        }
    }
    return found;
  };
  // The start with the most unexplored sectors near it.
  int start = 1;
  std::vector<std::string> expected;
  for (int s = 1; s <= u.size; s += 7 * 5 + 1) {
    if (!explored(s)) continue;
    std::vector<std::string> found = nearest(s);
    if (found.size() > expected.size()) expected = found, start = s;
  }
  std::vector<std::string> results = UnexploredResults(u.qv(), start);
  if (expected.empty() || results != expected) {
    u.qv().db.SectorTable = table;
    return state.SkipWithError("wrong sectors");
  }
  for (auto _ : state) benchmark::DoNotOptimize(UnexploredResults(u.qv(), start));
  u.qv().db.SectorTable = table;
  state.counters["sectors"] = static_cast<double>(expected.size());
}
BENCHMARK(BM_NearestUnexplored)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_SectorMapDraw(benchmark::State& state) {
  Universe& u = Universe::Get(static_cast<int>(state.range(0)));
  if (!u.ok()) return state.SkipWithError("no practice universe");
  Qelvar& qv = u.qv();
  // The busiest neighbourhood: the sector with the most warps two steps out.
  int busiest = 1;
  size_t most = 0;
  for (int s = 1; s <= u.size; ++s) {
    size_t n = 0;
    for (int w : u.warps[s]) n += u.warps[w].size();
    if (n > most) most = n, busiest = s;
  }
  qv.platform.display.SetTextGrid(25);
  const std::string text = std::to_string(busiest);
  DrawSectorMap(qv, text);
  // The tree holds the middle's warps in slot order, and the middle box is
  // framed in its port colour.
  const auto& tree = qv.analysis.warpTree;
  bool right = u.warps[busiest].size() <= 6;
  for (size_t k = 0; k < u.warps[busiest].size() && right; ++k) right = tree[k + 1][1] == u.warps[busiest][k];
  const std::string& record = qv.db.SectorTable[busiest];
  int colour = record[record.size() - 2] == 'P' ? 14 : 7;
  bool framed = qv.platform.display.GetPixel(130, 167) == colour;
  if (!right || !framed) return state.SkipWithError("wrong map");
  for (auto _ : state) DrawSectorMap(qv, text);
  qv.platform.display.SetTextGrid(43);
  state.counters["sectors"] = static_cast<double>(most);
}
BENCHMARK(BM_SectorMapDraw)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
