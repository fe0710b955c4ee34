#include "mapper/level_panel.h"

#include "core/qelvar.h"
#include "core/text.h"
#include "database/line_reader.h"
#include "mapper/routes.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/vector_font.h"

std::string LevelStatus(Qelvar& qv, std::string_view gameName, bool* unreadable, std::string* error) {
  const std::string game(gameName);
  if (unreadable) *unreadable = false;
  if (FileExists(qv, game + ".WRP")) return "Finished";
  std::string status;
  const std::string routeFile = game + ".LD";
  if (FileExists(qv, routeFile)) {
    LineSource source(qv, routeFile);
    std::string line;
    int open = 0;
    while (source.Next(line)) {
      if (HeaderLevel(line) != 0) open = HeaderLevel(line);
      if (open != 0 && EndMarkLevel(line) == open) {
        status = LevelHeader(open);
        open = 0;
      }
    }
    if (source.Failed()) {
      if (unreadable) *unreadable = true;
      if (error) *error = source.Error();
      status.clear();
    }
  }
  return status.empty() ? "Not Done" : status;
}

std::string Level4Status(Qelvar& qv, std::string_view gameName) {
  const std::string warpFile = std::string(gameName) + ".WRP";
  if (!FileExists(qv, warpFile)) return "Not Done";
  std::string status = "Not Done";
  LineSource source(qv, warpFile);
  std::string line;
  while (source.Next(line)) {
    if (line.starts_with("Level 4 finished")) status = "Finished";
    if (line.starts_with("Level 4 stopped")) status = "Stopped";
    if (line.starts_with("Level 4 at its limit")) status = "At Limit";
  }
  return status;
}

void DrawLevelDiagramPanel(Qelvar& qv, std::string_view status, std::string_view level4) {
  // Eight choices, and a status box for levels 1 to 3 and one for level 4
  // below them.
  DrawFrame(qv, 0, 0, 300, 157, 15, 8, 7);
  DrawPanelBox(qv, 7, 6, 286, 145, 8, 15, 7);
  DrawPanelBox(qv, 16, 10, 266, 15, 8, 15, 7);
  DrawPanelBox(qv, 185, kStatusTextY - 3, 90, 12, 8, 15, 4);
  DrawPanelBox(qv, 185, kLevel4TextY - 3, 90, 12, 8, 15, 4);
  static const char* const kChoices[] = {"> Do Level 1 only.",  "> Do Level 2 only.",  "> Do Level 3 only.",
                                         "> Do Level 1 and 2.", "> Do Level 2 and 3.", "> Do all 3 levels.",
                                         "> Do Level 4 only.",  "> Do all 4 levels."};
  for (int i = 0; i < 8; ++i) {
    const int y = 35 + 10 * i;
    DrawText(qv, kChoices[i], 40, y, 8, 7);
    DrawText(qv, std::to_string(i + 1), 20, y, 4, 7);
  }
  // Drawn twice, one pixel apart, for a bolder title.
  DrawWideText(qv, 25, 20, "LEVEL-DIAGRAM", 9);
  DrawWideText(qv, 26, 20, "LEVEL-DIAGRAM", 9);
  DrawText(qv, "Control Panel", 150, 14, 8, 7, 10);
  DrawNarrowText(qv, 21, kStatusTextY + 6, "STATUS IN CURRENT GAME:", 4);
  DrawText(qv, status, 192, kStatusTextY, 14, 4, 10);
  DrawNarrowText(qv, 21, kLevel4TextY + 6, "LEVEL 4 IN THIS GAME:", 4);
  DrawText(qv, level4, 192, kLevel4TextY, 14, 4, 10);
}

LevelPanelResult LevelDiagramPanel(Qelvar& qv, std::string_view gameName) {
  LevelPanelResult result;
  result.status = LevelStatus(qv, gameName, &result.unreadable, &result.error);
  result.level4 = result.status == "Finished" ? Level4Status(qv, gameName) : "Not Done";
  DrawLevelDiagramPanel(qv, result.status, result.level4);
  std::string key = WaitKey(qv);
  if (qv.core.shuttingDown) key.clear();
  result.choice = UpperCase(key);
  return result;
}
