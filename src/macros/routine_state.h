// What the built-in automation routines keep from one run to the next.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

// A sector number typed at a question of the game. Games end such a number
// in different ways: most wait for Enter, some end it as soon as another
// digit would pass the universe size, some once it has as many digits as the
// largest sector. So the number goes out on its own and the game's answer is
// awaited; Enter follows only when the game did not end it by itself.
struct SectorEntryState {
  // The number sent, its Enter not decided yet.
  bool pending = false;
  std::string digits;
  int kind = 0;  // the kind of number it is, as `ended` keys it
  std::chrono::steady_clock::time_point sentAt;
  uint64_t line = 0;  // the terminal's line and how long it was when the digits went
  size_t length = 0;
  bool echoed = false;
  size_t echoEnd = 0;  // where the echo ended on that line
  // How long the game took to echo the last number, in seconds.
  double echoSeconds = 0;
  // What the game did with each kind of number (its digit count, and whether
  // another digit would pass the universe size): true when it ended such a
  // number by itself. Learned once per routine, so only the first number of
  // a kind waits for the game.
  std::map<int, bool> ended;
};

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
  SectorEntryState sectorEntry;
};
