// The level-diagram panel: the mapper's chooser in the top-left corner, with
// the eight level choices and how far the mapper and its level 4 have come
// in this game.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// Where the panel's two status boxes put their text: levels 1 to 3, and
// level 4 (x 192 for a word, 208 for a sector in the box from x 189 to 271).
inline constexpr int kStatusTextY = 121;
inline constexpr int kLevel4TextY = 137;

struct LevelPanelResult {
  std::string choice;  // the key pressed, upper-cased ("" when shutting down)
  std::string status;  // "Not Done", "Level 1", "Level 2" or "Finished"
  std::string level4;  // "Not Done", "Stopped" or "Finished"
  // The route file exists but could not be read (error says why): the
  // mapper must not write over it.
  bool unreadable = false;
  std::string error;
};

// The mapper's status in a game: "Finished" when GAME.WRP exists; else the
// last level of GAME.LD that its closing mark ends ("Level 1" or "Level
// 2"), a level cut short counting for nothing; else "Not Done". A route file
// that cannot be read gives "Not Done" with *unreadable set.
std::string LevelStatus(Qelvar& qv, std::string_view gameName, bool* unreadable = nullptr,
                        std::string* error = nullptr);

// Level 4's status: what the last line of GAME.WRP that begins with
// "Level 4" says ("Finished": it stopped by itself, "At Limit": at its plot
// limit, "Stopped": cut short); "Not Done" without one.
std::string Level4Status(Qelvar& qv, std::string_view gameName);

// Draws the panel with the statuses in their status boxes.
void DrawLevelDiagramPanel(Qelvar& qv, std::string_view status, std::string_view level4 = "Not Done");

// Draws the panel, waits for one key and returns it with the status. The
// caller saves the screen beneath and puts it back.
LevelPanelResult LevelDiagramPanel(Qelvar& qv, std::string_view gameName);
