// The sector map: a sector with its warps around it and theirs one step
// further out, each sector a small box framed by what it is (a port, a dead
// end, unexplored). Maps alternate between the two halves of the screen so
// that two neighbourhoods can be compared; a port's stock can be shown too.
#pragma once

#include <string_view>

struct Qelvar;

// F5: builds the map screen (loading the database first when it is not in
// memory) and reads sector numbers until L. The caller saves and restores
// the screen around it.
void SectorMapScreen(Qelvar& qv);

// Draws the map of one sector in the current half and turns to the other
// half; an unexplored sector shows the not-explored notice instead.
void DrawSectorMap(Qelvar& qv, std::string_view sectorText);

// Fills qv.analysis.warpTree for the sector.
void BuildWarpTree(Qelvar& qv, std::string_view sectorText);
