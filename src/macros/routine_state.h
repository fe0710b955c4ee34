// What the built-in automation routines keep from one run to the next.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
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
  // number by itself. Learned once for the game being played (its name and
  // universe size, kept beside), so only the first number of a kind waits.
  std::map<int, bool> ended;
  std::string game;
  int universeSize = 0;
};

// A trading routine's run as the game told it: passes made, and the credits
// and turns left the port screens showed first and last. The limits are the
// player's settings (0: none), read when the run begins.
struct RunAccount {
  bool open = false;
  bool told = false;  // the end of the run was said on the message bar
  std::string routine;
  int passes = 0;
  std::optional<int64_t> firstCredits, lastCredits;
  std::optional<int64_t> firstTurns, lastTurns;  // turns left before the first docking, after the last
  int64_t passLimit = 0;
  std::optional<int64_t> turnsLimit;  // stop when the turns left fall to this
  int64_t creditsLimit = 0;
};

struct RoutineState {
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
  RunAccount run;
};
