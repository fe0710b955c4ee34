// The game's colours and line ends, and the clock texts its screens show.
#pragma once

#include <string>

namespace practice {

// Every line the game sends ends with CR, a colour reset and LF.
inline const std::string kEol = "\r\x1b[0m\n";

// "12:51:11 PM" of the wall clock.
std::string ClockTime();
// "Sun Aug 03, 2038": today, in the game's year (ours plus twelve).
std::string GameDate();
// "08/03/38": the same as the short stardate.
std::string ShortDate();

}  // namespace practice
