// What the built-in automation routines keep from one run to the next.
#pragma once

#include <string>

struct RoutineState {
  // The paired routines' purchase macros: the one for the port they are at
  // and the one for the other port, swapped on every move from the third pass
  // on. Both start empty and keep their last contents when a routine ends.
  std::string BuyMacro;
  std::string SavedBuyMacro;
  // The credit drainer's estimate of what the port still holds.
  float creditEstimate = 0;
  // The macro that lands on the planet of the current sector, chosen once
  // per start of the planet routines.
  std::string LandMacro;
  // The planet trader took a product from the planet on its last pass.
  bool TookProduct = false;
  // The Underground's password as the last visit found it.
  std::string undergroundPassword;
};
