// Merging another sector, warp or port file into the game's database files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "database/warp_lists.h"

struct Qelvar;

// fileName ".SCT" / ".WRP": warps merged into SectorTable and GAME.SCT
// rewritten; ".PRT": port lines merged by sector into GAME.PRT. Ends by
// saying what was merged ("M.WRP merged into G.SCT: 3 new sectors, 2 with
// new warps"); a file of any other kind is refused with a message.
void MergeDatabase(Qelvar& qv, std::string_view fileName, std::string_view gameName);

// The table a merge works on: the database is loaded when it is not (the
// busted ports saved first), or made empty for a game without a sector file.
// False when a sector file exists that does not load (another universe size,
// a file that cannot be read): nothing may then be written over it. `asked`:
// the player asked for what needs the table (a merge), not the program by
// itself (learning), which tells a refusal only once.
bool PrepareSectorTable(Qelvar& qv, const std::string& game, bool asked);
// Brings warp lists into SectorTable and rewrites the game's sector file and
// its side file the merge's safe way. False (and told) when they could not be written.
bool MergeWarpLists(Qelvar& qv, std::string_view gameName, const std::vector<WarpListUpdate>& updates);
