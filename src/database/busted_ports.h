// The busted-port list, the last section of GAME.DAT.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// Writes BustedFlags into GAME.DAT as its last section, replacing an older
// list; does nothing when no flag is set.
void SaveBustedPorts(Qelvar& qv, std::string_view gameName);
// Removes the section from GAME.DAT and clears BustedFlags.
void DeleteBustedPorts(Qelvar& qv, std::string_view gameName);

// The list lines for the set flags: six blanks and the sector in 4 columns,
// three to a line (shared by the log scanner's statistics file).
std::string BustedListText(const Qelvar& qv);
