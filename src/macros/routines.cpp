// The routines' key table, the start of every routine and what they share:
// the questions on the message bar, History searches, the busted-port check,
// the running of their macros, and moving to a neighbouring sector.
#include "macros/routines.h"

#include <algorithm>
#include <array>
#include <exception>

#include "analysis/analysis_common.h"
#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "macros/macro_runner.h"
#include "macros/routine_steps.h"
#include "macros/sector_entry.h"
#include "terminal/terminal.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

const char* const kAtPort = "Need to be orbiting the port you want to access.";
const char* const kAtPlanet = "Need to be orbiting the planet you want to use.";
const char* const kAtCommand = "Need to be at QV's Main command line.";
const char* const kAtStarDock = "Need to be at Stardock's Main prompt.";

struct RoutineEntry {
  int scanCode;
  // The PromptContexts the routine may start from (0 = none more).
  std::array<int, 2> contexts;
  const char* message;
  void (*run)(Qelvar&);
};

// Position n of the table is routine n. Position 11 keeps its key code but
// runs nothing.
const std::array<RoutineEntry, 14> kRoutines = {{
    {0, {0, 0}, nullptr, nullptr},
    {20, {1, 0}, kAtPort, PairedPortTrading},    // Alt-T
    {25, {1, 0}, kAtPort, SinglePortTrading},    // Alt-P
    {32, {1, 0}, kAtPort, CreditDrainer},        // Alt-D
    {31, {1, 0}, kAtPort, StealEquipment},       // Alt-S
    {46, {1, 0}, kAtPort, SellStealMove},        // Alt-C
    {37, {1, 0}, kAtPlanet, ColonizePlanet},     // Alt-K
    {24, {1, 0}, kAtPlanet, PlanetTrader},       // Alt-O
    {50, {1, 3}, kAtPlanet, MaintainPlanet},     // Alt-M
    {38, {1, 0}, kAtCommand, LaunchDisruptors},  // Alt-L
    {33, {1, 0}, kAtCommand, FirePhoton},        // Alt-F
    {64, {0, 0}, nullptr, nullptr},
    {22, {4, 0}, kAtStarDock, UnlockUnderground},  // Alt-U
    {30, {4, 0}, kAtStarDock, LowerAlignment},     // Alt-A
}};

bool ShuttingDown(Qelvar& qv) { return qv.core.shuttingDown || qv.platform.ShutdownRequested(); }

// The sector of a "Sector  : 245 in ..." line.
int SectorOfDisplay(const Qelvar& qv, const std::string& line) {
  return static_cast<int>(ReadWholeNumber(Mid(line, 10)).value_or(0)) > 0
             ? ReadSector(Mid(line, 10), qv.cfg.UniverseSize)
             : 0;
}

// The newest display of a sector in History that is the ship's own (an
// ether probe's report shows the same display for other sectors, its
// "Probe" line two lines above): its History index, 0 when there is none.
int NewestShipDisplay(const Qelvar& qv) {
  for (int i = qv.term.historyCount; i >= 1; --i) {
    const std::string& line = HistoryLine(qv, i);
    if (!line.starts_with("Sector  :")) continue;
    if (i > 2 && HistoryLine(qv, i - 2).starts_with("Probe")) continue;
    return i;
  }
  return 0;
}

}  // namespace

// --- The start of every routine ----------------------------------------------

int RoutineForKey(std::string_view key) {
  if (key.size() != 2 || key[0] != '\0') return 0;
  const int scan = static_cast<unsigned char>(key[1]);
  for (int n = 1; n < static_cast<int>(kRoutines.size()); ++n)
    if (kRoutines[static_cast<size_t>(n)].scanCode == scan) return n;
  return 0;
}

void RunAutomationRoutine(Qelvar& qv, const std::string& key) {
  if (qv.platform.line.CarrierLost() == 1) return;
  const int n = RoutineForKey(key);
  const RoutineEntry& entry = kRoutines[static_cast<size_t>(n)];
  if (!entry.run) return;
  const int context = qv.term.PromptContext;
  if (std::find(entry.contexts.begin(), entry.contexts.end(), context) == entry.contexts.end() ||
      context == 0) {
    ShowMessage(qv, entry.message, 1);
    return;
  }
  MacroState& m = qv.macro;
  // An ESC left from an earlier screen must not end the new routine.
  m.AbortKey.clear();
  m.TradeEnded.clear();
  m.lineDropped = false;
  m.routineRunning = true;
  m.routine.run = RunAccount{};
  ForgetNumberEndingsOfOtherGames(qv);
  const int watchMode = qv.term.WatchMode;
  try {
    entry.run(qv);
  } catch (const std::exception& e) {
    ShowMessage(qv, Left(e.what(), 79), 1);
  }
  // A routine that ended with the line and said nothing of it says so now.
  if (m.lineDropped && !qv.core.shuttingDown && !m.routine.run.told) ShowMessage(qv, "Line dropped", 1);
  m.routineRunning = false;
  m.otherEnds.clear();
  m.ResponderMode = 0;
  qv.term.WatchMode = watchMode;
}

// --- Shared operations -------------------------------------------------------

HistoryHit FindInHistory(const Qelvar& qv, std::string_view text, int mode) {
  for (int i = qv.term.historyCount; i >= 1; --i) {
    const std::string& line = HistoryLine(qv, i);
    if (mode == 2) {
      if (line.starts_with(text)) return {i, 1};
    } else if (int at = InStr(line, text); at > 0) {
      return {i, at};
    }
  }
  return {};
}

std::string AskSector(Qelvar& qv, std::string_view question, int x, bool* escaped) {
  BarText(qv, x, question, 14, 9);
  std::string answer = EditField(qv, SectorWidth(qv), 43, 63, 137, 490, false, escaped);
  qv.term.PromptTable[12] = answer;
  return answer;
}

bool PortBusted(const Qelvar& qv) {
  const auto& flags = qv.db.BustedFlags;
  const int sector = ReadSector(qv.term.PromptTable[18], qv.cfg.UniverseSize);
  return sector > 0 && static_cast<size_t>(sector) < flags.size() && flags[static_cast<size_t>(sector)] != 0;
}

void BustCheck(Qelvar& qv) {
  if (PortBusted(qv)) qv.macro.AbortKey = "\x1b";
}

std::optional<int64_t> JournalCredits(std::string_view line) {
  size_t creds = line.find("creds");
  if (creds == std::string_view::npos) return std::nullopt;
  size_t end = creds;
  while (end > 0 && line[end - 1] == ' ') --end;
  size_t start = end;
  while (start > 0 && ((line[start - 1] >= '0' && line[start - 1] <= '9') || line[start - 1] == ',')) --start;
  std::string digits;
  for (char c : line.substr(start, end - start))
    if (c != ',') digits += c;
  return ReadWholeNumber(digits);
}

bool ReadPortCredits(Qelvar& qv) {
  HistoryHit hit = FindInHistory(qv, "Trade Journals", 1);
  if (hit.index == 0) return false;
  std::optional<int64_t> credits = JournalCredits(HistoryLine(qv, hit.index));
  if (!credits) return false;
  const float n = static_cast<float>(*credits);
  qv.macro.routine.creditEstimate = n + n * 0.1f;
  return true;
}

// --- Building blocks ---------------------------------------------------------

bool Stopped(Qelvar& qv) { return IsEscape(qv.macro.AbortKey) || qv.macro.lineDropped || ShuttingDown(qv); }

bool Run(Qelvar& qv, const std::string& macro, int responderMode) {
  if (ShuttingDown(qv) || qv.macro.lineDropped) return true;
  qv.macro.ResponderMode = responderMode;
  MacroRunner(qv, macro);
  return Stopped(qv);
}

int RunUntil(Qelvar& qv, const std::string& macro, const std::vector<std::string>& ends, int responderMode) {
  MacroState& m = qv.macro;
  m.otherEnds = ends;
  const bool stopped = Run(qv, macro, responderMode);
  m.otherEnds.clear();
  if (stopped) return -1;
  return m.endedAt;
}

bool AwaitPrompt(Qelvar& qv, const std::string& promptTail) {
  const std::string tail = promptTail.empty() ? qv.term.PromptTable[0] : promptTail;
  if (tail.empty() || qv.term.LineBuffer.ends_with(tail)) return true;
  // The step ended before the prompt (on a line the game writes before it,
  // or on an early part of it): the rest is on its way, and is read here so
  // that no later wait takes it for a new prompt. A game that never shows
  // it is given a while.
  MacroWaitFor(qv, tail, 5);
  return !Stopped(qv);
}

uint64_t LineMark(const Qelvar& qv) { return qv.term.lineNumber; }

std::optional<std::string> LineSince(const Qelvar& qv, uint64_t mark, std::string_view text) {
  const uint64_t completed = qv.term.lineNumber - std::min(mark, qv.term.lineNumber);
  const int count =
      static_cast<int>(std::min<uint64_t>(completed, static_cast<uint64_t>(qv.term.historyCount)));
  for (int k = 0; k < count; ++k) {
    const std::string& line = HistoryLine(qv, qv.term.historyCount - k);
    if (line.find(text) != std::string::npos) return line;
  }
  return std::nullopt;
}

bool SaidSince(const Qelvar& qv, uint64_t mark, std::string_view text) {
  return qv.term.LineBuffer.find(text) != std::string::npos || LineSince(qv, mark, text).has_value();
}

bool OutOfTurnsSince(const Qelvar& qv, uint64_t mark) {
  return SaidSince(qv, mark, "enough turns left") || SaidSince(qv, mark, "have any turns left") ||
         SaidSince(qv, mark, "out of turns");
}

int64_t NumberIn(std::string_view text) { return ReadWholeNumber(text).value_or(0); }

// --- Ports -------------------------------------------------------------------

std::optional<std::string> PortOfCurrentSector(const Qelvar& qv) {
  const int display = NewestShipDisplay(qv);
  const int here = ReadSector(qv.term.PromptTable[18], qv.cfg.UniverseSize);
  if (display == 0 || here == 0 || SectorOfDisplay(qv, HistoryLine(qv, display)) != here) return std::nullopt;
  for (int i = display + 1; i <= qv.term.historyCount; ++i) {
    const std::string& line = HistoryLine(qv, i);
    if (line.starts_with("Ports   :")) {
      const int at = InStr(line, "Class", 12);
      return at > 0 ? Mid(line, at, 7) : std::string("Class ?");
    }
    // The display ends with its warps; a port line comes before them.
    if (line.starts_with("Warps to Sector(s)") || line.starts_with("Sector  :")) break;
  }
  return std::string();
}

bool AtTradingPort(Qelvar& qv) {
  std::optional<std::string> port = PortOfCurrentSector(qv);
  if (!port) {
    // Nothing in sight says what is here: the sector is shown first.
    if (Run(qv, "{send d}{%0}")) return false;
    port = PortOfCurrentSector(qv);
  }
  if (!port) {
    ShowMessage(qv, "Sector not known yet: show the sector (D) first.", 1);
    return false;
  }
  if (port->empty()) {
    ShowMessage(qv, "No port here", 1);
    return false;
  }
  qv.term.PromptTable[19] = *port;
  if (ClassLetters(*port).empty()) {
    ShowMessage(qv, "The port here does not trade", 1);
    return false;
  }
  return true;
}

int ProductIn(std::string_view text) {
  static const std::array<std::string_view, 3> kNames = {"Fuel Ore", "Organics", "Equipment"};
  int found = -1;
  size_t first = std::string_view::npos;
  for (int k = 0; k < 3; ++k) {
    const size_t at = text.find(kNames[static_cast<size_t>(k)]);
    if (at < first) first = at, found = k;
  }
  return found;
}

std::string ClassLetters(std::string_view portClass) {
  const std::string name = ClassName(portClass.empty() ? ' ' : portClass.back());
  return name.size() == 3 ? name : std::string();
}

// --- Moving ------------------------------------------------------------------

std::vector<int> WarpsInHistory(const Qelvar& qv, int sector) {
  const int newest = qv.term.historyCount;
  for (int i = newest; i >= 1; --i) {
    const std::string& line = HistoryLine(qv, i);
    if (!line.starts_with("Sector  :")) continue;
    if (ReadWholeNumber(Mid(line, 10)).value_or(0) != sector) continue;
    for (int j = i + 1; j <= newest; ++j) {
      const std::string& next = HistoryLine(qv, j);
      if (next.starts_with("Sector  :")) break;
      if (!next.starts_with("Warps to Sector(s)")) continue;
      std::vector<int> warps;
      std::string number;
      const std::string list = next.substr(std::min(next.find(':'), next.size()));
      for (char c : list + " ") {
        if (c >= '0' && c <= '9') {
          number += c;
        } else if (!number.empty()) {
          warps.push_back(static_cast<int>(ReadWholeNumber(number).value_or(0)));
          number.clear();
        }
      }
      return warps;
    }
    return {};
  }
  return {};
}

std::vector<int> KnownWarps(const Qelvar& qv, int sector) {
  std::vector<int> warps = WarpsInHistory(qv, sector);
  if (!warps.empty() || qv.db.DatabaseLoaded == 0) return warps;
  const std::string& record = RecordOf(qv, sector);
  if (IsUnexplored(qv, record)) return {};
  return RecordWarps(qv, record);
}

bool MoveTo(Qelvar& qv, const std::string& sector, std::string* why) {
  why->clear();
  const int target = ReadSector(sector, qv.cfg.UniverseSize);
  qv.term.PromptTable[13] = Trim(sector);
  const uint64_t mark = LineMark(qv);
  // Mined sectors on the way ask whether to avoid them: "N" keeps them
  // open. A course of several warps is declined.
  if (Run(qv, "{sector %13}{%0}", 26)) return false;
  return Arrived(qv, target, mark, true, why);
}

bool Arrived(Qelvar& qv, int target, uint64_t mark, bool neighbour, std::string* why) {
  why->clear();
  const int from = ReadSector(qv.term.PromptTable[18], qv.cfg.UniverseSize);
  // A message the game writes over its prompt shows the prompt again, and
  // the wait for the prompt may have ended there, before the game answered
  // the move. The ship is there once the sector shown is the target; a few
  // more prompts are waited for, each for a while, before giving up.
  for (int more = 0; target > 0 && ReadSector(qv.term.PromptTable[18], qv.cfg.UniverseSize) != target;
       ++more) {
    if (OutOfTurnsSince(qv, mark)) {
      *why = "Out of turns";
      return false;
    }
    if (neighbour &&
        (SaidSince(qv, mark, "Engage the Autopilot?") || SaidSince(qv, mark, "TransWarp drive?"))) {
      *why = "Sector " + std::to_string(target) + " is not next to sector " + std::to_string(from);
      return false;
    }
    if (more == 3) {
      *why = "Sector " + std::to_string(target) + " was not reached";
      return false;
    }
    qv.macro.ResponderMode = neighbour ? 26 : 24;
    MacroWaitFor(qv, qv.term.PromptTable[0], 5);
    if (Stopped(qv)) return false;
  }
  return true;
}
