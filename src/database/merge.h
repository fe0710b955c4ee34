// Merging another sector, warp or port file into the game's database files.
#pragma once

#include <string_view>

struct Qelvar;

// fileName ".SCT" / ".WRP": warps merged into SectorTable and GAME.SCT
// rewritten; ".PRT": port lines merged by sector into GAME.PRT. Ends by
// saying what was merged ("M.WRP merged into G.SCT: 3 new sectors, 2 with
// new warps"); a file of any other kind is refused with a message.
void MergeDatabase(Qelvar& qv, std::string_view fileName, std::string_view gameName);
