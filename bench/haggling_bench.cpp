// Haggling against the practice game's port model: 10,000 deals of the kind
// a trading routine makes (full holds mostly, prices as the practice ports
// name them), half sales and half purchases. Each deal is driven by the
// program's own offers, made from the port's offer prompt exactly as the
// macro runner makes them. Reported: the mean gain on the port's first
// figure (a refused deal gains nothing), the refusals, the accepted offers
// worse for the player than the port's figure of the moment, and the offers
// per deal.
#include <benchmark/benchmark.h>

#include "support/haggle_deals.h"

namespace {

constexpr int kDeals = 10000;

using namespace haggle_deals;

void Report(benchmark::State& state, const Figures& f) {
  auto mean = [](double sum, int n) { return n ? sum / n : 0; };
  state.counters["sell_gain_pct"] = MeanGain(f.sell);
  state.counters["buy_gain_pct"] = MeanGain(f.buy);
  state.counters["sell_refused_pct"] = RefusedPercent(f.sell);
  state.counters["buy_refused_pct"] = RefusedPercent(f.buy);
  state.counters["worse_than_figure"] = f.sell.worse + f.buy.worse;
  state.counters["offers_per_deal"] = mean(f.sell.offers + f.buy.offers, f.sell.deals + f.buy.deals);
  state.counters["best_gain_pct"] = BestExpectedGain();
}

void BM_HagglingAgainstThePracticePorts(benchmark::State& state) {
  Figures f;
  for (auto _ : state) f = RunDeals(kDeals, 1);
  // Checked once, outside the timing: every deal ended, and every deal was counted.
  if (f.runaway || f.sell.deals + f.buy.deals != kDeals) {
    state.SkipWithError("a deal never ended");
    return;
  }
  Report(state, f);
}
BENCHMARK(BM_HagglingAgainstThePracticePorts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
