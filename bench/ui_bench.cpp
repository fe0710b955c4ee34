// The main screen is drawn once at start-up and the lettering is interpreted
// from its glyph strings at every call; both must stay well inside a frame.
#include <benchmark/benchmark.h>

#include <fstream>

#include "app/startup.h"
#include "bench_support.h"
#include "core/qelvar.h"
#include "ui/panel.h"
#include "ui/vector_font.h"

static void BM_DrawControlPanel(benchmark::State& state) {
  auto platform = MakeTestPlatform();
  Qelvar qv(*platform);
  platform->clock.Seed(1);
  qv.screen.iconSheetFile = FindIconSheet(qv);
  Image emblem;
  bool drawn = true;
  for (auto _ : state) drawn = DrawControlPanel(qv, emblem) && drawn;
  // Checked once, outside the timing: the icon sheet was read, the emblem
  // saved, and the message bar stands in its colour under the panel.
  if (!drawn) return state.SkipWithError("the panel was drawn without its pictures");
  if (emblem.size() < 2) return state.SkipWithError("the emblem was not saved");
  if (platform->display.GetPixel(320, 340) != 9) state.SkipWithError("the message bar is not there");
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
  ScratchDir dir("qvbench");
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
  if (!started) state.SkipWithError("start-up did not reach the main loop");
}
BENCHMARK(BM_StartUpWithAQueuedKey)->Unit(benchmark::kMillisecond)->Iterations(5);
