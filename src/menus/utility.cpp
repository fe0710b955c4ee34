// The utility menu.
#include "menus/utility.h"

#include <algorithm>
#include <exception>

#include "core/qelvar.h"
#include "core/text.h"
#include "database/line_reader.h"
#include "menus/shell.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/vector_font.h"

namespace {

constexpr const char* kUtilityFile = "qvutil.fil";
constexpr int kShownWidth = 72;

std::string EntryText(std::string_view line) {
  return PadRight(Left(line, kUtilityEntryWidth), kUtilityEntryWidth);
}

void DrawEntries(Qelvar& qv, const UtilityEntries& entries) {
  for (int i = 0; i < kUtilityEntries; ++i) {
    std::string shown = Left(entries[i], kShownWidth);
    // A tab kept in a command line shows as the blank it stands for.
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    DrawText(qv, shown, 40, 16 + 8 * i, 14, 1);
  }
}

// The EDIT and RUN buttons: raised, or sunken while they work.
void DrawButton(Qelvar& qv, int x, const char* letter, int letterX, const char* rest, int restX,
                bool sunken) {
  DrawPanelBox(qv, x, 97, 100, 12, sunken ? 8 : 15, sunken ? 15 : 8, 7, 1);
  DrawText(qv, letter, letterX, 100, 4, 7);
  DrawText(qv, rest, restX, 100, 8, 7);
}
void DrawEditButton(Qelvar& qv, bool sunken) { DrawButton(qv, 85, "E", 117, "DIT", 126, sunken); }

void DrawMenu(Qelvar& qv, const UtilityEntries& entries) {
  DrawFrame(qv, 0, 0, 640, 123, 15, 8, 7);
  DrawPanelBox(qv, 7, 6, 627, 111, 8, 15, 7, 0);
  DrawPanelBox(qv, 28, 12, 595, 78, 8, 15, 1, 0);
  DrawEditButton(qv, false);
  DrawButton(qv, 455, "R", 492, "UN", 501, false);
  DrawWideText(qv, 270, 107, "UTILITY MENU", 9);
  DrawWideText(qv, 271, 107, "UTILITY MENU", 9);
  DrawEntries(qv, entries);
}

// Edits one entry in place on its row of the list, from the column where it
// is shown (6) to column 72: at most 66 characters.
constexpr int kEditFirstColumn = 6;
constexpr int kEditLastColumn = 72;

// True when the player changed the entry. One that was only looked at stays
// as it was, also when it is longer than the editor's columns.
bool EditEntry(Qelvar& qv, UtilityEntries& entries, int index) {
  const std::string before = RTrim(entries[index]);
  std::string text = before;
  int column = kEditFirstColumn;
  LineEditor(qv, index + 3, column, text, kEditFirstColumn, kEditLastColumn);
  if (qv.core.shuttingDown) return false;
  const bool changed = text != Left(before, kEditLastColumn - kEditFirstColumn);
  if (changed) entries[index] = EntryText(text);
  const int y = 16 + 8 * index;
  qv.platform.display.FillBox(35, y, 40 + 8 * kShownWidth - 1, y + 7, 1);
  DrawEntries(qv, entries);
  return changed;
}

}  // namespace

bool ReadUtilityFile(Qelvar& qv, UtilityEntries& entries) {
  entries.fill(std::string(kUtilityEntryWidth, ' '));
  if (!qv.platform.host.FileExists(kUtilityFile)) return true;
  // Every line the file holds is an entry, however short the file: one
  // written by hand with two short lines keeps both. Nothing past the ninth
  // line, or past an entry's width, is read into memory.
  LineSource source(qv, kUtilityFile);
  source.KeepAtMost(kUtilityEntryWidth);
  std::string line;
  for (int i = 0; i < kUtilityEntries && source.Next(line); ++i) entries[i] = EntryText(line);
  if (source.Failed()) {
    entries.fill(std::string(kUtilityEntryWidth, ' '));
    return false;
  }
  return true;
}

bool WriteUtilityFile(Qelvar& qv, const UtilityEntries& entries) {
  std::string text;
  for (const std::string& entry : entries) text += EntryText(entry) + "\r\n";
  std::string error;
  bool ok = false;
  try {
    ok = qv.platform.host.WriteFileAtomic(kUtilityFile, text, Host::kSharedFile, &error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!ok) ShowMessage(qv, CannotWriteMessage(kUtilityFile, error), 1);
  return ok;
}

int PickEntryNumber(Qelvar& qv, int count) { return ChooseLine(qv, count); }

bool UtilityMenu(Qelvar& qv) {
  Display& d = qv.platform.display;
  const int row = d.CursorRow(), col = d.CursorCol();
  const bool split = qv.screen.SplitLayout();
  if (split) PressButton(qv, 10, 8, 15);
  const Image saved = d.GetImage(0, 0, 639, 124);
  UtilityEntries entries;
  // A list that could not be read is shown empty and never written over.
  const bool readable = ReadUtilityFile(qv, entries);
  DrawMenu(qv, entries);
  if (!readable) ShowMessage(qv, "Unable to read qvutil.fil: it is left as it is.", 1);
  bool ran = false;
  bool refresh = false;
  // The file is written only when an entry was changed: leaving the menu
  // after a look leaves it as it is, byte for byte.
  bool edited = false;
  for (;;) {
    const std::string key = WaitKey(qv);
    if (key.empty() || qv.core.shuttingDown) break;
    const std::string k = UpperCase(key);
    if (k == "R" || k == "\r" || k == "\x1b") {
      if (readable && edited) WriteUtilityFile(qv, entries);
      if (k == "R") {
        const int entryRow = PickEntryNumber(qv, kUtilityEntries);
        if (entryRow == 0) break;
        ran = RunPlayerCommand(qv, RTrim(entries[entryRow - 3]), 10);
        if (ran && qv.platform.line.CarrierLost() != 1) refresh = true;
      }
      break;
    }
    if (k == "E") {
      DrawEditButton(qv, true);
      const int entryRow = PickEntryNumber(qv, kUtilityEntries);
      if (entryRow == 0) break;
      if (EditEntry(qv, entries, entryRow - 3)) edited = true;
      DrawEditButton(qv, false);
    }
  }
  if (ran) return refresh;
  d.PutImage(0, 0, saved);
  if (split) PressButton(qv, 10, 15, 8);
  d.Locate(row, col);
  return refresh;
}
