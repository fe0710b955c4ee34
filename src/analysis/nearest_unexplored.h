// Nearest unexplored sectors: up to twenty sectors not yet explored within
// four warps of a sector, nearest first.
#pragma once

#include <string>
#include <vector>

struct Qelvar;

// The results as the panel shows them, "*  12 (1)", nearest first, within
// one distance in the order their sectors were reached. The search keeps at
// most 900 sectors in hand.
std::vector<std::string> UnexploredResults(Qelvar& qv, int start, bool avoid = true);

// The data-menu entry "Nearest Unexplored Sectors".
void NearestUnexplored(Qelvar& qv);
