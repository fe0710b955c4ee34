// Dead ends: the tunnels of the known universe, chains that begin at a
// sector with one warp and lead through two-warp sectors to a sector with
// three or more, written to GAME.END.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Qelvar;

// The report entries in ascending sector order: the tunnel's length (the
// dead end and every two-warp sector of it), its dead end's port class and
// sector: "3-(2)   12". Only sectors whose warp lists are complete are
// judged; notJudged, when given, receives how many sectors that may head a
// tunnel could not be (a partial list of one warp, or a chain through a
// partial list of one or two).
std::vector<std::string> TunnelEntries(Qelvar& qv, int* notJudged = nullptr);

// The report's text (CR LF lines); "N not judged" follows the total when N > 0.
std::string DeadEndsReport(Qelvar& qv, const std::vector<std::string>& entries, int notJudged = 0);

// The data-menu entry "Find/Save Dead Ends": writes GAME.END, or shows
// "No Data Found!" when there is no tunnel.
void DeadEnds(Qelvar& qv, std::string_view gameName);
