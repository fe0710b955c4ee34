// Haggling against the practice game's port model: 10,000 deals of the kind
// a trading routine makes (full holds mostly, prices as the practice ports
// name them), half sales and half purchases. Each deal is driven by the
// program's own offers, made from the port's offer prompt exactly as the
// macro runner makes them. Reported: the mean gain on the port's first
// figure (a refused deal gains nothing), the refusals, the accepted offers
// worse for the player than the port's figure of the moment, and the offers
// per deal.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "core/qelvar.h"
#include "core/text.h"
#include "macros/haggling.h"
#include "platform/platform.h"
#include "practice/port_haggle.h"

namespace {

constexpr int kDeals = 10000;
// A port that still asks after this many offers is a fault of the haggler.
constexpr int kMostOffers = 50;

std::string Commas(long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string OfferPrompt(long figure) { return "Your offer [" + Commas(figure) + "] ? "; }

struct Side {
  int deals = 0, refused = 0, worse = 0, offers = 0;
  double gain = 0;  // summed over the deals, in percent of the first figure
};

struct Figures {
  Side sell, buy;
  bool runaway = false;  // a deal that never ended
};

// One deal: the port's figure P, the program's first offer, the port's
// answers, the program's counter-offers, until the port takes one or refuses.
void RunDeal(Qelvar& qv, practice::PortDeal port, Side& side, bool& runaway) {
  const long first = port.price;
  const std::string sign = port.selling ? "+" : "-";
  qv.macro.HaggleSign = sign;
  ComputeOffer(qv, sign, port.selling ? kSellPercentage : kBuyPercentage, OfferPrompt(port.price));
  ++side.deals;
  for (int offers = 1;; ++offers) {
    const long offer = static_cast<long>(ReadWholeNumber(qv.term.PromptTable[17]).value_or(0));
    ++side.offers;
    const long figure = port.price;
    switch (practice::HearOffer(port, offer)) {
      case practice::Verdict::Accepted:
        if (port.selling ? offer < figure : offer > figure) ++side.worse;
        side.gain += 100.0 * static_cast<double>(port.selling ? offer - first : first - offer) / first;
        return;
      case practice::Verdict::Refused:
        ++side.refused;
        return;
      case practice::Verdict::Counter:
        break;
    }
    if (offers >= kMostOffers) {
      runaway = true;
      return;
    }
    CounterOffer(qv);
  }
}

Figures RunDeals(uint32_t seed) {
  auto platform = MakeTestPlatform();
  Qelvar qv(*platform);
  std::mt19937 rng(seed);
  auto between = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Figures f;
  for (int i = 0; i < kDeals; ++i) {
    // Full holds mostly; the practice ports' unit prices: a base of 15 to 58
    // credits by product, 0.9 to 1.5 of it when the port buys, 0.6 to 1.2
    // when it sells.
    const bool selling = i % 2 == 0;
    const int quantity = between(1, 10) <= 7 ? 75 : between(1, 74);
    static const int kBase[3] = {18, 32, 55};
    const double base = kBase[between(0, 2)] + between(-3, 3);
    const double share = between(0, 100) / 100.0;
    const double unit = base * (selling ? 0.9 + 0.6 * share : 1.2 - 0.6 * share);
    const long price = std::max(1L, std::lround(quantity * unit));
    RunDeal(qv, practice::OpenDeal(price, selling, between), selling ? f.sell : f.buy, f.runaway);
  }
  return f;
}

void Report(benchmark::State& state, const Figures& f) {
  auto mean = [](double sum, int n) { return n ? sum / n : 0; };
  state.counters["sell_gain_pct"] = mean(f.sell.gain, f.sell.deals);
  state.counters["buy_gain_pct"] = mean(f.buy.gain, f.buy.deals);
  state.counters["sell_refused_pct"] = mean(100.0 * f.sell.refused, f.sell.deals);
  state.counters["buy_refused_pct"] = mean(100.0 * f.buy.refused, f.buy.deals);
  state.counters["worse_than_figure"] = f.sell.worse + f.buy.worse;
  state.counters["offers_per_deal"] = mean(f.sell.offers + f.buy.offers, f.sell.deals + f.buy.deals);
}

void BM_HagglingAgainstThePracticePorts(benchmark::State& state) {
  Figures f;
  for (auto _ : state) f = RunDeals(1);
  // Checked once, outside the timing: every deal ended, and every deal was counted.
  if (f.runaway || f.sell.deals + f.buy.deals != kDeals) {
    state.SkipWithError("a deal never ended");
    return;
  }
  Report(state, f);
}
BENCHMARK(BM_HagglingAgainstThePracticePorts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
