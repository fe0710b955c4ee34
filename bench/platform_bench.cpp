// What the platform's idle wait costs, and how often the window shows a page
// that changes all the time. The window cases need a display (run the bench
// under xvfb-run); without one they say so and are skipped.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>

#include "platform/platform.h"

namespace {

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

std::unique_ptr<Platform> OpenFor(bool window, std::string* error) {
  if (!window) return MakeTestPlatform();
  if (!std::getenv("DISPLAY")) {
    *error = "no display: run under xvfb-run";
    return nullptr;
  }
  auto platform = std::make_unique<Platform>();
  PlatformOptions options;
  if (!OpenPlatform(*platform, options, error)) return nullptr;
  return platform;
}

// The main loop with nothing to do, as the program spends most of its life:
// read the keyboard, look at the line, idle. Reports the share of one core used.
void BM_IdleCpuShare(benchmark::State& state) {
  std::string error;
  auto platform = OpenFor(state.range(1) != 0, &error);
  if (!platform) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto length = std::chrono::seconds(state.range(0));
  for (auto _ : state) {
    // Let the window settle (its first frames) before measuring.
    for (int i = 0; i < 50; ++i) platform->Idle();
    uint64_t frames0 = platform->FramesShown();
    double cpu0 = CpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    long passes = 0;
    while (std::chrono::steady_clock::now() - t0 < length) {
      benchmark::DoNotOptimize(platform->keyboard->Read());
      benchmark::DoNotOptimize(platform->line.BytesWaiting());
      platform->Idle();
      ++passes;
    }
    double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / real;
    state.counters["passes_per_s"] = passes / real;
    state.counters["frames"] = double(platform->FramesShown() - frames0);
  }
}
BENCHMARK(BM_IdleCpuShare)
    ->ArgsProduct({{10}, {0, 1}})
    ->ArgNames({"seconds", "window"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A page that changes on every pass is still shown at most 60 times a second.
void BM_WindowFramesPerSecond(benchmark::State& state) {
  std::string error;
  auto platform = OpenFor(true, &error);
  if (!platform) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    uint64_t frames0 = platform->FramesShown();
    double cpu0 = CpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    int colour = 0;
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2)) {
      platform->display.FillBox(0, 0, 639, 349, ++colour & 15);
      platform->Idle(5);
    }
    double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["frames_per_s"] = double(platform->FramesShown() - frames0) / real;
    state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / real;
  }
}
BENCHMARK(BM_WindowFramesPerSecond)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
