#include "macros/sector_entry.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "core/qelvar.h"
#include "core/text.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// A game that never echoes the digits gets this long before its Enter.
constexpr double kNoEchoSeconds = 5;
constexpr double kEchoFactor = 3;

SectorEntryState& Entry(Qelvar& qv) { return qv.macro.routine.sectorEntry; }

// The kind of number, as the ways of ending one tell numbers apart: its digit
// count, and whether another digit would pass the universe size.
int NumberKind(const Qelvar& qv, std::string_view digits) {
  const int64_t value = ReadWholeNumber(digits).value_or(0);
  const bool full = value * 10 > qv.cfg.UniverseSize;
  return static_cast<int>(digits.size()) * 2 + (full ? 1 : 0);
}

double SecondsSince(SteadyClock::time_point t) {
  return std::chrono::duration<double>(SteadyClock::now() - t).count();
}

void Learn(Qelvar& qv, bool endedByItself) {
  SectorEntryState& s = Entry(qv);
  s.pending = false;
  s.ended[s.kind] = endedByItself;
}

}  // namespace

void TypeSectorNumber(Qelvar& qv, std::string_view digits) {
  SectorEntryState& s = Entry(qv);
  s.kind = NumberKind(qv, digits);
  auto known = s.ended.find(s.kind);
  if (known != s.ended.end() && !known->second) {
    qv.platform.line.SendText(std::string(digits) + "\r");
    s.pending = false;
    return;
  }
  qv.platform.line.SendText(digits);
  s.pending = true;
  s.digits = digits;
  s.sentAt = SteadyClock::now();
  s.line = qv.term.lineNumber;
  s.length = qv.term.LineBuffer.size();
  s.echoed = false;
}

bool SectorNumberPending(const Qelvar& qv) { return qv.macro.routine.sectorEntry.pending; }

bool SectorNumberUnseen(const Qelvar& qv) {
  const SectorEntryState& s = qv.macro.routine.sectorEntry;
  return s.pending && !s.echoed;
}

void WatchSectorNumber(Qelvar& qv) {
  SectorEntryState& s = Entry(qv);
  if (!s.pending) return;
  const TerminalState& t = qv.term;
  if (!s.echoed && t.lineNumber != s.line) {
    // A message the game wrote before it took the digits (over its prompt,
    // which it then shows again): the echo is looked for on the new line.
    s.line = t.lineNumber;
    s.length = 0;
  }
  // A line end after the echo: the game took the number and went on.
  if (t.lineNumber != s.line) {
    Learn(qv, true);
    return;
  }
  if (!s.echoed) {
    // What came before the echo (the end of the prompt) is passed over.
    const size_t at =
        t.LineBuffer.size() >= s.length ? t.LineBuffer.find(s.digits, s.length) : std::string::npos;
    if (at == std::string::npos) return;
    s.echoed = true;
    s.echoEnd = at + s.digits.size();
    s.echoSeconds = SecondsSince(s.sentAt);
    return;
  }
  // More text after the echo on the same line: the game's next question.
  if (t.LineBuffer.size() > s.echoEnd) Learn(qv, true);
}

void EndSectorNumberWhenDue(Qelvar& qv) {
  SectorEntryState& s = Entry(qv);
  if (!s.pending) return;
  // Before its echo the number is given longer: the line may be slow.
  const double due = s.echoed ? std::max(kNumberAnswerSeconds, kEchoFactor * s.echoSeconds)
                              : std::max(kNoEchoSeconds, kEchoFactor * s.echoSeconds);
  if (SecondsSince(s.sentAt) < due) return;
  qv.platform.line.SendText("\r");
  Learn(qv, false);
}

void SettleSectorNumber(Qelvar& qv) { Entry(qv).pending = false; }

void ForgetNumberEndings(Qelvar& qv) {
  SectorEntryState& s = Entry(qv);
  s.pending = false;
  s.ended.clear();
}

void ForgetNumberEndingsOfOtherGames(Qelvar& qv) {
  SectorEntryState& s = Entry(qv);
  s.pending = false;
  if (s.game == qv.core.GameName && s.universeSize == qv.cfg.UniverseSize) return;
  s.ended.clear();
  s.game = qv.core.GameName;
  s.universeSize = qv.cfg.UniverseSize;
}
