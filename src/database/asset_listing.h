// The sector asset listing GAME.AST, condensed from GAME.DAT.
#pragma once

#include <string_view>

struct Qelvar;

void WriteAssetListing(Qelvar& qv, std::string_view gameName);
