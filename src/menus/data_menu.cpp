#include "menus/data_menu.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "analysis/avoided_sectors.h"
#include "analysis/bubbles.h"
#include "analysis/dead_ends.h"
#include "analysis/nearest_ports.h"
#include "analysis/nearest_unexplored.h"
#include "analysis/one_way_warps.h"
#include "analysis/paired_ports.h"
#include "analysis/path_finder.h"
#include "analysis/ports_to_rob.h"
#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/settings.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/db_files.h"
#include "database/log_scanner.h"
#include "database/merge.h"
#include "database/traders.h"
#include "database/universe.h"
#include "learning/learning.h"
#include "menus/configuration.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/vector_font.h"

namespace {

// The keys of the items, in item-number order; item 15 (the nearby ships)
// has no key, the items after it have these.
constexpr std::string_view kItemKeys = "CMSNPRDUEHWFAO";
constexpr int kNearbyShips = 15;
constexpr std::string_view kLaterKeys = "BV";
constexpr int kBubbles = 16;
constexpr int kAvoidedSectors = 17;

struct Entry {
  char letter;  // ' ' for a separator
  const char* text;
};
const Entry kEntries[16] = {
    {'C', "Change Game Files"},
    {'M', "Merge Database"},
    {'S', "Scan .LOG File"},
    {'V', "Avoided Sectors"},
    {'N', "Display Nearest Ports"},
    {'P', "Find/Save Paired Ports"},
    {'R', "Find/Save Ports To Rob"},
    {'D', "Delete Busted Ports"},
    {'U', "Nearest Unexplored Sectors"},
    {'H', "Display Path Between Sectors"},
    {'E', "Find/Save Dead Ends"},
    {'W', "Find/Save One Way Warps"},
    {'B', "Find/Save Bubbles"},
    {'F', "Find/Save Traders"},
    {'A', "Add Reminder To Trader File"},
    {'O', "Delete Old Trader Reports"},
};

bool NeedsSectorTable(int item) {
  return item == 4 || item == 5 || item == 6 || item == 8 || item == 9 || item == 10 || item == 11 ||
         item == kNearbyShips || item == kBubbles;
}

// A feature that needs the sector table found none: a sector file that is
// there but did not load (refused, or unreadable, as the load just said) is
// not one that was not found.
void TellNoDatabase(Qelvar& qv) {
  if (qv.db.sectorFileRefusal.empty())
    ShowMessage(qv, "Sector and/or Port info not found. Unable to run feature!", 1);
  else
    ShowMessage(qv, qv.core.GameName + ".SCT " + qv.db.sectorFileRefusal + " - unable to run feature!", 1);
}

void LoadDatabaseQuietly(Qelvar& qv) {
  // No progress bar over the screen that is open.
  int bottomRow = qv.screen.TerminalBottomRow;
  qv.screen.TerminalBottomRow = 40;
  LoadUniverseDatabase(qv, qv.core.GameName, qv.db.KnownPercent);
  qv.screen.TerminalBottomRow = bottomRow;
}

// Item 1: another game's files. The settings of the game left behind are not
// carried over (its line, prompt tails and printers are its own); the open
// line stays open.
void ChangeGame(Qelvar& qv) {
  Beep(qv);
  BarText(qv, 77, "Please enter the name of the database you wish to use:", 14, 9);
  std::string name;
  while (name.empty()) {
    name = CleanGameName(EditField(qv, 8, 43, 67, 137, 510));
    if (name.empty() && (qv.core.shuttingDown || qv.platform.ShutdownRequested())) return;
  }
  LeaveLearnedGame(qv);
  SaveBustedPorts(qv, qv.core.GameName);
  // A line named on the command line was to be remembered for the game it
  // was named with, as the shut-down would have done; the new game keeps its
  // own line= setting, or none.
  if (!qv.core.commandLineLine.empty()) {
    WriteConfigurationFile(qv);
    qv.core.commandLineLine.clear();
  }
  qv.core.GameName = name;
  // Forget the settings kept after the four fixed lines, and what the old
  // game's settings file was known to be.
  ReadConfigurationText(qv, "");
  qv.cfg.fileNotRead = false;
  qv.cfg.readOnlyTold = false;
  ClearMessageBar(qv);
  GameLoad(qv, false);
}

// Item 2: the merge, over the directory's file list.
void Merge(Qelvar& qv, int& screenFlag) {
  if (screenFlag != 1) {
    DrawFrame(qv, 0, 0, 640, 201, 15, 8, 7);
    DrawPanelBox(qv, 7, 6, 627, 189, 8, 15, 7, 0);
    ListFiles(qv);
    screenFlag = 1;
  }
  BarText(qv, 65, "Enter the name of the SCT/WRP/PRT file to merge: ", 14, 9);
  std::string name = EditField(qv, 12, 43, 60, 137, 470);
  if (name.empty()) return;
  if (!qv.platform.host.FileExists(name)) {
    ShowMessage(qv, name + " - does not exist in current directory.", 1);
    return;
  }
  MergeDatabase(qv, name, qv.core.GameName);
  SaveBustedPorts(qv, qv.core.GameName);
  LoadDatabaseQuietly(qv);
}

// A log of the game's text: our capture's own first line ("01-03-2027",
// six blanks, 29 stars), or a line the game begins (a sector display, a
// command prompt) within its first 64 KB. The program's text log and other
// files that happen to end in .LOG are none.
bool LooksLikeCapture(Qelvar& qv, const std::string& name) {
  std::ifstream in(qv.platform.host.Resolve(name), std::ios::binary);
  std::string head(64 * 1024, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  size_t at = 0;
  for (bool first = true; at < head.size(); first = false) {
    size_t end = head.find('\n', at);
    std::string_view line(head.data() + at, (end == std::string::npos ? head.size() : end) - at);
    at = end == std::string::npos ? head.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first && line.size() == 45 && line[2] == '-' && line[5] == '-' && line.substr(10, 6) == "      " &&
        line.substr(16) == std::string(29, '*'))
      return true;
    if (line.starts_with("Sector  : ") || line.starts_with("Command [") ||
        line.starts_with("Computer command ["))
      return true;
  }
  return false;
}

// The log to offer: the capture the program last opened for this game (its
// name kept in the game's settings), else the game capture of the current
// directory changed most recently (another terminal's may have any name),
// else GAME.LOG.
std::string OfferedLog(Qelvar& qv) {
  const std::string remembered = Trim(ConfigSetting(qv, "capture"));
  if (!remembered.empty() && remembered.find('/') == std::string::npos &&
      qv.platform.host.FileExists(remembered))
    return remembered;
  std::string latest = qv.core.GameName + ".LOG";
  std::filesystem::file_time_type newest{};
  bool found = false;
  for (const std::string& name : qv.platform.host.List("*.LOG")) {
    std::error_code error;
    auto changed = std::filesystem::last_write_time(qv.platform.host.Resolve(name), error);
    if (error || (found && changed <= newest) || !LooksLikeCapture(qv, name)) continue;
    latest = name;
    newest = changed;
    found = true;
  }
  return latest;
}

// Item 3: the log to scan is asked for, the capture file written last
// offered; a name typed without an extension gets ".LOG", as the capture
// gives it.
void ScanLog(Qelvar& qv) {
  const std::string offered = OfferedLog(qv);
  const std::string prompt = "Log file to scan (Enter for " + offered + "): ";
  constexpr int kAnswer = 12;
  const int length = static_cast<int>(prompt.size());
  const int x = 8 * std::max(1, (80 - length - kAnswer) / 2);
  BarText(qv, x, prompt, 14, 9);
  std::string log = Trim(EditField(qv, kAnswer, 43, x / 8 + length + 1, 137, x + 8 * length));
  ClearMessageBar(qv);
  if (qv.core.shuttingDown || qv.platform.ShutdownRequested()) return;
  if (log.empty()) log = offered;
  if (log.find('.') == std::string::npos) log += ".LOG";
  if (!qv.platform.host.FileExists(log)) {
    ShowMessage(qv, "Unable to find  " + log + "  in the current directory", 1);
    return;
  }
  BarText(qv, 130, "Please wait while the .LOG file is being scanned...", 14, 9);
  const std::string& game = qv.core.GameName;
  if (!ScanCaptureLog(qv, game, log)) return;
  ClearMessageBar(qv);
  ShowMessage(qv, qv.platform.host.Resolve(log) + " scanned into " + game + ".DAT and " + game + ".AST");
}

void ScanTraders(Qelvar& qv) {
  std::string log = qv.core.GameName + ".LOG";
  if (!qv.platform.host.FileExists(log)) {
    ShowMessage(qv, log + " - cannot be found to scan.", 1);
    return;
  }
  BarText(qv, 130, "Please wait while the .LOG file is being scanned..", 14, 9);
  ScanTraderReports(qv, log);
}

void NearbyShipsButton(Qelvar& qv, bool pressed) {
  if (pressed)
    DrawPanelBox(qv, 419, 176, 115, 14, 8, 15, 7, 0);
  else
    DrawPanelBox(qv, 419, 176, 115, 14, 15, 8, 7, 0);
  DrawText(qv, "Nearby Ships", 431, 180, 6, 7);
  DrawText(qv, "N", 430, 180, 0, 7);
}

void ShipDistances(Qelvar& qv, const std::vector<std::string>& fleetLines) {
  NearbyShipsButton(qv, true);
  BarText(qv, 172, "Please enter a sector number:", 14, 9);
  int sector = 0;
  for (;;) {
    std::string typed = EditField(qv, SectorWidth(qv), 43, 54, 137, 410);
    ClearMessageBar(qv);
    sector = TypedNumber(typed);
    if (sector >= 1 && sector <= qv.cfg.UniverseSize) break;
    if (qv.core.shuttingDown || qv.platform.ShutdownRequested()) return;
    BarText(qv, 172, "Please enter a sector number:", 14, 9);
  }
  BarText(qv, 116, "Please wait while tracking device locks on ships...", 14, 9);
  // Ships in the same sector share one search. A ship no known route
  // reaches (or none within the search's 99 warps) shows "-": 0 is for a
  // ship in the sector itself.
  constexpr int kLimit = 100;
  std::string lastTarget;
  int lastDistance = 0;
  const bool avoiding = AnySectorAvoided(qv);
  long lengthened = 0, blocked = 0;
  for (size_t i = 0; i < fleetLines.size(); ++i) {
    // The ship's sector as the log scanner and the asset listing read it.
    const int ship = ShipLineSector(fleetLines[i]);
    const std::string shipSector = InUniverse(qv, ship) ? SectorText(qv, ship) : std::string();
    int distance = 0;
    if (ship == sector) {
      distance = 0;
    } else if (shipSector.empty()) {
      distance = -1;  // no sector of this universe: no route
    } else if (!lastTarget.empty() && shipSector == lastTarget) {
      distance = lastDistance;
    } else {
      std::string path = SectorText(qv, sector);
      const std::string from = path;
      int count = kLimit;
      FindPath(qv, path, shipSector, count);
      if (count == 0 || count >= kLimit) count = -1;
      if (avoiding) {
        std::string plainPath = from;
        int plain = kLimit;
        FindPath(qv, plainPath, shipSector, plain, false);
        if (plain > 0 && plain < kLimit && count < 0) ++blocked;
        if (plain > 0 && count > plain) ++lengthened;
      }
      lastTarget = shipSector;
      lastDistance = distance = count;
    }
    DrawText(qv, distance < 0 ? " -" : " " + std::to_string(distance), 518, 46 + 8 * static_cast<int>(i), 1,
             7);
  }
  NearbyShipsButton(qv, false);
  const std::string note = AvoidsNote(lengthened, blocked);
  if (!note.empty()) ShowMessage(qv, note.substr(1));
}

// The panel's game-name, StarDock and percentage fields, as the status
// redraw paints them.
void RedrawGameFields(Qelvar& qv) {
  if (!qv.screen.SplitLayout()) return;
  Display& d = qv.platform.display;
  const std::string& name = qv.core.GameName;
  d.FillBox(128, 242, 218, 251, 3);
  DrawText(qv, name, (92 - 8 * static_cast<int>(name.size())) / 2 + 126, 244, 1, 3);
  RedrawStarDockField(qv);
  RedrawPercentField(qv);
}

}  // namespace

void GameLoad(Qelvar& qv, bool saveFirst) {
  if (saveFirst) SaveBustedPorts(qv, qv.core.GameName);
  SetConfigurationDefaults(qv);
  if (!qv.core.commandLineLine.empty()) SetConfigSetting(qv, "line", qv.core.commandLineLine);
  // A file that cannot be read says so itself, and is left as it is.
  if (qv.platform.host.FileExists(ConfigurationFileName(qv)))
    ReadConfigurationFile(qv);
  else
    ConfigurationMenu(qv);
  if (qv.core.shuttingDown) return;
  ReadStartupStatistics(qv, qv.core.GameName);
  LoadDatabaseQuietly(qv);
}

void NearbyShips(Qelvar& qv, const std::vector<std::string>& fleetLines) {
  if (qv.db.DatabaseLoaded == 0) {
    GameLoad(qv, true);
    if (qv.screen.SplitLayout()) RedrawPercentField(qv);
  }
  if (qv.db.DatabaseLoaded == 0) {
    TellNoDatabase(qv);
    return;
  }
  CheckAvoidedSectors(qv);
  ShipDistances(qv, fleetLines);
  ClearMessageBar(qv);
}

void RunDataItem(Qelvar& qv, int item, int& screenFlag) {
  if (item == kNearbyShips) {
    std::vector<std::string> lines = qv.screen.textLines;
    lines.resize(static_cast<size_t>(std::max(0, std::min<int>(screenFlag, static_cast<int>(lines.size())))));
    NearbyShips(qv, lines);
    return;
  }
  if (NeedsSectorTable(item)) {
    if (qv.db.DatabaseLoaded == 0) GameLoad(qv, true);
    if (qv.core.shuttingDown) return;
    if (qv.db.DatabaseLoaded == 0) {
      TellNoDatabase(qv);
      return;
    }
  }
  const std::string game = qv.core.GameName;
  // The avoided sectors as the file holds them now, for the routes the item computes.
  LookAtAvoidedSectors(qv);
  switch (item) {
    case 1:
      ChangeGame(qv);
      break;
    case 2:
      Merge(qv, screenFlag);
      break;
    case 3:
      ScanLog(qv);
      break;
    case 4:
      NearestPorts(qv);
      break;
    case 5:
      PairedPorts(qv, game);
      break;
    case 6:
      PortsToRob(qv, game);
      break;
    case 7:
      DeleteBustedPorts(qv, game);
      break;
    case 8:
      NearestUnexplored(qv);
      break;
    case 9:
      DeadEnds(qv, game);
      break;
    case 10:
      PathFinder(qv, game);
      break;
    case 11:
      OneWayWarps(qv, game);
      break;
    case 12:
      ScanTraders(qv);
      break;
    case 13:
      AddTraderReminder(qv, game);
      break;
    case 14:
      TrimTraderFile(qv, game);
      break;
    case kBubbles:
      Bubbles(qv, game);
      break;
    case kAvoidedSectors:
      EditAvoidedSectors(qv);
      break;
    default:
      break;
  }
  ClearMessageBar(qv);
}

void DataMenu(Qelvar& qv) {
  Display& d = qv.platform.display;
  const int row = d.CursorRow(), column = d.CursorCol();
  const Image saved = d.GetImage(0, 128, 639, 329);
  DrawFrame(qv, 0, 201, 640, 128, 15, 8, 7);
  DrawPanelBox(qv, 7, 207, 627, 116, 8, 15, 7, 0);
  DrawPanelBox(qv, 40, 232, 559, 83, 8, 15, 7, 0);
  DrawText(qv, "Hit <ENTER> to exit, or red letter of item to run.", 20, 215, 8, 7);
  for (int i = 1; i <= 16; ++i) {
    const Entry& e = kEntries[i - 1];
    const bool left = i <= 8;
    const int y = left ? 9 * i + 230 : 9 * i + 158;
    const int colour = e.letter == ' ' ? 7 : 4;
    DrawText(qv, std::string("(") + e.letter + ") ", left ? 80 : 318, y, colour, 7);
    DrawText(qv, e.text, left ? 112 : 350, y, 0, 7);
  }
  DrawWideText(qv, 528, 221, "DATA MENU", 9);
  DrawWideText(qv, 529, 221, "DATA MENU", 9);
  const int bottomRow = qv.screen.TerminalBottomRow;
  qv.screen.TerminalBottomRow = 41;  // questions go to the message bar
  int screenFlag = 0;
  for (;;) {
    DrawText(qv, "Choose An Option...", 244, 337, 15, 9);
    std::string key = WaitKey(qv);
    if (key.empty()) break;  // shutting down
    ClearMessageBar(qv);
    if (key == "\r" || key == "\x1b") break;
    if (key.size() != 1) continue;
    const char letter = UpperCase(key)[0];
    const size_t at = kItemKeys.find(letter), later = kLaterKeys.find(letter);
    if (at != std::string_view::npos) RunDataItem(qv, static_cast<int>(at) + 1, screenFlag);
    if (later != std::string_view::npos)
      RunDataItem(qv, kNearbyShips + 1 + static_cast<int>(later), screenFlag);
    if (qv.core.shuttingDown) break;
  }
  qv.screen.TerminalBottomRow = bottomRow;
  if (screenFlag == 1) d.FillBox(0, 0, 639, 128, 0);
  d.PutImage(0, 128, saved);
  RedrawGameFields(qv);
  if (screenFlag == 1) DrawStars(qv, 640, 128, 1, 66);
  d.Locate(row, column);
}
