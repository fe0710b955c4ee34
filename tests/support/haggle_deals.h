// Deals of the program's haggling against the practice game's port model,
// as the haggling benchmark and test run them: deals of the kind a trading
// routine makes (full holds mostly, prices as the practice ports name
// them), half sales and half purchases, each driven by the program's own
// offers made from the port's offer prompt as the macro runner makes them;
// and the best gain any haggler can expect from such ports.
//
// Header-only; the includer needs the tools folder among its include paths.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "core/text.h"
#include "macros/haggling.h"
#include "platform/platform.h"
#include "practice/port_haggle.h"

namespace haggle_deals {

// A port that still asks after this many offers is a fault of the haggler.
constexpr int kLongestDeal = 50;

inline std::string Commas(long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

inline std::string OfferPrompt(long figure) { return "Your offer [" + Commas(figure) + "] ? "; }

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
inline void RunDeal(Qelvar& qv, practice::PortDeal port, Side& side, bool& runaway) {
  const long first = port.price;
  FirstOffer(qv, port.selling ? "+" : "-", OfferPrompt(port.price));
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
    if (offers >= kLongestDeal || !NextOffer(qv, OfferPrompt(port.price))) {
      runaway = true;
      return;
    }
  }
}

inline Figures RunDeals(int deals, uint32_t seed) {
  auto platform = MakeTestPlatform();
  Qelvar qv(*platform);
  std::mt19937 rng(seed);
  auto between = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Figures f;
  for (int i = 0; i < deals; ++i) {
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

// The most any haggler can expect from these ports, in percent of the first
// figure: one that knows how a port draws its margin and patience but not
// what it drew, and chooses every offer to make the most of what the port's
// refusals so far have told it. By the offers it has made (all refused and
// countered) and the least margin it has seen refused, the best next offer
// is found over every margin the port may have, in steps of a hundredth of a
// percent. (The ports' counters move their figure by a tenth of a percent at
// most; they are left out, which leaves this figure slightly low.)
inline double BestExpectedGain() {
  const int lo = practice::kLeastMargin, hi = practice::kMostMargin;
  const int most = practice::kMostPatience;
  // The chance that the port answers the (k+1)-th refused offer with a
  // counter, when it answered the first k so.
  std::vector<double> countered(static_cast<size_t>(most) + 1);
  for (int k = 0; k <= most; ++k) {
    int heard = 0, more = 0;
    for (int p = practice::kLeastPatience; p <= most; ++p) {
      heard += p >= k;
      more += p >= k + 1;
    }
    countered[static_cast<size_t>(k)] = heard ? double(more) / heard : 0;
  }
  // best[k][u]: the expected gain with k offers refused so far and a margin
  // known to be below u.
  std::vector<std::vector<double>> best(static_cast<size_t>(most) + 2, std::vector<double>(hi + 2, lo));
  for (int k = most; k >= 0; --k) {
    for (int u = lo + 1; u <= hi + 1; ++u) {
      const double n = u - lo;
      double value = lo;  // the least margin is always taken
      for (int x = lo + 1; x < u; ++x) {
        const double taken = (u - x) / n;
        const double onward = k + 1 <= most ? best[static_cast<size_t>(k) + 1][static_cast<size_t>(x)] : 0;
        value = std::max(value, taken * x + (1 - taken) * countered[static_cast<size_t>(k)] * onward);
      }
      best[static_cast<size_t>(k)][static_cast<size_t>(u)] = value;
    }
  }
  return best[0][static_cast<size_t>(hi) + 1] / 100;
}

// The mean gain of one side in percent of the first figure, and its
// refusals in percent of its deals.
inline double MeanGain(const Side& s) { return s.deals ? s.gain / s.deals : 0; }
inline double RefusedPercent(const Side& s) { return s.deals ? 100.0 * s.refused / s.deals : 0; }

}  // namespace haggle_deals
