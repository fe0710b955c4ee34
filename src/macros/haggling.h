// Haggling: the port names a price in square brackets and asks for an offer
// with a prompt ending in " ? " ("Your offer [2,765] ? "). The first offer is a
// fixed percentage better than the port's figure; every later question of the
// same step gets a counter-offer 1.2 % of the last offer nearer the figure.
// The arithmetic is single precision, as the players' offers have always been
// computed, on whole numbers wide enough for any price the game names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Qelvar;

// Percentages of the first offer when selling ("+") and buying ("-").
constexpr float kSellPercentage = 0.055f;
constexpr float kBuyPercentage = 0.045f;
constexpr float kCounterStep = 0.012f;

// The port's figure on an offer line: the text after the first "[" (the line
// from its start when there is none) up to the first "]", every thousands
// separator removed, read as a whole number (0 when it holds no digits).
// Nothing when the line has no "]" there to close the figure.
std::optional<int64_t> OfferFigure(std::string_view line);
// An offer as %17 holds it: a leading blank for 0 and above (" 1302").
std::string OfferText(int64_t offer);

// The first offer: figure + figure x percentage when sign is "+", otherwise
// figure - figure x percentage, rounded half to even, into %17. False (and %17
// untouched) when the line holds no figure.
bool ComputeOffer(Qelvar& qv, std::string_view sign, float percentage, std::string_view line);
// The next offer from %17: 1.2 % up when buying (HaggleSign "-"), otherwise
// down, cut towards zero. Stores it in %17 and returns it.
std::string CounterOffer(Qelvar& qv);
