#include "macros/haggling.h"

#include <algorithm>
#include <cmath>

#include "core/qelvar.h"
#include "core/text.h"

namespace {

// No port names a price near this; it keeps the arithmetic and its
// conversion back to a whole number well inside their ranges.
constexpr int64_t kLargestFigure = 1'000'000'000'000;

int64_t Clamped(int64_t n) { return std::clamp(n, -kLargestFigure, kLargestFigure); }

bool Selling(const Qelvar& qv) { return qv.macro.HaggleSign == "+"; }

// The offer of a step: above the first figure when selling (cut down to a
// whole credit), below it when buying (rounded up), so that no step asks
// more than its share.
int64_t StepOffer(int64_t first, size_t step, bool selling) {
  const double change = static_cast<double>(first) * kOfferSteps[step];
  const double offer = selling ? std::floor(static_cast<double>(first) + change)
                               : std::ceil(static_cast<double>(first) - change);
  return Clamped(static_cast<int64_t>(offer));
}

// Better for the player than the other: more when selling, less when buying.
bool Better(int64_t a, int64_t b, bool selling) { return selling ? a > b : a < b; }

void Offer(Qelvar& qv, int64_t offer) {
  HaggleState& h = qv.macro.haggle;
  h.last = offer;
  ++h.offers;
  qv.term.PromptTable[17] = OfferText(offer);
}

}  // namespace

std::optional<int64_t> OfferFigure(std::string_view line) {
  size_t open = line.find('[');
  std::string_view figure = open == std::string_view::npos ? line : line.substr(open + 1);
  size_t close = figure.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  figure = figure.substr(0, close);
  std::string digits;
  for (char c : figure)
    if (c != ',') digits += c;
  return Clamped(ReadWholeNumber(digits).value_or(0));
}

std::string OfferText(int64_t offer) {
  return offer >= 0 ? " " + std::to_string(offer) : std::to_string(offer);
}

bool FirstOffer(Qelvar& qv, std::string_view sign, std::string_view line) {
  std::optional<int64_t> figure = OfferFigure(line);
  if (!figure) return false;
  MacroState& m = qv.macro;
  m.HaggleSign = std::string(sign);
  m.haggle = HaggleState{};
  m.haggle.first = m.haggle.figure = *figure;
  const bool selling = Selling(qv);
  int64_t offer = StepOffer(*figure, 0, selling);
  if (!Better(offer, *figure, selling)) offer = *figure;
  m.haggle.step = 1;
  Offer(qv, offer);
  return true;
}

bool NextOffer(Qelvar& qv, std::string_view line) {
  HaggleState& h = qv.macro.haggle;
  if (h.offers >= kMostOffers) {
    h.gaveUp = true;
    return false;
  }
  if (std::optional<int64_t> figure = OfferFigure(line)) h.figure = *figure;
  const bool selling = Selling(qv);
  // The next step that still asks less than the last offer and more than
  // the port's figure now; past the steps, the port's figure.
  int64_t offer = h.figure;
  for (; h.step < kOfferSteps.size(); ++h.step) {
    const int64_t candidate = StepOffer(h.first, h.step, selling);
    if (!Better(candidate, h.figure, selling)) {
      h.step = kOfferSteps.size();
      break;
    }
    if (Better(h.last, candidate, selling)) {
      offer = candidate;
      ++h.step;
      break;
    }
  }
  Offer(qv, offer);
  return true;
}
