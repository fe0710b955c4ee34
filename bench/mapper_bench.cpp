// The universe scan and the level-diagram mapper against the practice game
// at its default latency (its text in pieces of random size, a few
// milliseconds apart, as a real line brings it), on universes of 1000 and
// 5000 sectors. The scan must cost the program little CPU while it waits for
// the game; the mapper's figures are its course plots per level and the share
// of the game's warps its warp file holds. Each run's result is checked once
// against the universe the practice game wrote.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/qelvar.h"
#include "mapper/level_mapper.h"
#include "mapper/level_panel.h"
#include "mapper/universe_scan.h"
#include "platform/platform.h"
#include "practice/practice_client.h"
#include "support/practice_truth.h"
#include "terminal/line_pump.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A QELVAR connected to a fresh practice game, at its main command prompt,
// in a scratch folder of its own; it counts the course plots the game answers.
class Session {
 public:
  Session(int sectors, const std::vector<std::string>& options) {
    std::vector<std::string> args{
        "--sectors", std::to_string(sectors), "--truth", (dir_ / "TRUTH").string(), "--idle-timeout", "0"};
    args.insert(args.end(), options.begin(), options.end());
    game_ = std::make_unique<practice_test::PracticeServer>(args);
    if (game_->port() == 0) return;
    platform_ = MakeTestPlatform();
    qv_ = std::make_unique<Qelvar>(*platform_);
    qv_->cfg.UniverseSize = sectors;
    qv_->core.GameName = "GAME";
    qv_->cfg.sound = 0;
    qv_->db.BustedFlags.assign(static_cast<size_t>(sectors) + 1, 0);
    std::string error;
    if (!AttachLine(*platform_, "telnet:127.0.0.1:" + std::to_string(game_->port()), 9600, 0, &error)) return;
    platform_->line.Open(1, 0, 0, 0, 9600, 0, false);
    platform_->line.SetReceiveTap([this](const uint8_t* bytes, size_t count) {
      for (size_t i = 0; i < count; ++i) {
        window_ = (window_ + static_cast<char>(bytes[i])).substr(window_.size() >= 6 ? 1 : 0);
        if (window_ == "  TO >") ++plots;
      }
    });
    platform_->line.SendText("\r");
    ok_ = PumpUntil([&] { return qv_->term.PromptContext == 1 && qv_->term.LineBuffer.ends_with("? : "); });
  }
  ~Session() {
    qv_.reset();
    platform_.reset();
    game_.reset();
  }
  bool ok() const { return ok_; }
  Qelvar& qv() { return *qv_; }
  std::string Read(const std::string& name) const { return ReadFile(dir_ / name); }
  void Keys(const std::string& keys) {
    for (char k : keys) TestKeys(*platform_).Push(std::string(1, k));
  }
  // Reads the game until it stands at its computer prompt again.
  bool AtComputerPrompt() {
    return PumpUntil([&] { return qv_->term.LineBuffer.ends_with("(?=Help)? "); });
  }
  int plots = 0;

 private:
  template <typename Cond>
  bool PumpUntil(Cond cond) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!cond()) {
      if (std::chrono::steady_clock::now() > until) return false;
      if (PumpLine(*qv_) == 0) platform_->Idle(5);
    }
    return true;
  }
  // The current directory while the session lasts, given back before the
  // next benchmark runs.
  ScratchDir scratch_{"qvmapbench"};
  const std::filesystem::path& dir_ = scratch_.path();
  std::unique_ptr<practice_test::PracticeServer> game_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Qelvar> qv_;
  std::string window_;
  bool ok_ = false;
};

// The whole universe known: both reports, from the main prompt and back.
void BM_UniverseScan(benchmark::State& state) {
  const int sectors = static_cast<int>(state.range(0));
  Session s(sectors, {"--known", "100"});
  if (!s.ok()) return state.SkipWithError("no practice game");
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    const double w0 = WallSeconds(), c0 = CpuSeconds();
    UniverseScan(s.qv());
    wall += WallSeconds() - w0;
    cpu += CpuSeconds() - c0;
    if (!s.AtComputerPrompt())
      return state.SkipWithError("the game did not come back to its computer prompt");
  }
  if (SectorFileWarps(s.Read("GAME.SCT")) != SectorFileWarps(s.Read("TRUTH.SCT")))
    return state.SkipWithError("the sector file is not the universe");
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  state.counters["bytes"] = static_cast<double>(s.Read("GAME.SCT").size() + s.Read("GAME.PRT").size());
}
BENCHMARK(BM_UniverseScan)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The three levels, one after another, on a universe the reports know only
// FedSpace of.
void BM_LevelDiagramMapper(benchmark::State& state) {
  const int sectors = static_cast<int>(state.range(0));
  double plots[4] = {}, seconds[4] = {};
  double share = 0, cpu = 0, wall = 0;
  for (auto _ : state) {
    Session s(sectors, {});
    if (!s.ok()) return state.SkipWithError("no practice game");
    for (int level = 1; level <= 3; ++level) {
      const int before = s.plots;
      const double w0 = WallSeconds(), c0 = CpuSeconds();
      s.Keys(std::to_string(level));
      LevelDiagramMapper(s.qv());
      seconds[level] = WallSeconds() - w0;
      wall += seconds[level];
      cpu += CpuSeconds() - c0;
      plots[level] = s.plots - before;
      if (!s.AtComputerPrompt())
        return state.SkipWithError("the game did not come back to its computer prompt");
    }
    if (LevelStatus(s.qv(), "GAME") != "Finished") return state.SkipWithError("the mapper did not finish");
    auto truth = SectorFileWarps(s.Read("TRUTH.SCT"));
    auto found = SectorFileWarps(s.Read("GAME.WRP"));
    size_t all = 0, got = 0;
    for (const auto& [sector, warps] : truth) all += warps.size();
    for (const auto& [sector, warps] : found)
      for (int w : warps) {
        const auto& real = truth[sector];
        if (std::find(real.begin(), real.end(), w) == real.end()) return state.SkipWithError("a false warp");
        ++got;
      }
    share = 100.0 * static_cast<double>(got) / static_cast<double>(all);
  }
  for (int level = 1; level <= 3; ++level) {
    state.counters["plots_level" + std::to_string(level)] = plots[level];
    state.counters["seconds_level" + std::to_string(level)] = seconds[level];
  }
  state.counters["warps_found_percent"] = share;
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_LevelDiagramMapper)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
