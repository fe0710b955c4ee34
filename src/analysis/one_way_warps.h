// One-way warps: every known warp from a sector A to a sector B that has no
// warp back to A, shown in the result panel and written to GAME.one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Qelvar;

// "  12  ->   34" for each such warp, in sector and slot order, at most
// UniverseSize / 5. A warp into an unexplored sector is not judged, nor one
// into a sector whose partial warp list lacks the way back; notJudged, when
// given, receives how many such partial sectors there were.
std::vector<std::string> OneWayEntries(Qelvar& qv, int* notJudged = nullptr);

// The file's text: four entries to a line, each followed by five blanks; the
// last partial line has no line end.
std::string OneWayReport(const std::vector<std::string>& entries);

// The data-menu entry "Find/Save One Way Warps".
void OneWayWarps(Qelvar& qv, std::string_view gameName);
