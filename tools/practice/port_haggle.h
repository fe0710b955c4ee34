// How a practice port haggles: the figure it names, the figure it would
// settle for at worst, and how many more offers it hears before it loses
// patience. Header-only, so that the benchmarks can run deals against the
// same port as the game.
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

// A deal at `price`: the port would settle for 1 to 8 % less than its first
// figure (more, when it buys) and hears 3 to 6 more offers. `between(lo, hi)`
// draws a whole number from lo to hi.
template <class Between>
PortDeal OpenDeal(long price, bool selling, Between between) {
  PortDeal deal;
  deal.selling = selling;
  deal.price = price;
  const long margin = between(1, 8);
  deal.limit = selling ? price * (100 + margin) / 100 : price * (100 - margin) / 100;
  deal.patience = between(3, 6);
  return deal;
}

// The port hears an offer: takes it, names a new figure part of the way
// towards it (deal.price), or has had enough.
inline Verdict HearOffer(PortDeal& deal, long offer) {
  if (deal.selling ? offer <= deal.limit : offer >= deal.limit) return Verdict::Accepted;
  if (deal.patience <= 0) return Verdict::Refused;
  // The port moves half of the way towards the figure it would settle for.
  deal.price = deal.selling ? deal.price + std::max(1L, (deal.limit - deal.price) / 2)
                            : deal.price - std::max(1L, (deal.price - deal.limit) / 2);
  if (deal.selling ? deal.price > deal.limit : deal.price < deal.limit) deal.price = deal.limit;
  --deal.patience;
  return Verdict::Counter;
}

}  // namespace practice
