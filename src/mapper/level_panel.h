// The level-diagram panel: the mapper's chooser in the top-left corner, with
// the six level choices and how far the mapper has come in this game.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

struct LevelPanelResult {
  std::string choice;  // the key pressed, upper-cased ("" when shutting down)
  std::string status;  // "Not Done", "Level 1", "Level 2" or "Finished"
  // The route file exists but could not be read (error says why): the
  // mapper must not write over it.
  bool unreadable = false;
  std::string error;
};

// The mapper's status in a game: "Finished" when GAME.WRP exists; else the
// last line of GAME.LD that begins with "Level"; else "Not Done". A route
// file that cannot be read gives "Not Done" with *unreadable set.
std::string LevelStatus(Qelvar& qv, std::string_view gameName, bool* unreadable = nullptr,
                        std::string* error = nullptr);

// Draws the panel with the status in its status box.
void DrawLevelDiagramPanel(Qelvar& qv, std::string_view status);

// Draws the panel, waits for one key and returns it with the status. The
// caller saves the screen beneath and puts it back.
LevelPanelResult LevelDiagramPanel(Qelvar& qv, std::string_view gameName);
