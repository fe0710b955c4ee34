// The capture-log scanner: GAME.LOG to the game-statistics file GAME.DAT, then
// the asset listing GAME.AST.
#pragma once

#include <string_view>

struct Qelvar;

void ScanCaptureLog(Qelvar& qv, std::string_view gameName);
