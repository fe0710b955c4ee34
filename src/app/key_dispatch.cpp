#include "app/key_dispatch.h"

#include <exception>

#include "analysis/sector_map.h"
#include "app/line_setting.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/library.h"
#include "database/universe.h"
#include "macros/macro_files.h"
#include "macros/macro_menu.h"
#include "macros/routines.h"
#include "mapper/level_mapper.h"
#include "mapper/universe_scan.h"
#include "menus/configuration.h"
#include "menus/data_menu.h"
#include "menus/shell.h"
#include "menus/ship_control.h"
#include "menus/utility.h"
#include "platform/keyboard.h"
#include "terminal/capture.h"
#include "terminal/clipboard.h"
#include "terminal/prompts.h"
#include "terminal/terminal.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

// A feature that fails with a library exception (a bad file, no memory) says
// so on the message bar; the program goes on.
template <typename F>
void RunFeature(Qelvar& qv, F&& feature) {
  // A caught failure looks like a normal return to the caller, so the framings below still release
  // their buttons and restore the screen. Exceptions not derived from std::exception pass through.
  try {
    feature();
  } catch (const std::exception& e) {
    ShowMessage(qv, Left(e.what(), 79), 1);
  }
}

// Any result other than 1 counts as a present carrier.
bool CarrierPresent(Qelvar& qv) { return qv.platform.line.CarrierLost() != 1; }

// While a run drives the game (a macro, a routine, the mapper, the universe
// scan) a paste waits for it to end.
struct GameDriven {
  explicit GameDriven(Qelvar& qv) : core(qv.core) { ++core.gameDriven; }
  ~GameDriven() { --core.gameDriven; }
  GameDriven(const GameDriven&) = delete;
  GameDriven& operator=(const GameDriven&) = delete;
  CoreState& core;
};

// Every other extended key: an Alt key of a macro slot runs its macro; the
// keys that are not slots' belong to the built-in routines.
void MacroEngine(Qelvar& qv, const std::string& key) {
  if (RunKeyMacro(qv, key)) return;
  RunAutomationRoutine(qv, key);
}

}  // namespace

void OrdinaryKeyDispatch(Qelvar& qv, const std::string& key) {
  if (key.size() != 1) return;
  switch (static_cast<unsigned char>(key[0])) {
    case 16:
      RunFeature(qv, [&] { PrintFiles(qv); });
      break;
    case 2:
      RunFeature(qv, [&] { RecordToggle(qv); });
      break;
    case 3:
      RunFeature(qv, [&] {
        GameDriven driven(qv);
        UniverseScan(qv);
      });
      break;
    case 25:
      RunFeature(qv, [&] { ReloadMenu(qv); });
      break;
    case 26:
      ToggleTerminalLayout(qv);
      if (qv.screen.SplitLayout()) RedrawCommandHelp(qv);
      break;
    case 18:
      // Ctrl-R goes to the game while it is there; with the line dropped it
      // opens the line again.
      if (CarrierPresent(qv))
        qv.platform.line.SendText(key);
      else
        RunFeature(qv, [&] { ReconnectLine(qv); });
      break;
    case 24:
      break;  // the exit question belongs to the main loop
    default:
      // The game echoes what is typed, so an offline key shows nothing either.
      if (CarrierPresent(qv)) qv.platform.line.SendText(key);
      break;
  }
}

void ExtendedKeyDispatch(Qelvar& qv, std::string& key) {
  if (key.size() < 2) {
    key.clear();
    return;
  }
  int scan = static_cast<unsigned char>(key[1]);
  switch (scan) {
    case Scan::F1:
      RunFeature(qv, [&] { ShipsLibrary(qv); });
      break;
    case Scan::F1 + 1:
      RunFeature(qv, [&] { ShipControlCenter(qv); });
      break;
    case Scan::F1 + 2:
      RunFeature(qv, [&] { CaptureToggle(qv); });
      break;
    case Scan::F1 + 3:
      RunFeature(qv, [&] { DataMenu(qv); });
      break;
    case Scan::F1 + 4:
      SectorMapFramed(qv, SectorMapScreen);
      break;
    case Scan::F1 + 5:
      RunFeature(qv, [&] {
        GameDriven driven(qv);
        LevelDiagramMapper(qv);
      });
      break;
    case Scan::F1 + 6:
      RunFeature(qv, [&] { MacroMenu(qv); });
      break;
    case Scan::F1 + 7:
      ConfigurationFramed(qv);
      break;
    case Scan::F1 + 8:
      ShellFramed(qv, Shell);
      break;
    case Scan::F10:
      UtilityFramed(qv, UtilityMenu);
      break;
    case Scan::ShiftIns:
      RunFeature(qv, [&] { Paste(qv); });
      break;
    default:
      MacroKeyFramed(qv, key, MacroEngine);
      break;
  }
  key.clear();
}

void SectorMapFramed(Qelvar& qv, const std::function<void(Qelvar&)>& sectorMap) {
  Display& d = qv.platform.display;
  int row = d.CursorRow(), col = d.CursorCol();
  if (!qv.platform.host.FileExists(qv.core.GameName + ".SCT")) {
    ShowMessage(qv, "Unable to map. No sector data found.", 1);
    return;
  }
  bool split = qv.screen.SplitLayout();
  // Both flags are read before the map runs, and the same values decide which buttons are pressed
  // again at the end.
  bool capture = qv.term.CaptureState == "ON";
  bool record = qv.term.RecordState != 0;
  if (split) {
    // Colours 15, 8 draw a button released and 8, 15 draw it pressed. Active buttons are released
    // before the picture is taken, so the saved panel shows them up and they can be pressed again
    // after it is restored.
    if (capture) PressButton(qv, 3, 15, 8);
    if (record) PressButton(qv, 14, 15, 8);
  } else {
    d.CopyPage(1, 0);
  }
  qv.screen.ScreenSaveBuffer = d.GetImage(0, 200, 639, 349);
  RunFeature(qv, [&] { sectorMap(qv); });
  d.SetTextGrid(43);
  if (split) {
    // The saved strip goes to page 1 first. Drawing must then return to page 0, or the buttons and
    // stars would land on page 1.
    d.SetDrawPage(1);
    d.PutImage(0, 200, qv.screen.ScreenSaveBuffer);
    d.SetDrawPage(0);
    d.CopyPage(1, 0);
    if (capture) PressButton(qv, 3, 8, 15);
    if (record) PressButton(qv, 14, 8, 15);
    DrawStars(qv, 640, 192, 0, 90);
    if (qv.db.KnownPercent > 1) RedrawPercentField(qv);
  } else {
    // The terminal takes the whole screen back: nothing of the map may stay
    // under the game's next text.
    d.FillBox(0, 0, 639, 349, 0);
    DrawPanelBox(qv, 0, 331, 640, 18, 15, 8, 7, 0);
    DrawPanelBox(qv, 2, 333, 636, 14, 8, 15, 7, 0);
    d.FillBox(4, 335, 634, 345, 9);
    d.SetDrawPage(1);
    d.PutImage(0, 200, qv.screen.ScreenSaveBuffer);
    d.SetDrawPage(0);
    DrawStars(qv, 640, 326, 0, 160);
  }
  d.Locate(row, col);
  if (CarrierPresent(qv) && qv.term.PromptContext == 1) qv.platform.line.SendText("D\r");
}

void ConfigurationFramed(Qelvar& qv) {
  Display& d = qv.platform.display;
  int row = d.CursorRow(), col = d.CursorCol();
  bool split = qv.screen.SplitLayout();
  if (split) PressButton(qv, 8, 8, 15);
  // The layout was read once above, so the press and the release of the button are decided by the
  // same value.
  RunFeature(qv, [&] { ConfigurationMenu(qv); });
  if (split) PressButton(qv, 8, 15, 8);
  d.Locate(row, col);
}

void ShellFramed(Qelvar& qv, const std::function<bool(Qelvar&)>& shell) {
  // A shell that ended in an error may have left the screen: the game is
  // asked for its prompt then too.
  bool ran = true;
  RunFeature(qv, [&] { ran = shell(qv); });
  if (ran && CarrierPresent(qv)) qv.platform.line.SendText("\r");
}

void UtilityFramed(Qelvar& qv, const std::function<bool(Qelvar&)>& utilityMenu) {
  // Stays false when the menu throws, so a failed menu sends nothing.
  bool refresh = false;
  RunFeature(qv, [&] { refresh = utilityMenu(qv); });
  if (refresh) qv.platform.line.SendText("\r");
}

void MacroKeyFramed(Qelvar& qv, const std::string& key,
                    const std::function<void(Qelvar&, const std::string&)>& engine) {
  bool split = qv.screen.SplitLayout();
  if (split) PressButton(qv, 7, 8, 15);
  RunFeature(qv, [&] {
    GameDriven driven(qv);
    engine(qv, key);
  });
  if (split) PressButton(qv, 7, 15, 8);
}

void ReloadMenu(Qelvar& qv) {
  BarText(qv, 62, "Reload:", 14, 9);
  BarText(qv, 132, "Configuration (.CFG)   Database (.SCT/.PRT)   All Files", 15, 9);
  BarText(qv, 131, "C", 12, 9);
  BarText(qv, 315, "D", 12, 9);
  BarText(qv, 500, "A", 12, 9);
  // There is no way out but an answer.
  std::string answer;
  while (answer != "C" && answer != "D" && answer != "A") {
    std::string key = WaitKey(qv);
    if (qv.core.shuttingDown) return;
    answer = key.size() == 1 ? UpperCase(key) : std::string();
  }
  ClearMessageBar(qv);
  SaveBustedPorts(qv, qv.core.GameName);
  if (answer == "C" || answer == "A") ReadConfigurationFile(qv);
  if (answer == "D" || answer == "A") LoadUniverseDatabase(qv, qv.core.GameName, qv.db.KnownPercent);
  if (qv.screen.SplitLayout()) {
    RedrawPercentField(qv, true);
    RedrawStarDockField(qv);
  }
  // KNOWN counts only the sectors whose whole warp list is known; the notice
  // says how much more has some warps known. A sector file that did not load
  // is no empty universe: the notice says so instead.
  if (answer != "D" && answer != "A") return;
  if (!qv.db.sectorFileRefusal.empty())
    ShowMessage(qv, qv.core.GameName + ".SCT " + qv.db.sectorFileRefusal + " - no sectors loaded", 0);
  else
    ShowMessage(qv,
                std::to_string(qv.db.KnownPercent) + " % complete, " +
                    std::to_string(qv.db.SomeWarpsPercent) + " % with some warps",
                0);
}
