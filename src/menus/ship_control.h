// The ship control centre (F2): the three ship settings the automation
// routines use (ship password %20, Trans-Warp drive %21, planet scanner %22)
// and the player's ships from the game-statistics file, with their distances
// from a sector through the data menu's nearby-ships entry.
#pragma once

#include <string>
#include <vector>

struct Qelvar;

// How many ship lines the centre lists at most.
constexpr int kFleetLines = 15;

// The screen and its key loop; Enter or Esc saves the settings in GAME.cfg
// and puts the screen back.
void ShipControlCenter(Qelvar& qv);

// The ship list as the centre shows it: kFleetLines lines, and the number of
// ship lines found in the fleet section of GAME.DAT (0..kFleetLines). When
// none was found the lines say why instead.
struct FleetList {
  std::vector<std::string> lines;
  int count = 0;
};
FleetList ReadFleetList(Qelvar& qv);

// %21 and %22 switch between "YES" and "NO "; an empty answer becomes "YES".
std::string ToggledAnswer(const std::string& answer);
