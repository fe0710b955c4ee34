#include "mapper/mapper_command.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "core/qelvar.h"
#include "core/settings.h"
#include "core/text.h"
#include "macros/macro_runner.h"
#include "mapper/routes.h"
#include "terminal/line_pump.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

constexpr char kCr = '\r';
// The universe scan's progress bar in the control panel.
constexpr int kBarTop = 213;
constexpr int kBarBottom = 220;
constexpr int kBarLastColumn = 267;
// How long the end of a run waits for the computer prompt after its Q.
constexpr double kLeaveSeconds = 5.0;
// The plotter asks whether to clear the avoided sectors when they block
// every route; Enter keeps them.
constexpr std::string_view kAvoidsQuestion = "ds? ";

bool Stopping(Qelvar& qv) { return qv.core.shuttingDown || qv.platform.ShutdownRequested(); }

bool WaitSatisfied(const std::string& wait, const std::string& line) {
  if (wait == ":") return line == kInterrogationPrompt;
  return line.ends_with(wait);
}

// WatchMode 6: a route line is kept and its sectors marked seen; the
// plotter's own prompts and the interrogation prompt are not kept. What one
// plot keeps is bounded: past kMostPlotBytes the game floods, nothing more
// is kept and the plot ends.
void RouteLineRule(Qelvar& qv, const std::string& line) {
  MapperState& m = qv.mapper;
  if (m.halt == MapperState::Halt::kFlooded) return;
  if (line.starts_with("FM") || Mid(line, 3, 2) == "TO") return;
  const bool route = line.find('>') != std::string::npos;
  if (!route && (line.empty() || line[0] == ':')) return;
  m.plotBytes += static_cast<long>(line.size()) + 2;
  if (m.plotBytes > kMostPlotBytes) {
    m.halt = MapperState::Halt::kFlooded;
    return;
  }
  WriteMapperLine(qv, line);
  if (!route) return;
  MarkRouteSeen(qv, line);
  if (!m.keepPlotText) return;
  if (!m.plotText.empty()) m.plotText += ' ';
  m.plotText += line;
}

// WatchMode 12: one more received line of the reports.
void ScanLineRule(Qelvar& qv) {
  MapperState& m = qv.mapper;
  if (++m.lineCounter < std::max(m.barStep, 1)) return;
  m.lineCounter = 0;
  m.barColumn = std::min(m.barColumn + 1, kBarLastColumn);
  qv.platform.display.Line(m.barColumn, kBarTop, m.barColumn, kBarBottom, 12);
}

void LineRule(Qelvar& qv) {
  if (qv.term.WatchMode == 6) RouteLineRule(qv, qv.term.LineBuffer);
  if (qv.term.WatchMode == 12) ScanLineRule(qv);
}

// One Enter for each time the line comes to end with the question.
void AnswerAvoidsQuestion(Qelvar& qv) {
  MapperState& m = qv.mapper;
  if (!qv.term.LineBuffer.ends_with(kAvoidsQuestion)) {
    m.avoidsAnswered = false;
    return;
  }
  if (m.avoidsAnswered) return;
  qv.platform.line.SendText("\r");
  m.avoidsAnswered = true;
}

}  // namespace

bool MapperCommand(Qelvar& qv, std::string& command, double seconds) {
  const bool bounded = seconds > 0;
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  MacroState& macro = qv.macro;
  SerialLink& line = qv.platform.line;
  const std::string whole = command;
  bool waiting = false;
  std::string wait;
  const std::function<bool(char)> afterByte = [&](char byte) {
    if (byte == kCr) LineRule(qv);
    if (waiting && WaitSatisfied(wait, qv.term.LineBuffer)) {
      waiting = false;
      return true;
    }
    return false;
  };
  for (;;) {
    // A key typed ahead is dropped, but an ESC among them is kept.
    waiting = false;
    std::string typed = bounded ? std::string() : ReadKeyNow(qv);
    if (Stopping(qv)) return false;
    if (IsEscape(typed)) macro.AbortKey = typed;
    for (;;) {
      if (!waiting) {
        MacroStep step = NextMacroStep(qv, command, whole);
        if (Stopping(qv)) return false;
        wait = std::move(step.WaitText);
        if (!step.SendText.empty()) {
          line.SendText(step.SendText);
          waiting = true;
        }
        if (wait.empty()) waiting = false;
      }
      if (line.CarrierLost() == 1) {
        // The mapper's levels end at once: nobody is left to answer. Its
        // panel covers the terminal, so the notice waits for the main loop.
        if (qv.mapper.endOnDrop) {
          qv.mapper.halt = MapperState::Halt::kDropped;
          return false;
        }
        NoCarrierNotice(qv);
      }
      if (IsEscape(macro.AbortKey)) return false;
      if (qv.mapper.halt == MapperState::Halt::kFlooded && !bounded) return false;
      AnswerAvoidsQuestion(qv);
      const bool idle = waiting && line.Buffered() == 0 && line.BytesWaiting() == 0;
      if (bounded) {
        const auto now = Clock::now();
        if (now >= deadline || line.CarrierLost() == 1) return false;
        IdleWithoutKeys(qv);
        if (idle) qv.platform.Idle(kRoutinePollMs);
      } else {
        macro.AbortKey = idle ? PollKey(qv, kRoutinePollMs) : ReadKeyNow(qv);
      }
      if (Stopping(qv) || IsEscape(macro.AbortKey)) return false;
      if (PumpLineBytes(qv, afterByte) > 0) qv.platform.Idle(0);  // the window keeps drawing
      if (qv.mapper.halt == MapperState::Halt::kFlooded && !bounded) return false;
      if (!waiting) break;
    }
    if (command.find_first_not_of(" \t") == std::string::npos) return true;
  }
}

void LeaveInterrogation(Qelvar& qv) {
  if (!qv.mapper.interrogating) return;
  qv.term.WatchMode = 0;
  // A game that flooded would bury its prompt: the Q goes out unawaited.
  std::string leave = qv.mapper.halt == MapperState::Halt::kFlooded ? "{send Q}" : "{send Q}{%9}";
  MapperCommand(qv, leave, kLeaveSeconds);
  qv.mapper.interrogating = false;
}

bool AccessSequence(const Qelvar& qv, std::string* out) {
  std::string setting = ConfigSetting(qv, "access");
  std::string bytes;
  size_t from = 0;
  for (;;) {
    size_t comma = setting.find(',', from);
    std::string item =
        Trim(setting.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (item.empty() || item.size() > 3 ||
        !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    const int code = std::stoi(item);
    // A SEND element cannot carry its own braces, nor code 0.
    if (code < 1 || code > 255 || code == '{' || code == '}') return false;
    bytes += static_cast<char>(code);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // A leading "%" would name a variable and a final ";" would be Enter.
  if (bytes.front() == '%' || bytes.back() == ';') return false;
  *out = bytes;
  return true;
}

Interrogation EnterInterrogation(Qelvar& qv) {
  MapperState& m = qv.mapper;
  if (m.interrogating) return Interrogation::Entered;
  Display& d = qv.platform.display;
  std::string access;
  if (!AccessSequence(qv, &access)) {
    ShowPassingMessage(qv, "The access= setting of " + qv.core.GameName + ".cfg is not a list of byte codes.",
                       1);
    return Interrogation::Refused;
  }
  const int context = qv.term.PromptContext;
  if (context != 1 && context != 2) {
    const int row = d.CursorRow(), col = d.CursorCol();
    ShowPassingMessage(qv, "Need to be at the Computer or Main prompt first.", 1);
    d.Locate(row, col);
    return Interrogation::Refused;
  }
  if (context == 1) {
    std::string toComputer = "{send c}{%9}";
    if (!MapperCommand(qv, toComputer)) return Interrogation::Aborted;
  }
  // Once the sequence has gone out the game may be in the mode, so the end
  // of the run leaves it again whatever happens next.
  m.interrogating = true;
  std::string enter = "{send " + access + "}{:}";
  const bool entered = MapperCommand(qv, enter);
  m.cursorRow = d.CursorRow();
  m.cursorCol = d.CursorCol();
  return entered ? Interrogation::Entered : Interrogation::Aborted;
}

bool OpenMapperFile(Qelvar& qv, const std::string& name, bool append) {
  MapperState& m = qv.mapper;
  CloseMapperFile(qv);
  m.openFile.reset(qv.platform.host.OpenForWriting(name, append));
  m.openFileName = name;
  m.writeFailed = false;
  return m.openFile != nullptr;
}

void WriteMapperText(Qelvar& qv, std::string_view text) {
  MapperState& m = qv.mapper;
  if (!m.openFile) return;
  if (std::fwrite(text.data(), 1, text.size(), m.openFile.get()) != text.size()) m.writeFailed = true;
}

void WriteMapperLine(Qelvar& qv, std::string_view line) {
  WriteMapperText(qv, line);
  WriteMapperText(qv, "\r\n");
}

bool CloseMapperFile(Qelvar& qv) {
  MapperState& m = qv.mapper;
  if (!m.openFile) return !m.writeFailed;
  if (std::fclose(m.openFile.release()) != 0) m.writeFailed = true;
  return !m.writeFailed;
}

void ClearSeenMarks(Qelvar& qv) {
  qv.mapper.seen.assign(static_cast<size_t>(std::max(qv.cfg.UniverseSize, 0)) + 1, 0);
}

bool IsSeen(const Qelvar& qv, int sector) {
  const auto& seen = qv.mapper.seen;
  return sector >= 1 && static_cast<size_t>(sector) < seen.size() && seen[static_cast<size_t>(sector)] != 0;
}

void MarkSeen(Qelvar& qv, int sector) {
  auto& seen = qv.mapper.seen;
  if (sector >= 1 && sector <= qv.cfg.UniverseSize && static_cast<size_t>(sector) < seen.size())
    seen[static_cast<size_t>(sector)] = 1;
}

void MarkRouteSeen(Qelvar& qv, std::string_view row) {
  std::vector<std::string> elements = RouteElements(row);
  // A row of its own begins with its origin, which is seen already.
  const size_t first = !row.empty() && row[0] == ' ' ? 0 : 1;
  for (size_t i = first; i < elements.size(); ++i)
    MarkSeen(qv, RouteElementSector(elements[i], qv.cfg.UniverseSize));
}
