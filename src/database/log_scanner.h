// The capture-log scanner: GAME.LOG to the game-statistics file GAME.DAT, then
// the asset listing GAME.AST.
#pragma once

#include <string_view>

struct Qelvar;

// Scans the capture log (GAME.LOG unless another is named) into GAME.DAT and
// GAME.AST. False, with the player told why, when nothing was written.
bool ScanCaptureLog(Qelvar& qv, std::string_view gameName, std::string_view logFileName = {});
