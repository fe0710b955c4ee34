// How a practice port haggles: the figure it names, the figure it would
// settle for at worst, and how many more offers it hears before it loses
// patience. Header-only, so that the benchmarks run deals against the same
// port as the game.
//
// Real ports keep their limit to themselves: a counter-offer moves the
// port's figure only a little towards the player's (a real port answered an
// offer 135 credits above its 2,765 with 2,767, then took 2,840), so the
// player learns no more than yes or no from each offer.
#pragma once

#include <algorithm>

namespace practice {

struct PortDeal {
  bool selling = false;  // the player sells, the port buys
  long price = 0;        // the port's figure now
  long limit = 0;        // the most it pays / the least it takes
  int patience = 0;      // offers it still answers with a counter
};

enum class Verdict { Accepted, Counter, Refused };

// The port's margin in hundredths of a percent: it settles for 1 to 8 %
// better than its first figure for the player, every value alike.
constexpr int kLeastMargin = 100;
constexpr int kMostMargin = 800;
// It answers 3 to 6 refused offers with a counter before it has had enough.
constexpr int kLeastPatience = 3;
constexpr int kMostPatience = 6;

// A deal at `price`. `between(lo, hi)` draws a whole number from lo to hi.
template <class Between>
PortDeal OpenDeal(long price, bool selling, Between between) {
  PortDeal deal;
  deal.selling = selling;
  deal.price = price;
  const long margin = between(kLeastMargin, kMostMargin);
  deal.limit = selling ? price * (10000 + margin) / 10000 : (price * (10000 - margin) + 9999) / 10000;
  deal.patience = between(kLeastPatience, kMostPatience);
  return deal;
}

// The port hears an offer: takes it, names a new figure a little nearer the
// offer (deal.price), or has had enough.
inline Verdict HearOffer(PortDeal& deal, long offer) {
  if (deal.selling ? offer <= deal.limit : offer >= deal.limit) return Verdict::Accepted;
  if (deal.patience <= 0) return Verdict::Refused;
  // 1.5 % of the way to the offer, at least a credit and at most a tenth of a
  // percent of the figure, never past the limit.
  const long gap = deal.selling ? offer - deal.price : deal.price - offer;
  const long step = std::max(1L, std::min(gap * 3 / 200, deal.price / 1000));
  deal.price =
      deal.selling ? std::min(deal.limit, deal.price + step) : std::max(deal.limit, deal.price - step);
  --deal.patience;
  return Verdict::Counter;
}

}  // namespace practice
