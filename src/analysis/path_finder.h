// The path finder: the shortest chain of known warps between two sectors,
// and the transwarp route that may begin with one jump to a sector where the
// player has deployed fighters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Qelvar;

// Breadth-first search over the warps of SectorTable.
// path in: the start sector (a 4-character sector text); target: the end
// sector; count in: the level limit L (routes of at most L - 1 warps).
// Out, on success: path = the route as "12> 5> 77", count = its warps.
// The start unexplored: path "    You have not explored " + start, count 0.
// No route over the known warps (the start equal to the end too): path
// empty, count 0. The level limit reached first: path empty, count L.
// Ties go to the route found first: the frontier is expanded in the order
// its sectors were reached, each sector's warps in slot order 1 to 6.
// No route passes through an avoided sector (the start and the end may be
// avoided ones); with `avoid` false the avoided sectors count as any other.
void FindPath(Qelvar& qv, std::string& path, std::string_view target, int& count, bool avoid = true);

// A route as the path finder shows it: two lines of the result panel and the
// number of warps.
struct RouteResult {
  std::string first, second;
  int count = 0;
};

// The standard route: FindPath with the limit 100, wrapped to 65 characters,
// "No path found to sector " + end when there is none.
RouteResult StandardRoute(Qelvar& qv, int start, int end, bool avoid = true);

// Splits a route longer than `width` characters (65 for the route's first
// line) after its last "> " before column `width`; the rest goes to the
// front of the second line.
void WrapRoute(const std::string& route, std::string& first, std::string& second, int width = 65);

// The route panel's pages of up to three rows (22, 23, 24): the first line,
// then the rest wrapped at "> " into the 53 columns left of the warp count
// and a third row of 65. A route too long for one page goes on over as many
// pages as it needs; the third row of a page followed by another keeps to
// 59 columns, clear of "<MORE>". Nothing of the route is left out.
std::vector<std::vector<std::string>> RoutePages(const RouteResult& result);

// The deployed-fighter sectors of GAME.DAT, in file order, at most
// UniverseSize / 5 of them; entries outside the universe are left out. Empty
// when the file or its fighter section is missing.
std::vector<int> ReadDeployedFighters(Qelvar& qv, std::string_view gameName);

// The best transwarp route given the standard one (bestRoute / bestCount in,
// the standard route's display text and count): a jump from start to a
// fighter sector, counted as one warp, then the shortest path from there. A
// fighter sector that gives a shorter route than the best so far replaces
// it; ties keep the earlier route. A fighter sector without a route to the
// end (unexplored, unreachable) is passed over.
// An avoided fighter sector is no place to jump to (unless it is the end:
// see the path finder's entry).
void BestTranswarpRoute(Qelvar& qv, int start, int end, const std::vector<int>& fighters,
                        std::string& bestRoute, int& bestCount, bool avoid = true);

// The data-menu entry "Display Path Between Sectors": asks for the kind of
// route and the two sectors on the message bar, shows the result panel.
void PathFinder(Qelvar& qv, std::string_view gameName);
