// Merging another sector, warp or port file into the game's database files.
#pragma once

#include <string_view>

struct Qelvar;

// fileName ".SCT" / ".WRP": warps merged into SectorTable and GAME.SCT
// rewritten; ".PRT": port lines merged by sector into GAME.PRT.
void MergeDatabase(Qelvar& qv, std::string_view fileName, std::string_view gameName);
