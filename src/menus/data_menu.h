// The data menu (F4): choosing the game, merging database files, scanning
// the capture log and the trader reports, the navigation and trade analyses,
// the busted-port list and the avoided sectors, and the nearby-ships
// distances that the ship control centre asks for.
#pragma once

#include <string>
#include <vector>

struct Qelvar;

// The pop-up over the lower half of the screen and its key loop, until Enter
// or Esc.
void DataMenu(Qelvar& qv);

// Runs item 1..17: the position of its key in "CMSNPRDUEHWFAO", 15 the
// nearby ships, 16 the bubbles (key B), 17 the avoided sectors (key V). `screenFlag` is the menu's: 1 once the merge's file list
// covers the upper screen. For item 15 it is the number of fleet lines in
// qv.screen.textLines instead.
void RunDataItem(Qelvar& qv, int item, int& screenFlag);

// Item 15 for the ship control centre: asks for a sector and writes the
// distance in warps from it to each ship beside the fleet lines (the ship's
// sector in characters 6-9 of each line), loading the database first when it
// is not in memory.
void NearbyShips(Qelvar& qv, const std::vector<std::string>& fleetLines);

// The game load of the data menu: the busted ports saved (unless
// `saveFirst` is false), the game's settings read (or the configuration
// menu for a game seen the first time) with its StarDock sector and busted
// ports, then its database.
void GameLoad(Qelvar& qv, bool saveFirst);
