#include "macros/macro_files.h"

#include <exception>

#include "core/qelvar.h"
#include "core/text.h"
#include "database/line_reader.h"
#include "macros/macro_runner.h"
#include "ui/screen.h"

namespace {

// The second byte of each slot's Alt key, slot 1 first.
constexpr unsigned char kSlotScans[16] = {120, 121, 122, 123, 124, 125, 126, 127,
                                          48,  35,  23,  36,  49,  19,  47,  17};

constexpr int kFirstLineSlot = 9;
constexpr int kLastSlot = 16;

}  // namespace

int MacroSlotForScan(int scan) {
  for (int i = 0; i < 16; ++i)
    if (kSlotScans[i] == scan) return i + 1;
  return 0;
}

void ReadMacroSlotsText(Qelvar& qv, std::string_view text) {
  MacroState& m = qv.macro;
  TextLines lines{text};
  int slot = kFirstLineSlot;
  while (slot <= kLastSlot) {
    std::string line = NextTextLine(lines);
    // The piece after the last line end is a line only when it holds something.
    if (lines.eof && line.empty()) break;
    if (!line.empty() && line[0] == '\'')
      m.MacroDescriptions[slot] = Left(line.substr(1), kMacroTextLength);
    else
      m.KeyMacroTable[slot++] = Left(line, kMacroTextLength);
    if (lines.eof) break;
  }
}

std::string MacroSlotsText(const Qelvar& qv) {
  const MacroState& m = qv.macro;
  std::string text;
  for (int slot = kFirstLineSlot; slot <= kLastSlot; ++slot) {
    if (!m.MacroDescriptions[slot].empty()) text += "'" + m.MacroDescriptions[slot] + "\r\n";
    text += m.KeyMacroTable[slot] + "\r\n";
  }
  return text;
}

void LoadMacroTable(Qelvar& qv) {
  MacroState& m = qv.macro;
  for (auto& slot : m.KeyMacroTable) slot.clear();
  std::string name = FindFile(qv, "*.mac");
  for (int slot = 1; slot <= 8 && !name.empty(); ++slot) {
    m.KeyMacroTable[slot] = RTrim(name);
    name = FindFile(qv, "");
  }
  m.slotsFileUnreadable = false;
  if (!qv.platform.host.FileExists(kMacroSlotsFile)) return;
  std::string text;
  if (!qv.platform.host.ReadFile(kMacroSlotsFile, &text)) {
    m.slotsFileUnreadable = true;
    ShowMessage(qv, std::string("Cannot read ") + kMacroSlotsFile + "; it is left as it is.", 1);
    return;
  }
  ReadMacroSlotsText(qv, text);
}

bool WriteMacroSlots(Qelvar& qv) {
  if (qv.macro.slotsFileUnreadable) {
    ShowMessage(qv, std::string("Cannot read ") + kMacroSlotsFile + "; it is left as it is.", 1);
    return false;
  }
  std::string error;
  bool ok = false;
  try {
    ok = qv.platform.host.WriteFileAtomic(kMacroSlotsFile, MacroSlotsText(qv), Host::kSharedFile, &error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!ok) ShowMessage(qv, Left(std::string("Cannot write ") + kMacroSlotsFile + ": " + error, 79), 1);
  return ok;
}

bool ReadMacroFile(Qelvar& qv, std::string_view name, std::string* text) {
  std::string contents;
  if (!qv.platform.host.FileExists(name) || !qv.platform.host.ReadFile(name, &contents)) return false;
  TextLines lines{contents};
  text->clear();
  for (int i = 0; i < kMacroFileLines; ++i) {
    *text += NextTextLine(lines);
    if (lines.eof) break;
  }
  return true;
}

bool RunKeyMacro(Qelvar& qv, const std::string& key) {
  if (qv.platform.line.CarrierLost() == 1) return true;
  if (key.size() < 2) return false;
  const int slot = MacroSlotForScan(static_cast<unsigned char>(key[1]));
  if (slot == 0) return false;
  const std::string& entry = qv.macro.KeyMacroTable[slot];
  if (entry.empty()) return true;
  std::string text = entry;
  if (slot <= 8 && !ReadMacroFile(qv, entry, &text)) {
    ShowMessage(qv, Left("Cannot read " + entry, 79), 1);
    return true;
  }
  if (text.empty()) return true;
  // An ESC left over from an earlier screen must not end this run.
  qv.macro.AbortKey.clear();
  MacroRunner(qv, text);
  return true;
}
