// Prompt recognition: the game's menus are told apart by the first 8
// characters of their prompt lines, and each change of menu shows that menu's
// command keys in the panel's help area.
#include "terminal/prompts.h"

#include <array>
#include <string_view>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "terminal/terminal.h"
#include "ui/screen.h"

namespace {

struct Transition {
  int from;  // -1 stands for "2 or 5", -2 for "7 or 8"
  const char* line;
  int to;
  bool help;  // show the command help of the new context
};

// The game's menus and the prompt beginnings that lead from one to another.
// The first matching row for the current context wins.
constexpr Transition kTransitions[] = {
    {0, "Command ", 1, true},  {0, "Computer", 2, true},  {0, "Planet c", 3, true},
    {0, "<StarDoc", 4, true},  {0, "Corporat", 5, true},  {1, "Computer", 2, true},
    {1, "Planet #", 3, true},  {1, "<StarDoc", 4, true},  {1, "Corporat", 5, true},
    {1, "Warps to", 1, false}, {-1, "Command ", 1, true}, {-1, "Citadel ", 6, true},
    {3, "Command ", 1, true},  {3, "<Enter C", 6, true},  {4, "Command ", 1, true},
    {4, "<Hardwar", 7, true},  {4, "<Tavern>", 8, true},  {6, "Planet c", 3, true},
    {6, "Corporat", 5, true},  {6, "Computer", 2, true},  {-2, "<StarDoc", 4, true},
    {-2, "Command ", 1, true},
};

bool FromMatches(int from, int context) {
  if (from == -1) return context == 2 || context == 5;
  if (from == -2) return context == 7 || context == 8;
  return from == context;
}

struct HelpItem {
  const char* label;  // "" leaves the row blank
  char key;
};

using HelpList = std::array<HelpItem, 26>;

// Column 1 (11 rows), column 2 (11 rows), then the middle column.
const HelpList& HelpItems(int context) {
  static const HelpList kLists[9] = {
      {},
      {{{"Main Menu Help", '!'},
        {"Quit", 'Q'},
        {"Game Stats", 'V'},
        {"TradeWars Docs", 'Z'},
        {"Corporate Menu", 'T'},
        {"Engage Computer", 'C'},
        {"Jettison Cargo", 'J'},
        {"Release Beacon", 'R'},
        {"Use EtherProbe", 'E'},
        {"Use Genesis", 'U'},
        {"Re-Display Sector", 'D'},
        {"Tow Spacecraft", 'W'},
        {"Attack Enemy", 'A'},
        {"Land On Planet", 'L'},
        {"Ship Info", 'I'},
        {"Handle Fighters", 'F'},
        {"Show Fighters", 'G'},
        {"Handle Mines", 'H'},
        {"Show Mines", 'K'},
        {"Build Starport", 'O'},
        {"Interdict Cntrl", 'B'},
        {"Transporter Pad", 'X'},
        {"Port", 'P'},
        {"Move", 'M'},
        {"Scan", 'S'},
        {"", 0}}},
      {{{"Evil Ranks", 'E'},
        {"Good Ranks", 'G'},
        {"Read Mail", 'M'},
        {"Send Mail", 'S'},
        {"Ship Scan", 'Z'},
        {"Ship Time", 'T'},
        {"Ship Catalog", 'C'},
        {"Ship Settings", 'O'},
        {"Daily Log", 'D'},
        {"Toggle Ansi", 'N'},
        {"T-Warp Preference", 'U'},
        {"Plot Course", 'F'},
        {"Inter Warps", 'I'},
        {"Known Universe", 'K'},
        {"Port Report", 'R'},
        {"Avoid Sectors", 'V'},
        {"List Avoids", 'X'},
        {"Use Disruptor", 'W'},
        {"Fire Photon", 'P'},
        {"Self Destruct", 'B'},
        {"Announcement", 'A'},
        {"Personal Planets", 'Y'},
        {"Help", '!'},
        {"Exit", 'Q'},
        {"Aliens", 'H'},
        {"Traders", 'L'}}},
      {{{"Take All Products", 'A'},
        {"Take Or Leave A Product", 'T'},
        {"Display Planet", 'D'},
        {"Military Reaction Levels", 'M'},
        {"Claim Planet", 'O'},
        {"Change Population Levels", 'P'},
        {"Load/Unload Colonists", 'S'},
        {"Try to Destroy Planet", 'Z'},
        {"Enter Citadel", 'C'},
        {"", 0},
        {"Leave Planet", 'Q'}}},
      {{{"The Starbase Alpha Library", '+'},
        {"Kal Durak's Underground", 'U'},
        {"The Singles Bar", 'B'},
        {"", 0},
        {"The Cineplex Videon Theatres", 'C'},
        {"The 2nd National Galactic Bank", 'G'},
        {"The Stellar Hardware Emporium", 'H'},
        {"The Federal Space Police HQ", 'P'},
        {"The Federation Shipyards", 'S'},
        {"The Lost Traders Tavern", 'T'},
        {"Return To Your Ship", 'Q'}}},
      {{{"", 0},
        {"Display Corps", 'D'},
        {"Join A Corp", 'J'},
        {"Make A Corp", 'M'},
        {"Quit Menu", 'Q'},
        {"", 0},
        {"Credit Transfer", 'C'},
        {"Fighter Transfer", 'F'},
        {"Mine Transfer", 'H'},
        {"Shields Transfer", 'S'},
        {"", 0},
        {"", 0},
        {"Leave Your Corp", 'X'},
        {"Corp Planets", 'L'},
        {"Show Corp Assets", 'A'},
        {"Member Locations", 'A'},
        {"", 0},
        {"", 0},
        {"Send Corp Memo", 'T'},
        {"Corp Security", 'P'},
        {"Drop Corp Member", 'R'},
        {"", 0}}},
      {{{"", 0},
        {"Help", '!'},
        {"Remain Here", 'R'},
        {"Leave Citadel", 'Q'},
        {"", 0},
        {"Interdictor Control", 'N'},
        {"Shield Control", 'G'},
        {"Transporter Control", 'B'},
        {"Militiary Reaction", 'M'},
        {"Quasar Cannon Reaction", 'L'},
        {"Planetary TransWarp", 'P'},
        {"Corp Menu", 'X'},
        {"Engage Computer", 'C'},
        {"Personal Info", 'I'},
        {"", 0},
        {"Who's Here", 'D'},
        {"Exchange Ships", 'E'},
        {"Evict Others", 'V'},
        {"", 0},
        {"Scan Sector", 'S'},
        {"Treasury Access", 'T'},
        {"Upgrade Citadel", 'U'}}},
      {{{"", 0},
        {"", 0},
        {"Atomic Detonaters", 'A'},
        {"Marker Beacons", 'B'},
        {"Carbomite Devices", 'C'},
        {"Cloaking Devices", 'D'},
        {"Ether Probes", 'E'},
        {"Planet Scanners", 'F'},
        {"Space Mines", 'M'},
        {"Limpet Mines", 'L'},
        {"", 0},
        {"", 0},
        {"", 0},
        {"Photon Missles", 'P'},
        {"LR Scanners", 'R'},
        {"Mine Disruptors", 'S'},
        {"Genesis Torp.", 'T'},
        {"Transwarp Drives", 'W'},
        {"Psychic Probes", 'Y'},
        {"Leave", 'Q'}}},
      {{{"Tavern Help", '!'},
        {"Leave Tavern", 'Q'},
        {"", 0},
        {"Make An Announcement", 'A'},
        {"Buy Something From The Bar", 'B'},
        {"Eavesdrop on Conversations", 'C'},
        {"Order Some Food", 'E'},
        {"Play Tri-Con", 'G'},
        {"Talk to Grimy Trader", 'T'},
        {"Use Restroom", 'U'}}},
  };
  return kLists[context >= 0 && context <= 8 ? context : 0];
}

void DrawHelpItem(Qelvar& qv, const HelpItem& item, int x, int y) {
  if (item.label == nullptr || item.label[0] == '\0') return;
  std::string text = "( ) ";
  text += item.label;
  DrawText(qv, text, x, y, 0, 7, 7);
  DrawText(qv, std::string_view(&item.key, 1), x + 7, y, 4, 7, 7);
}

// A sector display seen from the command prompt: the newest "Sector  :" line
// names the sector the ship is in now.
void CurrentSectorUpdate(Qelvar& qv) {
  std::string& sector = qv.term.PromptTable[18];
  std::string& lastMove = qv.term.PromptTable[15];
  if (!sector.empty() && sector.back() == ' ') {
    sector = RTrim(sector);
  } else {
    for (int i = 100; i >= 1; --i) {
      const std::string& line = HistoryLine(qv, i);
      if (Left(line, 9) != "Sector  :") continue;
      std::string text = Mid(line, 11);
      const int blank = InStr(text, " ");
      if (blank > 0) {
        text = PadLeft(Left(text, blank - 1), SectorWidth(qv));
        if (text != sector) {
          lastMove = sector + " > " + text;
          sector = text;
        }
      }
      break;
    }
  }
  if (qv.screen.SplitLayout())
    DrawLastPath(qv, PadLeft(lastMove, SectorLayout{kNarrowSectorWidth}.MoveTextWidth()));
}

}  // namespace

void RecognisePrompt(Qelvar& qv) {
  TerminalState& t = qv.term;
  const std::string_view line = t.LineBuffer;
  if (line.size() != 8) return;
  for (const Transition& row : kTransitions) {
    if (!FromMatches(row.from, t.PromptContext) || line != row.line) continue;
    t.PromptContext = row.to;
    if (row.help) {
      t.helpTiled = false;
      ShowCommandHelp(qv);
    } else {
      CurrentSectorUpdate(qv);
    }
    return;
  }
  // Any other StarDock area (the shipyards, the bank, ...) has no help of its
  // own: the help area shows the panel's fill pattern instead.
  if (t.PromptContext == 4 && line[0] == '<' && line != "<StarDoc") {
    t.PromptContext = 7;
    t.helpTiled = true;
    if (qv.screen.SplitLayout()) {
      Display& d = qv.platform.display;
      d.Box(285, 205, 636, 293, 8);
      d.FloodFill(290, 210, qv.screen.panelTile, 8);
    }
  }
}

void ShowCommandHelp(Qelvar& qv) {
  if (!qv.screen.SplitLayout()) return;
  Display& d = qv.platform.display;
  const int row = d.CursorRow();
  const int col = d.CursorCol();
  d.FillBox(285, 205, 636, 293, 7);
  const int context = qv.term.PromptContext;
  const HelpList& items = HelpItems(context);
  const int column1 = (context == 3 || context == 4 || context == 8) ? 338 : 290;
  for (int i = 0; i < 22; ++i) {
    const int x = i < 11 ? column1 : 496;
    DrawHelpItem(qv, items[i], x, 206 + 8 * (i % 11));
  }
  const int middleCount = context == 1 ? 3 : context == 2 ? 4 : 0;
  const int middleX = context == 1 ? 432 : 412;
  for (int i = 0; i < middleCount; ++i) DrawHelpItem(qv, items[22 + i], middleX, 214 + 8 * i);
  d.Locate(row, col);
}

void RedrawCommandHelp(Qelvar& qv) {
  if (qv.term.PromptContext != 0 && !qv.term.helpTiled) ShowCommandHelp(qv);
}
