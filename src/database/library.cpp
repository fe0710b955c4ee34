// The ship's library: its menu of nineteen entries, the scrolling viewer, the
// icon help page and the port-class table.
#include "database/library.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "core/text.h"
#include "database/line_reader.h"
#include "platform/keyboard.h"
#include "terminal/terminal.h"
#include "ui/keys.h"
#include "ui/panel.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/vector_font.h"

namespace {

// A line of the list is as wide as the window.
constexpr int kLineWidth = 76;
// Where the window's lines stand: line j (0-based) of the window at y = 16 + 8j.
constexpr int kLinesX = 17;
constexpr int kLinesTop = 16;
constexpr int kLinesBottom = kLinesTop + 8 * (kLibraryWindowLines - 1);

struct Entry {
  char letter;
  const char* text;
};

constexpr Entry kEntries[19] = {
    {'A', "Help with Icons"},
    {'B', "Scrollback Buffer"},
    {'C', "Planet Catalog"},
    {'D', "Ship Catalog"},
    {'E', "Port Class Types"},
    {'F', "Ports Busted At"},
    {'G', "Trader Findings (.TRD)"},
    {'H', "One-Way Warps   (.ONE)"},
    {'I', "Best Ports List (.BST)"},
    {'J', "Dead-Ends List  (.END)"},
    {'K', "Game Stats      (.DAT)"},
    {'L', "Other Files in Directory"},
    {'M', "Your Ships Inventory"},
    {'N', "Your Planet Stats"},
    {'O', "Fleet Location"},
    {'P', "Location of Deployed Fighters"},
    {'Q', "Location of Deployed Mines"},
    {'R', "Sector Listing of Assets"},
    {'S', "Bubbles List    (.BUB)"},
};

// A line as the window shows it: tabs spread to the next multiple of eight
// columns, cut to the window's width.
std::string WindowLine(std::string_view line) {
  std::string out;
  for (char ch : line) {
    if (static_cast<int>(out.size()) >= kLineWidth) break;
    if (ch == '\t')
      out.append(8 - out.size() % 8, ' ');
    else
      out += ch;
  }
  return Left(out, kLineWidth);
}

std::string StatisticsFile(const Qelvar& qv) { return qv.core.GameName + ".DAT"; }

void DrawListLine(Qelvar& qv, int line, int y) {
  const std::vector<std::string>& lines = qv.screen.textLines;
  if (line < 1 || line > static_cast<int>(lines.size()) || lines[line - 1].empty()) return;
  DrawText(qv, lines[line - 1], kLinesX, y, 8, 7);
}

// Clears the window and draws the lines from `first` down, a window's worth.
void DrawPage(Qelvar& qv, int first) {
  qv.platform.display.FillBox(10, 7, 632, 193, 7);
  for (int j = 0; j < kLibraryWindowLines; ++j) DrawListLine(qv, first + j, kLinesTop + 8 * j);
}

void DrawMenu(Qelvar& qv) {
  Display& d = qv.platform.display;
  d.FillBox(9, 8, 631, 193, 7);
  ClearMessageBar(qv);
  DrawPanelBox(qv, 30, 20, 153, 18, 8, 15, 7, 0);
  DrawText(qv, "Here is where you can look through the files", 238, 22, 8, 7);
  DrawText(qv, "and info you have collected on the game.", 256, 32, 8, 7);
  BarText(qv, 120, "The Librarian on duty is waiting to serve you...", 14, 9);
  // Each column's letters stand 8 pixels clear of the longest entry to their
  // left ("Other Files in Directory" in the middle), and the window's edges
  // keep about as much room.
  static const int kTextX[3] = {34, 198, 418};
  static const int kLetterX[3] = {14, 178, 398};
  // Three columns of six; the last entry below the right-hand column.
  for (int i = 0; i < 19; ++i) {
    const int column = std::min(i / 6, 2);
    const int y = 70 + 13 * (i - 6 * column);
    const std::string text = kEntries[i].text;
    // The longest entry of the right-hand column would come closer to the
    // window's edge than that in the full 8-pixel step; it closes up to 7.
    const int advance = kTextX[column] + 8 * static_cast<int>(text.size()) > 626 ? 7 : 8;
    DrawText(qv, text, kTextX[column], y, 0, 7, advance);
    DrawText(qv, std::string(1, kEntries[i].letter) + ">", kLetterX[column], y, 4, 7);
  }
  DrawWideText(qv, 49, 32, "SHIP'S LIBRARY", 9);
  DrawWideText(qv, 50, 32, "SHIP'S LIBRARY", 9);
}

void WaitForReturnToMenu(Qelvar& qv) {
  ClearMessageBar(qv);
  BarText(qv, 162, "PRESS ANY KEY TO RETURN TO MENU", 15, 9, 10);
  WaitKey(qv);
}

// The viewer's keys on the message bar: the up and down arrows of the PC
// character set, the page keys, and the way out.
void ShowHelpLine(Qelvar& qv) {
  ClearMessageBar(qv);
  BarText(qv, 90,
          std::string("[ ") + '\x18' + "  " + '\x19' + "  PageUp  PageDown ]      Any Other Key To Return",
          14, 9);
}

// Draws the first lines of the list and lets the player scroll it; `count`
// is the last line that may be scrolled to.
void ShowLines(Qelvar& qv, int stored, int count) {
  int first = 1;
  int last = std::min(kLibraryWindowLines, stored);
  for (int i = first; i <= last; ++i) DrawListLine(qv, i, kLinesTop + 8 * (i - first));
  ShowHelpLine(qv);
  ViewTextLines(qv, first, last, count, qv.cfg.sound != 0);
}

void ShowFile(Qelvar& qv, const std::string& name, const std::string& path) {
  const bool exists =
      !path.empty() && path.find_first_of("*?") == std::string::npos && qv.platform.host.FileExists(path);
  if (!exists) {
    if (UpperCase(Right(name, 4)) == ".LIB")
      ShowMessage(qv, "You are missing QELVAR's " + name + " file.", 0);
    else
      ShowMessage(qv, "Use F4 first, to create this data!", 0);
    return;
  }
  const int count = LoadLibraryFile(qv, path);
  if (count < 0) {
    ShowMessage(qv, Left("Unable to read " + name, 79), 0);
    return;
  }
  qv.platform.display.FillBox(9, 9, 630, 193, 7);
  ShowLines(qv, count, count);
}

void ShowSection(Qelvar& qv, std::string_view key, int maximum) {
  switch (LoadStatisticsSection(qv, key, maximum)) {
    case SectionResult::NoFile:
      ShowMessage(qv, "DATA NOT FOUND!  Use F4 and run SCAN A LOG FILE first.", 0);
      return;
    case SectionResult::NotFound:
      ShowMessage(qv, "Data Not Found In .DAT File!", 0);
      return;
    case SectionResult::Unreadable:
      ShowMessage(qv, Left("Unable to read " + StatisticsFile(qv), 79), 0);
      return;
    case SectionResult::Found:
      break;
  }
  const int stored = static_cast<int>(qv.screen.textLines.size());
  // The last stored line, normally the dashes that close the section, is
  // not scrolled to.
  ShowLines(qv, stored, stored - 1);
}

void ShowScrollback(Qelvar& qv) {
  std::vector<std::string>& lines = qv.screen.textLines;
  lines.clear();
  // The hundred lines with the newest last; while fewer have come, the
  // first ones are empty.
  const int missing = 100 - qv.term.historyCount;
  for (int i = 1; i <= 100; ++i) lines.push_back(WindowLine(HistoryLine(qv, i - missing)));
  int first = 100 - kLibraryWindowLines + 1;
  int last = 100;
  int count = 100;
  for (int i = first; i <= last; ++i) DrawListLine(qv, i, kLinesTop + 8 * (i - first));
  ShowHelpLine(qv);
  ViewTextLines(qv, first, last, count, qv.cfg.sound != 0);
}

void ShowOtherFile(Qelvar& qv) {
  ListFiles(qv);
  DrawText(qv, "List of files in current directory.", 176, 177, 0, 7);
  // 81 characters: in 7-pixel steps they fit the window, centred.
  DrawText(qv, "To access other files, enter path along with file name on the command bar below.", 36, 185, 4,
           7, 7);
  ClearMessageBar(qv);
  BarText(qv, 25, "Enter name of file to view:", 14, 9);
  const std::string name = EditField(qv, 43, 43, 34, 137, 257);
  if (qv.core.shuttingDown) return;
  ShowFile(qv, name, name);
}

// The pictures of the sixteen panel buttons, each on a button of its own
// above its caption, in the order of the captions.
void ShowIconHelp(Qelvar& qv) {
  struct Place {
    IconIndex icon;
    int centre;
  };
  static const Place kRows[3][6] = {
      {{kIconF1, 76}, {kIconF2, 204}, {kIconF3, 328}, {kIconF4, 452}, {kIconF5, 576}, {kIconCount, 0}},
      {{kIconF6, 70}, {kIconF7, 194}, {kIconF8, 318}, {kIconF9, 458}, {kIconF10, 574}, {kIconCount, 0}},
      {{kIconCtrlX, 72},
       {kIconCtrlZ, 168},
       {kIconCtrlY, 276},
       {kIconCtrlC, 380},
       {kIconCtrlP, 476},
       {kIconCtrlB, 580}},
  };
  static const int kButtonTop[3] = {20, 81, 142};
  Display& d = qv.platform.display;
  for (int row = 0; row < 3; ++row) {
    for (const Place& place : kRows[row]) {
      if (place.icon == kIconCount) continue;
      const int x = place.centre - 26;
      const int y = kButtonTop[row];
      DrawPanelBox(qv, x, y, 52, 25, 15, 8, 7, 1);
      if (static_cast<size_t>(place.icon) >= qv.screen.icons.size()) continue;
      const Image& image = qv.screen.icons[place.icon];
      if (image.size() < 2) continue;
      d.PutImage(x + 26 - image[0] / 2, y + 13 - image[1] / 2, image);
    }
  }
  DrawText(qv, "  Ship's           Ship          Capture          Data          Display", 36, 48, 8, 7);
  DrawText(qv, " Library          Control        A  File          Menu            Map   ", 36, 56, 8, 7);
  DrawText(qv, "Level Diagram    Macro Menu    Configuration     Shell To DOS   Run Another", 18, 109, 8, 7);
  DrawText(qv, "   Mapper                           Menu                          Program", 18, 117, 8, 7);
  DrawText(qv, "Exit       Toggle        Reset       Capture     Printer       Black", 56, 170, 8, 7);
  DrawText(qv, " QELVAR   Display Mode   Database     CIM Files     Menu          Box", 40, 178, 8, 7);
  WaitForReturnToMenu(qv);
}

void ShowPortClasses(Qelvar& qv) {
  DrawText(qv, "Fuel Ore   Organics   Equipment", 206, 28, 4, 7, 7);
  DrawText(qv, std::string(40, '\xcd'), 170, 38, 8, 7, 7);
  static const char* const kPatterns[9] = {
      "Buy        Buy        Sell", "Buy        Sell       Buy",  "Sell       Buy        Buy",
      "Sell       Sell       Buy",  "Sell       Buy        Sell", "Buy        Sell       Sell",
      "Sell       Sell       Sell", "Buy        Buy        Buy",  "Buy        Buy        Buy"};
  for (int k = 1; k <= 9; ++k) {
    const int y = 50 + 13 * (k - 1);
    DrawText(qv, "Class " + std::to_string(k), 120, y, 8, 7, 7);
    DrawText(qv, kPatterns[k - 1], 220, y, 0, 7, 7);
  }
  WaitForReturnToMenu(qv);
}

void RunEntry(Qelvar& qv, char letter) {
  const std::string& game = qv.core.GameName;
  auto catalogue = [&](const char* name) { ShowFile(qv, name, FindDataFile(qv, name)); };
  auto report = [&](const char* extension) {
    const std::string name = game + extension;
    ShowFile(qv, name, name);
  };
  switch (letter) {
    case 'A':
      ShowIconHelp(qv);
      break;
    case 'B':
      ShowScrollback(qv);
      break;
    case 'C':
      catalogue("QVPLANET.LIB");
      break;
    case 'D':
      catalogue("QVSHIP.LIB");
      break;
    case 'E':
      ShowPortClasses(qv);
      break;
    case 'F':
      ShowSection(qv, "e Ports:", 50);
      break;
    case 'G':
      report(".Trd");
      break;
    case 'H':
      report(".One");
      break;
    case 'I':
      report(".Bst");
      break;
    case 'J':
      report(".End");
      break;
    case 'K':
      report(".Dat");
      break;
    case 'L':
      ShowOtherFile(qv);
      break;
    case 'M':
      ShowSection(qv, "ventory:", 25);
      break;
    case 'N':
      ShowSection(qv, "Planets:", 200);
      break;
    case 'O':
      ShowSection(qv, "ocation:", 50);
      break;
    case 'P':
      ShowSection(qv, "ighters:", 300);
      break;
    case 'Q':
      ShowSection(qv, "d Mines:", 300);
      break;
    case 'R':
      report(".Ast");
      break;
    case 'S':
      report(".Bub");
      break;
    default:
      break;
  }
}

}  // namespace

int LoadLibraryFile(Qelvar& qv, std::string_view path) {
  std::vector<std::string>& lines = qv.screen.textLines;
  lines.clear();
  LineSource source(qv, path);
  std::string line;
  while (static_cast<int>(lines.size()) < kLibraryMaxLines && source.Next(line))
    lines.push_back(WindowLine(line));
  // A file that could not be read is told apart from an empty one.
  if (source.Failed()) {
    lines.clear();
    return -1;
  }
  return static_cast<int>(lines.size());
}

SectionResult LoadStatisticsSection(Qelvar& qv, std::string_view key, int maximum) {
  std::vector<std::string>& lines = qv.screen.textLines;
  lines.clear();
  const std::string file = StatisticsFile(qv);
  if (!qv.platform.host.FileExists(file)) return SectionResult::NoFile;
  // Blanks an editor left at a line's end do not hide a header or the dashes.
  auto endsWith = [](const std::string& line, std::string_view tail) {
    return Right(RTrim(line), static_cast<int>(tail.size())) == tail;
  };
  LineSource source(qv, file);
  std::string line;
  bool found = false;
  while (source.Next(line)) {
    if (endsWith(line, key)) {
      found = true;
      break;
    }
  }
  if (source.Failed()) return SectionResult::Unreadable;
  if (!found) return SectionResult::NotFound;
  lines.push_back(WindowLine(line));
  while (static_cast<int>(lines.size()) < maximum && source.Next(line)) {
    lines.push_back(WindowLine(line));
    if (endsWith(line, "--------")) break;
  }
  return SectionResult::Found;
}

void ViewTextLines(Qelvar& qv, int& first, int& last, int& count, bool sound) {
  // Short lists are scrolled as a window's worth of lines.
  if (last < kLibraryWindowLines) last = count = kLibraryWindowLines;
  auto beep = [&] {
    if (sound) PlayTone(qv, 800, 4, true);
  };
  for (;;) {
    const std::string key = WaitKey(qv);
    if (key.empty() || qv.core.shuttingDown) return;
    if (key.size() == 1) return;
    switch (static_cast<unsigned char>(key[1])) {
      case Scan::Up:
        if (first <= 1) {
          beep();
          last = kLibraryWindowLines;
        } else {
          --first;
          --last;
          ScrollTextWindow(qv, 3, 3, 24, 79, -1, true);
          DrawListLine(qv, first, kLinesTop);
        }
        break;
      case Scan::Down:
        // The window's last line may stand past `count` (a section's
        // closing dashes): that is the end too.
        if (last >= count) {
          beep();
        } else {
          ++first;
          ++last;
          ScrollTextWindow(qv, 3, 3, 24, 79, 1, true);
          DrawListLine(qv, last, kLinesBottom);
        }
        break;
      case Scan::PgDn:
        if (last >= count) {
          beep();
        } else {
          // The old last line heads the new page, and the page is a
          // window's worth of lines, so no line is ever skipped.
          first = last;
          last = first + kLibraryWindowLines - 1;
          if (count < last) {
            last = count;
            first = count - kLibraryWindowLines + 1;
          }
          DrawPage(qv, first);
        }
        break;
      case Scan::PgUp:
        if (first <= 1) {
          beep();
        } else {
          last = first;
          first = last - kLibraryWindowLines + 1;
          if (first < 1) {
            first = 1;
            last = kLibraryWindowLines;
          }
          DrawPage(qv, first);
        }
        break;
      default:
        break;
    }
  }
}

void ShipsLibrary(Qelvar& qv) {
  Display& d = qv.platform.display;
  const int row = d.CursorRow(), col = d.CursorCol();
  const bool split = qv.screen.SplitLayout();
  if (split) PressButton(qv, 1, 8, 15);
  const Image saved = d.GetImage(0, 0, 639, 200);
  DrawFrame(qv, 0, 0, 640, 201, 15, 8, 7);
  DrawPanelBox(qv, 7, 6, 627, 189, 8, 15, 7, 0);
  DrawMenu(qv);
  for (;;) {
    const std::string key = WaitKey(qv);
    if (key.empty() || qv.core.shuttingDown) break;
    if (key == "\r" || key == "\x1b") break;
    // The whole menu goes, the right-hand column's longest entries too.
    d.FillBox(9, 8, 631, 193, 7);
    if (key.size() == 1) RunEntry(qv, UpperCase(key)[0]);
    if (qv.core.shuttingDown) break;
    DrawMenu(qv);
  }
  d.FillBox(0, 0, 639, 201, 0);
  d.PutImage(0, 0, saved);
  qv.screen.textLines.clear();
  ClearMessageBar(qv);
  if (split) PressButton(qv, 1, 15, 8);
  d.Locate(row, col);
}
