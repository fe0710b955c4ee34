// The routines' key table, the start of every routine and what they share:
// the questions on the message bar, History searches, sector numbers as they
// are sent, the busted-port check and the running of deals at a port.
#include "macros/routines.h"

#include <algorithm>
#include <array>
#include <exception>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "macros/haggling.h"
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

// The answer letters of a question drawn over it in red.
void RedLetter(Qelvar& qv, int x, std::string_view letter) { BarText(qv, x, letter, 12, 9); }

// The line ends with a beginning of `tail` (shorter than the whole tail):
// the game is in the middle of writing that prompt.
bool EndsInsidePrompt(std::string_view line, std::string_view tail) {
  if (tail.empty()) return false;
  for (size_t n = std::min(tail.size() - 1, line.size()); n > 0; --n)
    if (line.substr(line.size() - n) == tail.substr(0, n)) return true;
  return false;
}

// A deal that ended at the main prompt ended when the prompt's ")? " came;
// its last characters may still be on their way. They are read here, so that
// the next wait for the prompt does not take them for a new one.
bool AwaitPromptTail(Qelvar& qv) {
  const std::string tail = qv.term.PromptTable[0];
  if (!EndsInsidePrompt(qv.term.LineBuffer, tail)) return true;
  return MacroWaitFor(qv, tail) && !Stopped(qv);
}

bool QuantityQuestion(std::string_view line) {
  return line.find("How many holds of") != std::string_view::npos;
}

// The sign a quantity question asks for; empty for any other line.
std::string SignOf(std::string_view line) {
  size_t at = line.find("How many holds of");
  if (at == std::string_view::npos) return {};
  std::string_view rest = line.substr(at);
  size_t sell = rest.find(" sell"), buy = rest.find(" buy");
  if (sell == std::string_view::npos && buy == std::string_view::npos) return {};
  return sell < buy ? "+" : "-";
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
  ForgetNumberEndings(qv);
  m.TradeEnded.clear();
  const int watchMode = qv.term.WatchMode;
  try {
    entry.run(qv);
  } catch (const std::exception& e) {
    ShowMessage(qv, Left(e.what(), 79), 1);
  }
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

std::string AskSector(Qelvar& qv, std::string_view question, int x) {
  BarText(qv, x, question, 14, 9);
  std::string answer = EditField(qv, SectorWidth(qv), 43, 63, 137, 490);
  qv.term.PromptTable[12] = answer;
  return answer;
}

char AskYesNo(Qelvar& qv, std::string_view question, int x) {
  ClearMessageBar(qv);
  BarText(qv, x, question, 14, 9);
  // The answer letters of "Y/N" at the end of the question in red.
  if (question.ends_with("Y/N")) {
    const int at = x + 8 * static_cast<int>(question.size() - 3);
    RedLetter(qv, at, "Y");
    RedLetter(qv, at + 16, "N");
  }
  char answer = 0;
  for (;;) {
    std::string key = WaitKey(qv);
    if (ShuttingDown(qv) || key.empty() || IsEscape(key)) break;
    std::string upper = UpperCase(key);
    if (upper == "Y" || upper == "N") {
      answer = upper[0];
      break;
    }
  }
  ClearMessageBar(qv);
  return answer;
}

void BustCheck(Qelvar& qv) {
  const auto& flags = qv.db.BustedFlags;
  const int sector = ReadSector(qv.term.PromptTable[18], qv.cfg.UniverseSize);
  if (sector > 0 && static_cast<size_t>(sector) < flags.size() && flags[static_cast<size_t>(sector)] != 0)
    qv.macro.AbortKey = "\x1b";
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

bool Stopped(Qelvar& qv) { return IsEscape(qv.macro.AbortKey) || ShuttingDown(qv); }

bool Run(Qelvar& qv, const std::string& macro, int responderMode) {
  if (ShuttingDown(qv)) return true;
  qv.macro.ResponderMode = responderMode;
  MacroRunner(qv, macro);
  return Stopped(qv);
}

std::vector<std::string> MacroSteps(std::string_view macro) {
  std::vector<std::string> elements;
  for (size_t at = macro.find('{'); at != std::string_view::npos; at = macro.find('{', at)) {
    size_t close = macro.find('}', at);
    if (close == std::string_view::npos) break;
    elements.emplace_back(macro.substr(at, close + 1 - at));
    at = close + 1;
  }
  std::vector<std::string> steps;
  for (size_t i = 0; i < elements.size(); ++i) {
    std::string word = UpperCase(elements[i].substr(0, std::min(elements[i].find(' '), elements[i].size())));
    const bool sends = word.starts_with("{SEND") || word.starts_with("{HAGGLE");
    if (sends && i + 1 < elements.size()) {
      steps.push_back(elements[i] + elements[i + 1]);
      ++i;
    } else {
      steps.push_back(elements[i]);
    }
  }
  return steps;
}

Deal RunDeal(Qelvar& qv, const std::string& macro) {
  MacroState& m = qv.macro;
  Deal result = Deal::Asking;
  for (const std::string& step : MacroSteps(macro)) {
    // A step that waits for a question of the port ("]?" for a quantity,
    // "] ?" for an offer) also ends when the game comes back to its prompt;
    // a step that waits for the prompt itself only haggles on the way. The
    // step that docks is sent at the command prompt, where a message the
    // game writes over the prompt shows the prompt again: that must not be
    // taken for the end of a deal, so it waits as any macro step does.
    const bool question = step.ends_with("]?}") || (step.ends_with("] ?}") && !step.ends_with("{T] ?}"));
    m.TradeEnded.clear();
    if (Run(qv, step, question ? 35 : 3)) return Deal::Stopped;
    if (m.TradeEnded == "X") {
      m.TradeEnded.clear();
      return AwaitPromptTail(qv) ? Deal::Ended : Deal::Stopped;
    }
    result = step.ends_with("?}") ? Deal::Asking : Deal::Ended;
  }
  return result;
}

Deal FinishDeal(Qelvar& qv) {
  for (;;) {
    Deal deal = RunDeal(qv, "{send 0;}{]?}");
    if (deal != Deal::Asking) return deal;
  }
}

std::string TradeSign(const Qelvar& qv, std::string_view fallback) {
  std::string sign = SignOf(qv.term.LineBuffer);
  for (int i = qv.term.historyCount; sign.empty() && i >= 1; --i) {
    const std::string& line = HistoryLine(qv, i);
    if (QuantityQuestion(line)) sign = SignOf(line);
  }
  return sign.empty() ? std::string(fallback) : sign;
}

void MakeOffer(Qelvar& qv, std::string_view fallback) {
  const std::string sign = TradeSign(qv, fallback);
  qv.macro.HaggleSign = sign;
  ComputeOffer(qv, sign, sign == "+" ? kSellPercentage : kBuyPercentage, qv.term.LineBuffer);
}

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

bool KnowsSectorAndPort(Qelvar& qv) {
  const auto& vars = qv.term.PromptTable;
  if (ReadSector(vars[18], qv.cfg.UniverseSize) > 0 && !Trim(vars[19]).empty()) return true;
  ShowMessage(qv, "Sector and port not known yet: show the sector (D) first.", 1);
  return false;
}

int64_t NumberIn(std::string_view text) { return ReadWholeNumber(text).value_or(0); }

bool MoveTo(Qelvar& qv, const std::string& macro, std::string_view sector) {
  const int target = ReadSector(sector, qv.cfg.UniverseSize);
  // A mined sector on the way asks whether to avoid it: "N" keeps it open.
  if (Run(qv, macro, 24)) return false;
  // A message the game writes over its prompt shows the prompt again, and
  // the wait for the prompt may have ended there, before the game answered
  // the move. The ship is there once the sector shown is the target; a few
  // more prompts are waited for, each for a while, before giving up.
  for (int more = 0; target > 0 && ReadSector(qv.term.PromptTable[18], qv.cfg.UniverseSize) != target;
       ++more) {
    if (more == 3) {
      ShowMessage(qv, "Sector " + std::to_string(target) + " was not reached.", 1);
      return false;
    }
    qv.macro.ResponderMode = 24;
    MacroWaitFor(qv, qv.term.PromptTable[0], 5);
    if (Stopped(qv)) return false;
  }
  return true;
}
