// The capture-log scanner: GAME.LOG to the game-statistics file GAME.DAT, then
// the asset listing GAME.AST.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Qelvar;

// Scans the capture log (GAME.LOG unless another is named) into GAME.DAT and
// GAME.AST. False, with the player told why, when nothing was written.
bool ScanCaptureLog(Qelvar& qv, std::string_view gameName, std::string_view logFileName = {});

// The statistics file's entry for a special port (Class 0, "(Special)", or
// the StarDock) seen in a sector display, as the scanner writes it; empty
// for any other port line. `warpText` is the display's warp list after its
// ":" ("" when the display showed none).
std::string SpecialPortEntry(std::string_view sectorText, std::string_view portsLine,
                             std::string_view warpText);
// Adds the entries to the statistics file's planets-and-ports section (an
// entry replaces one of the same sector and name unless it has no warps and
// the old one has), every other line of the file kept; a new file is
// written the way the scanner writes one. A file that cannot be read is
// left as it is (told); false then and when it could not be written.
bool StoreFoundEntries(Qelvar& qv, std::string_view gameName, const std::vector<std::string>& entries);
