#include "macros/macro_menu.h"

#include <string>
#include <utility>

#include "core/qelvar.h"
#include "core/text.h"
#include "macros/macro_files.h"
#include "macros/routines.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/vector_font.h"

namespace {

constexpr const char* kSlotLetters = "BHIJNRVW";
constexpr int kEditFirstColumn = 6;
constexpr int kEditLastColumn = 78;
constexpr int kSlotTextX = 40;

// The built-in routines as the menu lists them, by their Alt letters; a blank
// letter leaves a gap.
constexpr const char* kRoutineLetters = "TP DSCKOM LF";
constexpr const char* kRoutineNames[12] = {"Paired Port Trading",
                                           "Single Port Trading",
                                           "",
                                           "Credit Drainer",
                                           "Steal Equipment",
                                           "Sell/Steal/Move",
                                           "Colonize Planet",
                                           "Planet Trader",
                                           "Maintain Planet",
                                           "",
                                           "Launch Disruptors",
                                           "Fire Photon"};

int SlotRowY(int position) { return 8 + 8 * position; }  // text row position + 2

// The trading routines' limits, in the routine list's first gap (whether
// any is set; E shows them and edits them).
constexpr int kLimitsX = 32, kLimitsY = 136;
void DrawRoutineLimits(Qelvar& qv) {
  qv.platform.display.FillBox(kLimitsX, kLimitsY, 250, kLimitsY + 7, 7);
  DrawText(qv, "(E) ", kLimitsX, kLimitsY, 8, 7);
  DrawText(qv, RoutineLimitsText(qv) == "none" ? "Limits: none" : "Limits: set", kLimitsX + 32, kLimitsY, 0,
           7);
}

// The slot texts of the blue box: descriptions or macro texts.
void DrawSlotTexts(Qelvar& qv, bool descriptions) {
  const MacroState& m = qv.macro;
  for (int p = 1; p <= 8; ++p) {
    const std::string& text = descriptions ? m.MacroDescriptions[8 + p] : m.KeyMacroTable[8 + p];
    if (!text.empty()) DrawText(qv, Left(text, kMacroTextLength), kSlotTextX, SlotRowY(p), 14, 1);
  }
}

void DrawMenu(Qelvar& qv) {
  Display& d = qv.platform.display;
  DrawFrame(qv, 0, 0, 640, 200, 15, 8, 7);
  DrawPanelBox(qv, 7, 6, 627, 188, 8, 15, 7);
  DrawPanelBox(qv, 31, 11, 600, 72, 8, 15, 1);
  DrawPanelBox(qv, 100, 86, 531, 25, 8, 15, 7);
  DrawWideText(qv, 520, 188, "MACRO MENU", 9);
  DrawWideText(qv, 521, 188, "MACRO MENU", 9);
  DrawText(qv, "Hit <ENTER> to exit, or red letter of macro to edit.", 20, 175, 8, 7);
  DrawText(qv, "Exit this menu and use <ALT> key to run a macro.", 20, 184, 8, 7);
  // Exclusive-or colour 3 shows red on the grey face.
  for (int p = 1; p <= 8; ++p) {
    d.Locate(p + 2, 3);
    d.Print(std::string(1, kSlotLetters[p - 1]) + ":", 128 | 3);
  }
  DrawSlotTexts(qv, true);
  const MacroState& m = qv.macro;
  if (m.KeyMacroTable[1].empty()) {
    DrawText(qv, "No .MAC files found in the current directory.", 143, 90, 4, 7);
  } else {
    static const int kFileX[4] = {109, 240, 371, 502};
    for (int slot = 1; slot <= 8; ++slot) {
      const int x = kFileX[(slot - 1) % 4], y = slot <= 4 ? 90 : 99;
      DrawText(qv, "(" + std::to_string(slot) + ")", x, y, 8, 7);
      DrawText(qv, Left(m.KeyMacroTable[slot], 12), x + 26, y, 0, 7);
    }
  }
  DrawText(qv, "(U) ", 257, 124, 8, 7);
  DrawText(qv, "Unlock/Lock", 289, 124, 0, 7);
  DrawText(qv, "Underground", 289, 132, 0, 7);
  DrawText(qv, "(A) ", 257, 148, 8, 7);
  DrawText(qv, "Lower", 289, 148, 0, 7);
  DrawText(qv, "Alignment", 289, 156, 0, 7);
  for (int i = 0; i < 12; ++i) {
    const int x = i < 6 ? 32 : 430, y = 120 + 8 * (i % 6);
    const char letter = kRoutineLetters[i];
    const bool shown = letter != ' ';
    DrawText(qv, std::string("(") + letter + ") ", x, y, shown ? 8 : 7, 7);
    DrawText(qv, kRoutineNames[i], x + 32, y, shown ? 0 : 7, 7);
  }
  DrawRoutineLimits(qv);
  // The FLIP button.
  DrawPanelBox(qv, 25, 92, 50, 12, 15, 8, 7);
  for (int dx = 0; dx < 2; ++dx) {
    DrawWideText(qv, 34 + dx, 101, "F", 4);
    DrawWideText(qv, 43 + dx, 101, "LIP", 0);
  }
}

// The message bar while a slot is edited says which of its two lines it is:
// the blue box shows either kind, and nothing else tells them apart.
void ShowEditedLine(Qelvar& qv, int position, bool descriptions) {
  const std::string text = std::string("Editing the ") + (descriptions ? "description" : "macro text") +
                           " of " + kSlotLetters[position - 1] + " - after Enter, F shows the " +
                           (descriptions ? "macro texts" : "descriptions");
  ClearMessageBar(qv);
  BarText(qv, (640 - 8 * static_cast<int>(text.size())) / 2, text);
}

// Edits slot 8 + position; a macro text may not begin with "'", which the
// slot file would read back as a description. The slot file is rewritten
// only when the line was changed.
void EditSlot(Qelvar& qv, int position, bool descriptions) {
  MacroState& m = qv.macro;
  const int slot = 8 + position, row = position + 2;
  std::string& target = descriptions ? m.MacroDescriptions[slot] : m.KeyMacroTable[slot];
  std::string text = target;
  int column = kEditFirstColumn;
  // The key that ends the refusal belongs to the editor.
  std::string typedAhead;
  for (;;) {
    ShowEditedLine(qv, position, descriptions);
    LineEditor(qv, row, column, text, kEditFirstColumn, kEditLastColumn, std::exchange(typedAhead, {}));
    ClearMessageBar(qv);
    if (qv.core.shuttingDown || qv.platform.ShutdownRequested()) return;
    if (descriptions || text.empty() || text[0] != '\'') break;
    if (ShowMessage(qv, "A macro may not begin with ' (it would read back as a description).", 1))
      typedAhead = qv.core.key;
  }
  const bool changed = text != target;
  target = text;
  Display& d = qv.platform.display;
  const int y = SlotRowY(position);
  d.FillBox(35, y, 8 * kEditLastColumn - 1, y + 7, 1);
  if (!text.empty()) DrawText(qv, Left(text, kMacroTextLength), kSlotTextX, y, 14, 1);
  if (changed) WriteMacroSlots(qv);
}

}  // namespace

void MacroMenu(Qelvar& qv) {
  Display& d = qv.platform.display;
  const int row = d.CursorRow(), col = d.CursorCol();
  const bool split = qv.screen.SplitLayout();
  if (split) PressButton(qv, 7, 8, 15);
  LoadMacroTable(qv);
  const Image saved = d.GetImage(0, 0, 639, 200);
  DrawMenu(qv);
  bool descriptions = true;
  for (;;) {
    std::string key = WaitKey(qv);
    if (qv.core.shuttingDown || qv.platform.ShutdownRequested()) break;
    const std::string upper = key.size() == 1 ? UpperCase(key) : std::string();
    const size_t position = upper.empty() ? std::string::npos : std::string(kSlotLetters).find(upper[0]);
    if (position != std::string::npos) {
      EditSlot(qv, static_cast<int>(position) + 1, descriptions);
    } else if (upper == "E") {
      EditRoutineLimits(qv);
      DrawRoutineLimits(qv);
    } else if (upper == "F") {
      d.FillBox(34, 13, 627, 80, 1);
      descriptions = !descriptions;
      DrawSlotTexts(qv, descriptions);
    } else {
      break;
    }
  }
  d.PutImage(0, 0, saved);
  if (split) PressButton(qv, 7, 15, 8);
  d.Locate(row, col);
}
