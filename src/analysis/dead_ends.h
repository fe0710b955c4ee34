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
// sector: "3-(2)   12".
std::vector<std::string> TunnelEntries(Qelvar& qv);

// The report's text (CR LF lines).
std::string DeadEndsReport(Qelvar& qv, const std::vector<std::string>& entries);

// The data-menu entry "Find/Save Dead Ends": writes GAME.END, or shows
// "No Data Found!" when there is no tunnel.
void DeadEnds(Qelvar& qv, std::string_view gameName);
