// Haggling: the port names a price in square brackets and asks for an offer
// with a prompt ending in " ? " ("Your offer [2,765] ? "). A haggle offers a
// few steps better than the port's first figure, a little less each time
// the port asks again, and then takes the port's figure of the moment. An
// offer is never worse for the player than the port's figure of the moment,
// and a haggle ends after at most ten offers: a port that still asks then is
// given up on.
//
// The steps are set for ports like the practice game's, which settle for 1
// to 8 % better than their first figure and keep their limit to themselves;
// the haggling benchmark measures them against the best such ports allow.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Qelvar;

// The offers before the port's own figure, each above it by this share of
// its first figure when selling (below it when buying).
constexpr std::array<double, 4> kOfferSteps = {0.065, 0.045, 0.03, 0.01};
// The most offers a haggle makes in one deal.
constexpr int kMostOffers = 10;

// The port's figure on an offer line: the text after the first "[" (the line
// from its start when there is none) up to the first "]", every thousands
// separator removed, read as a whole number (0 when it holds no digits).
// Nothing when the line has no "]" there to close the figure.
std::optional<int64_t> OfferFigure(std::string_view line);
// An offer as %17 holds it: a leading blank for 0 and above (" 1302").
std::string OfferText(int64_t offer);

// Opens a haggle over the figure on `line`: HaggleSign = sign ("+" the
// player sells, anything else buys) and the first offer into %17. False (and
// nothing changed) when the line holds no figure.
bool FirstOffer(Qelvar& qv, std::string_view sign, std::string_view line);
// The port asked again, naming its figure now on `line` (the last figure
// when it names none): the next offer into %17. False, %17 untouched, once
// the haggle has made its most offers: it gives up.
bool NextOffer(Qelvar& qv, std::string_view line);
