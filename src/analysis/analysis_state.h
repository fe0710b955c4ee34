// State of the navigation and trade analyses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

// The warps of SectorTable as numbers, for the searches that walk the whole
// universe many times over (the path finder, the transwarp route). It is
// rebuilt whenever the table has changed (its TableVersion) or the universe
// size differs from what it was built from, so a search never sees warps the
// table no longer holds.
struct WarpIndex {
  uint64_t tableVersion = 0;  // of the SectorTable it was built from
  size_t tableSize = 0;
  bool built = false;
  int universeSize = -1;
  int last = 0;  // the highest sector it covers
  // Per sector: up to six warps in slot order, each inside the universe.
  std::vector<std::array<int16_t, 6>> warps;
  std::vector<uint8_t> warpCount;
  std::vector<uint8_t> unexplored;  // the first slot reads "   0"
  // The same warps the other way round: who warps to a sector, for the
  // distances to one end sector.
  std::vector<int> reverseStart;  // last + 2 offsets into reverse
  std::vector<int16_t> reverse;
  // Search scratch: a mark per sector (equal to stamp = visited in this
  // search), the sector each was reached from, the frontier's levels.
  std::vector<uint32_t> mark;
  uint32_t stamp = 0;
  std::vector<int16_t> parent;
  std::vector<int16_t> frontier;
  // The search from both ends: marks and distances from the start (forward)
  // and to the end (backward), each side's sectors level by level, and the
  // sectors on shortest routes (their distance from the start in onRoute).
  std::vector<uint32_t> markForward, markBackward, markRoute, markPlaced;
  std::vector<int16_t> fromStart, toEnd, onRoute;
  std::vector<int16_t> forwardQueue, backwardQueue, routeQueue;
  // 1 for the avoided sectors a search may not pass through (the ends of its
  // route excepted), all 0 when none is avoided.
  std::vector<uint8_t> blocked;
  bool anyBlocked = false;
};

struct AnalysisState {
  WarpIndex warpIndex;
  // The sector map: 0 draws the next map in the left half, 1 in the right; it
  // keeps its value from one use of the map to the next.
  int mapSide = 0;
  // The map's warp tree, rows and columns 0..7 of sectors (0 for none): row k
  // column 1 is the middle sector's k-th warp, columns 2 and on that
  // neighbour's warps except the one back to the middle.
  std::array<std::array<int, 8>, 8> warpTree{};
  // The map's legend area, saved once the screen is built.
  Image mapLegend;
};
