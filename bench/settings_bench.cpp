// Reading GAME.cfg: a settings file of many lines reads in one pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/qelvar.h"
#include "core/settings.h"
#include "menus/configuration.h"
#include "platform/platform.h"

namespace {

// The four fixed lines and `settings` key=value lines, every key its own.
std::string SettingsText(int settings) {
  std::string text = " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
  for (int i = 0; i < settings; ++i)
    text += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
  return text;
}

void BM_ReadConfigurationText(benchmark::State& state) {
  std::unique_ptr<Platform> platform = MakeTestPlatform();
  auto qv = std::make_unique<Qelvar>(*platform);
  int settings = static_cast<int>(state.range(0));
  std::string text = SettingsText(settings);
  for (auto _ : state) {
    ReadConfigurationText(*qv, text);
    benchmark::DoNotOptimize(qv->cfg.extra.data());
  }
  if (qv->cfg.extra.size() != static_cast<size_t>(settings) ||
      ConfigSetting(*qv, "key" + std::to_string(settings - 1)) != "value " + std::to_string(settings - 1))
    state.SkipWithError("the settings were not all read");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadConfigurationText)->Arg(1000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
