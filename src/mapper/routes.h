// Course plots as the mapper keeps them: reading the route texts the game's
// computer prints, the route files of the levels, and the warps they prove.
//
// A route text is the plotter's output: sectors joined by " > ", a sector not
// yet explored in the game in parentheses. A long one is wrapped: its first
// row ends with " >" and the next row begins with a blank:
//
//   1 > 3 > (812) > 45 > ... > 990 >
//    (11) > 12
//
// A route file holds a "]" before each course plot, then the lines the plot
// produced. Each level begins with its header "Level n" and ends with its
// closing mark "End of level n": a level without its mark was cut short and
// is no finished level (the mark must not begin with "Level", which is how
// the status is read).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Qelvar;

// A level's header and closing mark.
std::string LevelHeader(int level);
std::string LevelEndMark(int level);
// The level a header or closing mark names, 0 for any other line.
int HeaderLevel(std::string_view line);
int EndMarkLevel(std::string_view line);

// The sector of one element of a route ("812", "(812)", blanks around it, a
// word after it): 0 when it holds no sector of 1..universeSize.
int RouteElementSector(std::string_view element, int universeSize);
// The elements of a route text (the text between its ">"s), blanks trimmed.
std::vector<std::string> RouteElements(std::string_view text);

// One route of a route file: its elements as written, and their sectors (0
// where an element holds none).
struct RouteRecord {
  std::vector<std::string> elements;
  std::vector<int> sectors;
};
// Every route of a route file, in file order: rows continued on the next
// line are joined again, error reports ("]*** Error ...") and level headers
// passed over. False (with the reason) when the file cannot be read.
bool ReadRoutes(Qelvar& qv, std::string_view fileName, std::vector<RouteRecord>& routes, std::string* error);

// The origin of level 2: a sector near the end of the longest route of the
// route file (as text, without blanks). "1" when the file holds no route.
std::string FarthestSector(Qelvar& qv, std::string_view routeFile);

// Mode 1: SectorTable is made anew (1..UniverseSize, every record of code-0
// characters: no warp known) and filled with the warps of the file's routes;
// loadedCopy receives DatabaseLoaded as it was, which is then 0 (the table no
// longer holds the sector file). Mode 2: the file's routes are added to the
// table as it stands, the warp file GAME.WRP is written from it and the table
// is released (the placeholder, DatabaseLoaded 0). Every two neighbouring
// sectors of a route are a warp; a warp is kept once, in the order first met,
// at most six per sector. False when the route file cannot be read (nothing
// changes) or the warp file cannot be written (the player is told; the route
// files must then stay).
bool BuildWarpsFromRoutes(Qelvar& qv, std::string_view routeFile, std::string_view gameName, int& loadedCopy,
                          int mode);

// The warps of the warp file GAME.WRP, by sector (1..UniverseSize; index 0
// unused): false (with the reason) when it cannot be read.
bool ReadWarpFile(Qelvar& qv, std::string_view gameName, std::vector<std::vector<int>>& warps,
                  std::string* error);
// Adds warps (from, to) to GAME.WRP and rewrites it whole (scratch file and rename), with `statusLine` as its
// last line in place of any earlier status line (a line that begins with "Level"; merges and loaders skip
// lines that begin with no sector number). A sector keeps its warps in their order, the new ones after them,
// six at most; lines the file holds for no sector of this universe stay as they were. *added receives the
// number of warps added. False when a file cannot be read or written (the player is told; the warp file stays
// as it was).
bool AddWarpsToWarpFile(Qelvar& qv, std::string_view gameName, const std::vector<std::pair<int, int>>& warps,
                        std::string_view statusLine, long* added);

// A warp-table record with no warp known: its first character is code 0.
bool NoWarpKnown(std::string_view record);
