// Bubbles: the parts of the known universe that can be entered from the rest
// of it only through one gate sector and left only through it. A warp
// either way between such a part and another sector than its gate (a
// one-way warp too) joins them, so a bubble is a part of the universe that
// taking away its gate cuts off from the rest, the rest being the side that
// holds sector 1 (or, in a part of the universe not joined to sector 1, its
// lowest sector; where that sector is the gate, its largest side). A dead-end
// tunnel is a bubble of one path; a bubble with
// branches is one bubble. Only the outermost bubble of at most the largest
// size asked is listed: those inside it are part of it.
//
// The search is linear in the sectors and warps: one depth-first walk over
// the warps taken both ways finds every gate (the cut sectors of the walk)
// and the size of the part behind it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Qelvar;

struct Bubble {
  int gate = 0;
  std::vector<int> sectors;  // ascending, the gate not among them
  // The sector farthest from the gate by warps taken as the game takes them
  // (from the gate, inside the bubble), the lowest of equally far ones, and
  // its distance; 0 and 0 when no warp leads in.
  int deepest = 0;
  int depth = 0;
  // Some sector of the bubble has a partial warp list, or none known: a
  // warp nobody has seen may lead out of it.
  bool possible = false;
  // No warp leads from it back to its gate: a ship that enters it cannot
  // leave by warps (the one-way trap 950 > 951, 951 <> 952).
  bool noExit = false;
};

// The bubbles of 2 to maxSize sectors of a universe given as each sector's
// warps (index 0 unused; warps outside 1..size ignored), largest first, then
// by gate (and first sector). complete[s] is nonzero where sector s's warp list is known to be
// complete.
std::vector<Bubble> FindBubbles(const std::vector<std::vector<int>>& warps,
                                const std::vector<uint8_t>& complete, int maxSize);

// The bubbles of the game's database (SectorTable and its complete lists).
std::vector<Bubble> DatabaseBubbles(Qelvar& qv, int maxSize);

// The report GAME.BUB: a header with the date, the total and the possible
// ones, then one line per bubble (its gate, size, deepest sector and its
// distance, "possible" where it rests on partial lists and "no exit" where
// no warp leads out, the ports inside with their classes, going on over
// further lines when they do not fit).
std::string BubblesReport(Qelvar& qv, const std::vector<Bubble>& bubbles, int maxSize);

// The data-menu entry "Find/Save Bubbles": asks for the largest bubble to
// list (Enter for 25), writes GAME.BUB and says how many it found; when it
// finds none, a GAME.BUB of an earlier search goes, so the library shows no
// stale report.
void Bubbles(Qelvar& qv, std::string_view gameName);
