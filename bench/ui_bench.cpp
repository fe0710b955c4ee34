// The main screen is drawn once at start-up and the lettering is interpreted
// from its glyph strings at every call; both must stay well inside a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/startup.h"
#include "core/qelvar.h"
#include "ui/panel.h"
#include "ui/vector_font.h"

static void BM_DrawControlPanel(benchmark::State& state) {
  auto platform = MakeTestPlatform();
  Qelvar qv(*platform);
  platform->clock.Seed(1);
  Image emblem;
  for (auto _ : state) benchmark::DoNotOptimize(DrawControlPanel(qv, emblem));
}
BENCHMARK(BM_DrawControlPanel)->Unit(benchmark::kMicrosecond);

static void BM_NarrowCaptions(benchmark::State& state) {
  auto platform = MakeTestPlatform();
  Qelvar qv(*platform);
  for (auto _ : state) {
    DrawNarrowText(qv, 10, 100, "LEVEL DIAGRAM MAPPER 0123456789", 15);
    DrawWideText(qv, 10, 200, "QELVAR@ DATA MENU", 14);
  }
}
BENCHMARK(BM_NarrowCaptions)->Unit(benchmark::kMicrosecond);

// Start-up on the real clock with a key already typed (as a key script's
// first key is): the opening curtain's pauses must sleep, not spin because
// a key is waiting. Reports the CPU time of one start-up.
static void BM_StartUpWithAQueuedKey(benchmark::State& state) {
  const std::filesystem::path old = std::filesystem::current_path();
  char pattern[] = "/tmp/qvbenchXXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  std::filesystem::current_path(dir);
  std::ofstream("ALPHA.cfg", std::ios::binary)
      << " 0  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
  bool started = true;
  for (auto _ : state) {
    auto platform = MakeTestPlatform();
    platform->clock.fast = false;
    platform->exit = [](int) {};
    platform->options.gameName = "ALPHA";
    TestKeys(*platform).Push("M");
    Qelvar qv(*platform);
    started = StartUp(qv) && started;
  }
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  if (!started) state.SkipWithError("start-up did not reach the main loop");
}
BENCHMARK(BM_StartUpWithAQueuedKey)->Unit(benchmark::kMillisecond)->Iterations(5);
