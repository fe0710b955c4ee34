#include "macros/haggling.h"

#include <algorithm>
#include <cmath>

#include "core/qelvar.h"
#include "core/text.h"

namespace {

// No port names a price near this; it keeps the single-precision arithmetic
// and its conversion back to a whole number well inside their ranges.
constexpr int64_t kLargestFigure = 1'000'000'000'000;

int64_t Clamped(int64_t n) { return std::clamp(n, -kLargestFigure, kLargestFigure); }

// A whole number read from a text such as %17 (" 1302"); 0 when there is none.
int64_t WholeNumber(std::string_view text) { return Clamped(ReadWholeNumber(text).value_or(0)); }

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
  return WholeNumber(digits);
}

std::string OfferText(int64_t offer) {
  return offer >= 0 ? " " + std::to_string(offer) : std::to_string(offer);
}

bool ComputeOffer(Qelvar& qv, std::string_view sign, float percentage, std::string_view line) {
  std::optional<int64_t> figure = OfferFigure(line);
  if (!figure) return false;
  const float n = static_cast<float>(*figure);
  const float change = n * percentage;
  const float offer = sign == "+" ? n + change : n - change;
  // nearbyint rounds in the current mode, which is to nearest with halves
  // going to the even neighbour.
  qv.term.PromptTable[17] = OfferText(static_cast<int64_t>(std::nearbyint(static_cast<double>(offer))));
  return true;
}

std::string CounterOffer(Qelvar& qv) {
  const float n = static_cast<float>(WholeNumber(qv.term.PromptTable[17]));
  const float change = n * kCounterStep;
  const float offer = qv.macro.HaggleSign == "-" ? n + change : n - change;
  qv.term.PromptTable[17] = OfferText(static_cast<int64_t>(std::trunc(static_cast<double>(offer))));
  return qv.term.PromptTable[17];
}
