// The ship control centre.
#include "menus/ship_control.h"

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "menus/configuration.h"
#include "menus/data_menu.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/vector_font.h"

namespace {

constexpr int kPassword = 20;
constexpr int kTransWarp = 21;
constexpr int kPlanetScanner = 22;
constexpr int kPasswordLength = 15;
// The ship control centre shows a ship's number right-justified in these columns.
constexpr int kShipNumberColumns = 4;

void Raised(Qelvar& qv, int x, int y, int w, int h) { DrawPanelBox(qv, x, y, w, h, 15, 8, 7, 0); }
void Sunken(Qelvar& qv, int x, int y, int w, int h) { DrawPanelBox(qv, x, y, w, h, 8, 15, 7, 0); }

// A label in brown with its hot-key letter in black over it.
void Label(Qelvar& qv, const char* text, int x, int y, const char* letter, int letterX) {
  DrawText(qv, text, x, y, 6, 7);
  DrawText(qv, letter, letterX, y, 0, 7);
}

void DrawScreen(Qelvar& qv, const FleetList& fleet) {
  DrawFrame(qv, 70, 0, 500, 201, 15, 8, 7);
  Sunken(qv, 77, 6, 487, 189);
  Sunken(qv, 300, 12, 257, 14);
  Label(qv, "Ship Password:", 310, 16, "P", 350);
  Sunken(qv, 84, 176, 130, 14);
  Label(qv, "Transwarp:", 94, 180, "T", 94);
  // Wide enough for the label and its value with the gap and margin the
  // Transwarp box has.
  Sunken(qv, 220, 176, 170, 14);
  // The hot letter stands on the "S" of "Scanner" (x 278 would be the blank before it).
  Label(qv, "Planet Scanner:", 230, 180, "S", 286);
  Raised(qv, 419, 176, 115, 14);
  Label(qv, "Nearby Ships", 431, 180, "N", 430);
  DrawText(qv, "#  SECT      SHIP CLASS        FIGHTERS  SHIELDS  DIST", 114, 33, 4, 7);
  Sunken(qv, 84, 43, 473, 128);
  Sunken(qv, 84, 10, 193, 18);
  DrawWideText(qv, 97, 22, "SHIP CONTROL CENTER", 9);
  DrawWideText(qv, 98, 22, "SHIP CONTROL CENTER", 9);
  for (int i = 0; i < kFleetLines; ++i) {
    const std::string& line = fleet.lines[i];
    // A ship line is shown as its number and sector (read as the nearby
    // ships read it, four digits or five), its class, its fighters.
    std::string shown;
    if (fleet.count == 0)
      shown = Left(line, 53);
    else if (i < fleet.count)
      shown = PadLeft(std::to_string(ShipLineNumber(line)), kShipNumberColumns) + " " +
              SectorText(qv, ShipLineSector(line)) + "   " + Cols(line, 37, 63) + "  " + Cols(line, 64, 71);
    if (!RTrim(shown).empty()) DrawText(qv, shown, 92, 47 + 8 * i, 8, 7);
  }
}

void DrawValues(Qelvar& qv) {
  const auto& prompt = qv.term.PromptTable;
  // The password is a secret: only as many stars as it has characters.
  const std::string stars(prompt[kPassword].size(), '*');
  if (!stars.empty()) DrawText(qv, stars, 430, 16, 1, 7);
  if (!prompt[kTransWarp].empty()) DrawText(qv, prompt[kTransWarp], 181, 180, 1, 7);
  // After the colon, as the Transwarp value stands after its own.
  if (!prompt[kPlanetScanner].empty()) DrawText(qv, prompt[kPlanetScanner], 357, 180, 1, 7);
}

void AskPassword(Qelvar& qv) {
  BarText(qv, 34, "Enter Ships Password (max of 15 characters) :", 14, 9);
  std::string password = EditField(qv, kPasswordLength, 43, 53, 137, 416, true);
  if (qv.core.shuttingDown) return;
  qv.term.PromptTable[kPassword] = password;
  ClearMessageBar(qv);
  qv.platform.display.FillBox(423, 14, 555, 24, 7);
}

// The data menu's nearby-ships entry, given the ships in the text-line list.
// When the database is not in memory it loads the game, settings included:
// the ship settings of this screen stand as they are, changed or not.
void ShowNearbyShips(Qelvar& qv, const FleetList& fleet) {
  auto& prompt = qv.term.PromptTable;
  const std::string password = prompt[kPassword], transWarp = prompt[kTransWarp],
                    scanner = prompt[kPlanetScanner];
  qv.screen.textLines.assign(fleet.lines.begin(), fleet.lines.begin() + fleet.count);
  int count = fleet.count;
  RunDataItem(qv, 15, count);
  qv.screen.textLines.clear();
  prompt[kPassword] = password;
  prompt[kTransWarp] = transWarp;
  prompt[kPlanetScanner] = scanner;
}

}  // namespace

std::string ToggledAnswer(const std::string& answer) { return answer == "YES" ? "NO " : "YES"; }

FleetList ReadFleetList(Qelvar& qv) {
  FleetList fleet;
  fleet.lines.assign(kFleetLines, std::string());
  fleet.lines[0] = "NO INFORMATION AVAILABLE!";
  const std::string file = qv.core.GameName + ".DAT";
  if (!qv.platform.host.FileExists(file)) {
    fleet.lines[2] = "You need to create a .DAT file. Go to F4, then run";
    fleet.lines[3] = "`SCAN A LOG' on a capture file that has your fleet";
    fleet.lines[4] = "data. You will then have a database to use here.";
    return fleet;
  }
  LineSource source(qv, file);
  std::string line;
  bool inSection = false;
  while (source.Next(line)) {
    if (!inSection) {
      inSection = Right(RTrim(line), 8) == "ocation:";
      continue;
    }
    if (Right(RTrim(line), 8) == "--------") break;
    // A ship line begins with the ship's number; the lines around the list
    // (blank, the game's headings) do not.
    if (ShipLineNumber(line) != 0) {
      fleet.lines[fleet.count++] = line;
      if (fleet.count == kFleetLines) break;
    }
  }
  if (fleet.count == 0) {
    fleet.lines[2] = "When you ran `SCAN A LOG' there was no data found on";
    fleet.lines[3] = "your ships locations. Thus this info was not found";
    fleet.lines[4] = "in the DAT file.";
  }
  return fleet;
}

void ShipControlCenter(Qelvar& qv) {
  Display& d = qv.platform.display;
  const int row = d.CursorRow(), col = d.CursorCol();
  const bool split = qv.screen.SplitLayout();
  if (split) PressButton(qv, 2, 8, 15);
  const Image saved = d.GetImage(70, 0, 570, 201);
  const FleetList fleet = ReadFleetList(qv);
  DrawScreen(qv, fleet);
  auto& prompt = qv.term.PromptTable;
  for (;;) {
    DrawValues(qv);
    const std::string key = WaitKey(qv);
    if (key.empty() || qv.core.shuttingDown) break;
    if (key == "\r" || key == "\x1b") break;
    const std::string k = UpperCase(key);
    if (k == "P") {
      AskPassword(qv);
      if (qv.core.shuttingDown) break;
    } else if (k == "T") {
      prompt[kTransWarp] = ToggledAnswer(prompt[kTransWarp]);
    } else if (k == "S") {
      prompt[kPlanetScanner] = ToggledAnswer(prompt[kPlanetScanner]);
    } else if (k == "N" && fleet.count > 0) {
      ShowNearbyShips(qv, fleet);
      if (qv.core.shuttingDown) break;
    }
  }
  if (qv.cfg.fileNotRead) {
    // The settings in memory are defaults, not the player's file: writing
    // them would lose what the file holds.
    ShowMessage(
        qv, Left(ConfigurationFileName(qv) + " could not be read - the ship settings are not saved", 79), 1);
  } else if (WriteConfigurationFile(qv)) {
    qv.platform.host.RestrictToOwner(ConfigurationFileName(qv));
  }
  d.FillBox(70, 0, 570, 201, 0);
  d.PutImage(70, 0, saved);
  ClearMessageBar(qv);
  if (split) PressButton(qv, 2, 15, 8);
  d.Locate(row, col);
}
