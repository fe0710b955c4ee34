// The pair-trading routine against the practice game over loopback telnet,
// left to run as a player leaves it: eight ships at eight matched pairs of
// ports at once, each running the routine again and again with a limit of
// 250 passes (a pass: one port visit and the move to the other port), 10,000
// passes in all. Reported: passes a minute (one ship), credits a pass, stalls
// (a run that did not end by itself, but at the guard's ESC) per 10,000
// passes, runs that ended early for another reason, and how much of a core a
// ship's QELVAR spends while it runs (the rest is waiting for the game). At
// the practice game's own line delay (pieces up to 3 ms apart) and at none.
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/qelvar.h"
#include "core/settings.h"
#include "macros/routines.h"
#include "menus/configuration.h"
#include "platform/keyboard.h"
#include "practice/practice_client.h"
#include "support/practice_session.h"
#include "support/practice_truth.h"
#include "ui/keys.h"

namespace {

constexpr int kShips = 8;
constexpr int kRunsPerShip = 5;
constexpr int kPassesPerRun = 250;

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

struct ShipFigures {
  bool connected = false;
  int passes = 0, stalls = 0, otherEnds = 0;
  int64_t gained = 0;
  double wall = 0, cpu = 0;
};

void Ship(int port, const PracticeTruth& truth, std::pair<int, int> pair, ShipFigures& f) {
  PracticeSession s;
  if (!s.Connect(port)) return;
  f.connected = true;
  SetConfigSetting(s.qv(), kPassLimitSetting, std::to_string(kPassesPerRun));
  s.Fly(truth.Route(1, pair.first));
  for (int run = 0; run < kRunsPerShip; ++run) {
    const int other = s.Sector() == pair.first ? pair.second : pair.first;
    s.FreshKeyboard();
    // A run that has not ended by itself after ten minutes has stalled.
    TestKeys(s.platform()).PushScript("1" + std::to_string(other) + "<Enter><wait 600000><Esc>");
    const double cpu = ThreadCpuSeconds();
    const auto began = std::chrono::steady_clock::now();
    RunAutomationRoutine(s.qv(), ExtendedKey(AltLetterScan('T')));
    f.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    f.cpu += ThreadCpuSeconds() - cpu;
    const RunAccount& a = s.qv().macro.routine.run;
    f.passes += a.passes;
    if (a.firstCredits && a.lastCredits) f.gained += *a.lastCredits - *a.firstCredits;
    if (IsEscape(s.qv().macro.AbortKey))
      ++f.stalls;
    else if (a.passes < kPassesPerRun)
      ++f.otherEnds;
  }
}

void BM_PairTradingLeftRunning(benchmark::State& state) {
  const std::string latency = std::to_string(state.range(0));
  char pattern[] = "/tmp/qvroutinebenchXXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  // Turns for every pass of the day.
  practice_test::PracticeServer game(
      {"--seed", "1", "--truth", (dir / "TRUTH").string(), "--latency", latency, "--turns", "1000000"});
  if (game.port() == 0) {
    state.SkipWithError("the practice game did not start");
    return;
  }
  PracticeTruth truth;
  truth.Load(dir / "TRUTH");
  // Pairs of neighbouring ports that trade Equipment and Organics with each
  // other (classes 2/4 against 1/5), none sharing a port.
  const auto pairs = truth.DisjointPairs({2, 4}, {1, 5}, kShips);
  if (pairs.size() != kShips) {
    state.SkipWithError("too few matched pairs of ports in the practice universe");
    return;
  }
  std::vector<ShipFigures> figures(kShips);
  for (auto _ : state) {
    std::vector<std::thread> ships;
    for (int i = 0; i < kShips; ++i)
      ships.emplace_back([&, i] {
        Ship(game.port(), truth, pairs[static_cast<size_t>(i)], figures[static_cast<size_t>(i)]);
      });
    for (std::thread& t : ships) t.join();
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  ShipFigures all;
  for (const ShipFigures& f : figures) {
    if (!f.connected) {
      state.SkipWithError("a ship could not connect");
      return;
    }
    all.passes += f.passes;
    all.stalls += f.stalls;
    all.otherEnds += f.otherEnds;
    all.gained += f.gained;
    all.wall += f.wall;
    all.cpu += f.cpu;
  }
  // Checked once, outside the timing: the ships traded, and the pairs paid.
  if (all.passes < kShips * kPassesPerRun || all.gained <= 0) {
    state.SkipWithError("the routine did not trade at a profit");
    return;
  }
  state.counters["passes"] = all.passes;
  state.counters["passes_per_min"] = all.passes * 60.0 / all.wall;
  state.counters["credits_per_pass"] = double(all.gained) / all.passes;
  state.counters["stalls_per_10k_passes"] = all.stalls * 10000.0 / all.passes;
  state.counters["runs_ended_early"] = all.otherEnds;
  state.counters["cpu_percent"] = all.cpu * 100 / all.wall;
}
BENCHMARK(BM_PairTradingLeftRunning)->Arg(3)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
