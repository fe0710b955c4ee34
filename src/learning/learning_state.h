// What the program learned from the game's screens and has not yet written
// to the game's files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "learning/game_text.h"

struct LearnState {
  GameTextReader reader;
  GameTextSeen seen;  // what the last line showed; kept to reuse its memory

  // A sector's warps as learned: its whole list from the game (complete), or
  // warps seen on plotted courses to add to what is known (partial).
  struct Sector {
    bool complete = false;
    std::vector<int> warps;
  };
  std::map<int, Sector> sectors;
  // Port-file lines to store, by sector, each without its sector's columns
  // (the fields after them); an empty one takes the sector's port out (a
  // whole display showed none there).
  std::map<int, std::string> portLines;
  // The game-statistics file's entries for the special ports (Class 0, the
  // StarDock), by sector, each without its sector's columns.
  std::map<int, std::string> foundEntries;
  // The port names the displays gave, by sector: a commerce report is taken
  // for the sector the prompt named only when its port has that name.
  std::map<int, std::string> portNames;

  // Something was learned since the files were last written (or tried).
  bool changed = false;
  // When that began, or when the files were last written: the clock's ticks.
  double since = -1;
  bool saving = false;  // the files are being written (a load it causes must not save again)
  bool toldBeyondUniverse = false;
  // The learning was asked for by name (--learn-from): learn=0, which turns
  // the learning off during play, does not hold it back.
  bool asked = false;
  // What the learning took in, for the report of --learn-from.
  long displays = 0, hops = 0, portReports = 0;
};
