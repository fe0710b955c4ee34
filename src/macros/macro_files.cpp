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

namespace {

// The longest line of a slot file that is used: a description's "'" and its
// 72 characters.
constexpr size_t kSlotLineKept = kMacroTextLength + 1;
// A macro file's lines are used whole; one longer than this is cut (no macro
// the player types comes near it, a damaged file may be one endless line).
constexpr size_t kMacroFileLineKept = 65536;

// Slots 9..16 from the lines `next` gives (false when none is left): reading
// stops once slot 16 has its text, so the rest of the file is never read.
template <typename NextLine>
void ReadSlotLines(Qelvar& qv, NextLine next) {
  MacroState& m = qv.macro;
  std::string line;
  int slot = kFirstLineSlot;
  while (slot <= kLastSlot && next(line)) {
    if (!line.empty() && line[0] == '\'')
      m.MacroDescriptions[slot] = Left(line.substr(1), kMacroTextLength);
    else
      m.KeyMacroTable[slot++] = Left(line, kMacroTextLength);
  }
}

}  // namespace

void ReadMacroSlotsText(Qelvar& qv, std::string_view text) {
  TextLines lines{text};
  bool done = false;
  ReadSlotLines(qv, [&](std::string& line) {
    if (done) return false;
    line = NextTextLine(lines);
    done = lines.eof;
    // The piece after the last line end is a line only when it holds something.
    return !(done && line.empty());
  });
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

void ListMacroFiles(Qelvar& qv) {
  MacroState& m = qv.macro;
  for (int slot = 1; slot <= 8; ++slot) m.KeyMacroTable[slot].clear();
  std::string name = FindFile(qv, "*.mac");
  for (int slot = 1; slot <= 8 && !name.empty(); ++slot) {
    m.KeyMacroTable[slot] = RTrim(name);
    name = FindFile(qv, "");
  }
}

void LoadMacroTable(Qelvar& qv) {
  MacroState& m = qv.macro;
  for (auto& slot : m.KeyMacroTable) slot.clear();
  ListMacroFiles(qv);
  m.slotsFileUnreadable = false;
  if (!qv.platform.host.FileExists(kMacroSlotsFile)) return;
  LineSource source(qv, kMacroSlotsFile);
  source.KeepAtMost(kSlotLineKept);
  const auto texts = m.KeyMacroTable;
  const auto descriptions = m.MacroDescriptions;
  ReadSlotLines(qv, [&](std::string& line) { return source.Next(line); });
  if (source.Failed()) {
    // What was read is not the file: the slots stay as a missing file leaves them.
    m.KeyMacroTable = texts;
    m.MacroDescriptions = descriptions;
    m.slotsFileUnreadable = true;
    ShowMessage(qv, std::string("Cannot read ") + kMacroSlotsFile + "; it is left as it is.", 1);
  }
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
  if (!ok) ShowMessage(qv, CannotWriteMessage(kMacroSlotsFile, error), 1);
  return ok;
}

bool ReadMacroFile(Qelvar& qv, std::string_view name, std::string* text) {
  if (!qv.platform.host.FileExists(name)) return false;
  LineSource source(qv, name);
  source.KeepAtMost(kMacroFileLineKept);
  text->clear();
  std::string line;
  for (int i = 0; i < kMacroFileLines && source.Next(line); ++i) *text += line;
  if (source.Failed()) text->clear();
  return !source.Failed();
}

bool RunKeyMacro(Qelvar& qv, const std::string& key) {
  if (qv.platform.line.CarrierLost() == 1) return true;
  if (key.size() < 2) return false;
  const int slot = MacroSlotForScan(static_cast<unsigned char>(key[1]));
  if (slot == 0) return false;
  // The folder as it is now: a macro file saved since the list was made has
  // its key at once.
  if (slot <= 8) ListMacroFiles(qv);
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
