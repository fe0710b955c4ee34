// The main screen is drawn once at start-up and the lettering is interpreted
// from its glyph strings at every call; both must stay well inside a frame.
#include <benchmark/benchmark.h>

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
