// The account of a trading routine's run: its passes, the credits and turns
// the port screens showed, the limits the player set beforehand, and the
// summary at its end; and the macro menu's editor of those limits.
#include <cstdio>
#include <string>

#include "core/qelvar.h"
#include "core/settings.h"
#include "core/text.h"
#include "macros/routine_steps.h"
#include "macros/routines.h"
#include "menus/configuration.h"
#include "terminal/terminal.h"
#include "ui/screen.h"

namespace {

RunAccount& Account(Qelvar& qv) { return qv.macro.routine.run; }

// 12345678 as "12,345,678".
std::string Commas(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

// A limit as the settings keep it: a whole number, or nothing (no limit).
std::optional<int64_t> Setting(const Qelvar& qv, std::string_view key) {
  const std::string text = Trim(ConfigSetting(qv, key));
  if (text.empty()) return std::nullopt;
  return ReadWholeNumber(text);
}

// The digits of a text ("12,345 credits" gives 12345); nothing without any.
std::optional<int64_t> Digits(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.empty() || digits.size() > 15) return std::nullopt;
  return ReadWholeNumber(digits);
}

// A limit as the player typed it: digits, perhaps grouped by commas
// ("1,000,000"), and nothing else; "12abc" is no limit of 12.
std::optional<int64_t> TypedLimit(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digits += c;
    else if (c != ',')
      return std::nullopt;
  }
  if (digits.empty() || digits.size() > 15) return std::nullopt;
  return ReadWholeNumber(digits);
}

}  // namespace

void BeginRun(Qelvar& qv, std::string_view routineName) {
  RunAccount& a = Account(qv);
  a = RunAccount{};
  a.open = true;
  a.routine = routineName;
  a.passLimit = Setting(qv, kPassLimitSetting).value_or(0);
  a.turnsLimit = Setting(qv, kTurnsLimitSetting);
  a.creditsLimit = Setting(qv, kCreditsLimitSetting).value_or(0);
}

void CountPass(Qelvar& qv) { ++Account(qv).passes; }

void ReadRunFigures(Qelvar& qv, uint64_t mark) {
  RunAccount& a = Account(qv);
  if (!a.open) return;
  const uint64_t completed = qv.term.lineNumber - std::min(mark, qv.term.lineNumber);
  const int count =
      static_cast<int>(std::min<uint64_t>(completed, static_cast<uint64_t>(qv.term.historyCount)));
  for (int i = qv.term.historyCount - count + 1; i <= qv.term.historyCount; ++i) {
    const std::string& line = HistoryLine(qv, i);
    if (line.starts_with("You have ") && line.find(" credits") != std::string::npos) {
      if (auto credits = Digits(line.substr(9, line.find(" credits") - 9))) {
        if (!a.firstCredits) a.firstCredits = credits;
        a.lastCredits = credits;
      }
    } else if (line.starts_with("One turn deducted, ") && line.find(" turns left") != std::string::npos) {
      if (auto left = Digits(line.substr(19, line.find(" turns left") - 19))) {
        // The first docking's turn counts as used.
        if (!a.firstTurns) a.firstTurns = *left + 1;
        a.lastTurns = left;
      }
    }
  }
}

std::string LimitReached(const Qelvar& qv) {
  const RunAccount& a = qv.macro.routine.run;
  if (a.passLimit > 0 && a.passes >= a.passLimit) return std::to_string(a.passes) + " passes done";
  if (a.turnsLimit && a.lastTurns && *a.lastTurns <= *a.turnsLimit)
    return "Turns left fell to " + Commas(*a.lastTurns);
  if (a.creditsLimit > 0 && a.lastCredits && *a.lastCredits >= a.creditsLimit)
    return "Credits reached " + Commas(*a.lastCredits);
  return {};
}

std::string RunSummary(const Qelvar& qv) {
  const RunAccount& a = qv.macro.routine.run;
  std::string s = std::to_string(a.passes) + (a.passes == 1 ? " pass, " : " passes, ");
  const int64_t gained = a.firstCredits && a.lastCredits ? *a.lastCredits - *a.firstCredits : 0;
  const int64_t used = a.firstTurns && a.lastTurns ? *a.firstTurns - *a.lastTurns : 0;
  s += Commas(gained) + " credits gained, " + Commas(used) + (used == 1 ? " turn used" : " turns used");
  if (used > 0) s += ", " + Commas(gained / used) + " credits a turn";
  return s;
}

void EndRun(Qelvar& qv, const std::string& why) {
  RunAccount& a = Account(qv);
  if (qv.core.shuttingDown) return;
  if (qv.macro.lineDropped && why.empty()) return EndRun(qv, "Line dropped");
  // The program is closing (its window, the end of a key script, a signal):
  // the capture file says so rather than that the player pressed ESC.
  if (why.empty() && qv.platform.ShutdownRequested()) return EndRun(qv, "Program closed");
  if (!why.empty()) ShowMessage(qv, Left(why, 79), 1);
  a.told = true;
  if (!a.open) return;
  a.open = false;
  const std::string summary = RunSummary(qv);
  ShowMessage(qv, Left(summary, 79), 0);
  // Into the capture file as a line of the program's own, beside the game's
  // lines; the game's unfinished line (its prompt) is left as it is.
  TerminalState& t = qv.term;
  if (t.CaptureState == "ON" && t.captureFile) {
    const std::string line = a.routine + " ended" + (why.empty() ? std::string(" (ESC)") : " (" + why + ")") +
                             ": " + summary + "\r\n";
    std::fwrite(line.data(), 1, line.size(), t.captureFile.get());
    std::fflush(t.captureFile.get());
  }
}

// --- The limits, set in the macro menu -----------------------------------------

std::string RoutineLimitsText(const Qelvar& qv) {
  std::string s;
  auto add = [&s](const std::string& part) { s += (s.empty() ? "" : ", ") + part; };
  if (auto n = Setting(qv, kPassLimitSetting); n && *n > 0) add(Commas(*n) + " passes");
  if (auto n = Setting(qv, kTurnsLimitSetting)) add("turns left " + Commas(*n));
  if (auto n = Setting(qv, kCreditsLimitSetting); n && *n > 0) add(Commas(*n) + " credits");
  return s.empty() ? "none" : s;
}

void EditRoutineLimits(Qelvar& qv) {
  struct Question {
    const char* key;
    const char* text;
  } const questions[] = {
      {kPassLimitSetting, "Stop after how many passes? (Enter: no limit)"},
      {kTurnsLimitSetting, "Stop when turns left fall to? (Enter: no limit)"},
      {kCreditsLimitSetting, "Stop when credits reach? (Enter: no limit)"},
  };
  ShowMessage(qv, "Routine limits now: " + RoutineLimitsText(qv), 0);
  std::string answers[3];
  for (int i = 0; i < 3; ++i) {
    ClearMessageBar(qv);
    BarText(qv, 8, questions[i].text, 14, 9);
    bool escaped = false;
    const int x = 8 + 8 * (static_cast<int>(std::string_view(questions[i].text).size()) + 1);
    answers[i] = Trim(EditField(qv, 9, 43, x / 8 + 1, 137, x, false, &escaped));
    ClearMessageBar(qv);
    // ESC leaves every limit as it was.
    if (escaped || qv.core.shuttingDown) return;
    if (!answers[i].empty() && !TypedLimit(answers[i])) {
      ShowMessage(qv, "A whole number, please (or Enter for no limit).", 1);
      --i;
    }
  }
  for (int i = 0; i < 3; ++i) {
    std::optional<int64_t> n = answers[i].empty() ? std::nullopt : TypedLimit(answers[i]);
    SetConfigSetting(qv, questions[i].key, n ? std::to_string(*n) : std::string());
  }
  WriteConfigurationFile(qv);
  ShowMessage(qv, "Routine limits: " + RoutineLimitsText(qv), 0);
}
