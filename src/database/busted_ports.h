// The busted-port list, the last section of GAME.DAT.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// Writes BustedFlags into GAME.DAT as its last section, replacing an older
// list; does nothing when no flag is set. A GAME.DAT that exists but cannot
// be read is left as it is, with a message.
void SaveBustedPorts(Qelvar& qv, std::string_view gameName);
// Removes the section from GAME.DAT and clears BustedFlags.
void DeleteBustedPorts(Qelvar& qv, std::string_view gameName);

// The list lines for the set flags and the kept busts: six blanks and the
// sector in 4 columns, three to a line (shared by the log scanner's
// statistics file).
std::string BustedListText(const Qelvar& qv);
// One line of a busted-port list: every sector number on it, separated by
// blanks, sets its flag; numbers beyond the universe are kept (KeptBusts).
void ReadBustedListLine(Qelvar& qv, std::string_view line);
// Marks one sector busted: its flag inside the universe, else kept.
void MarkBusted(Qelvar& qv, int64_t sector);
