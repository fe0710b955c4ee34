#include "macros/macro_runner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "core/qelvar.h"
#include "core/settings.h"
#include "core/text.h"
#include "macros/haggling.h"
#include "macros/sector_entry.h"
#include "terminal/line_pump.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace {

constexpr int kLastVariable = 23;
// The longest answer the player may type for an empty variable.
constexpr size_t kLongestAnswer = 40;

// The program is on its way out (window closed, key script used up): every
// wait gives up at once.
bool Stopping(Qelvar& qv) { return qv.core.shuttingDown || qv.platform.ShutdownRequested(); }

// A macro that cannot go on: the reason on the message bar, and nothing of it
// is left to run.
MacroStep Fail(Qelvar& qv, std::string& macroText, const std::string& message) {
  ShowMessage(qv, Left(message, 79), 1);
  macroText.clear();
  return {};
}

// The text up to the next "}" into *out, removed from text with the "}".
// False (text untouched) when there is no "}".
bool TakeUntilBrace(std::string& text, std::string* out) {
  size_t close = text.find('}');
  if (close == std::string::npos) return false;
  *out = text.substr(0, close);
  text.erase(0, close + 1);
  return true;
}

// The decimal value of a text as the arithmetic reads it: blanks skipped, a
// sign, digits and a decimal part; anything else ends the number, and a text
// without digits is 0.
double DecimalValue(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  size_t start = i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  }
  std::string number(s.substr(start, i - start));
  if (!number.empty() && number[0] == '+') number.erase(0, 1);
  double value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return std::isfinite(value) ? value : 0;
}

// A result written back into a variable: whole numbers as plain digits,
// others with the digits double precision holds, never with a leading blank.
std::string DecimalText(double v) {
  if (!std::isfinite(v)) v = 0;
  if (v == std::trunc(v) && std::fabs(v) < 9.0e18) return std::to_string(static_cast<int64_t>(v));
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16);
  return std::string(buf, result.ptr);
}

// A whole number for the division: rounded half to even, kept inside 64 bits.
int64_t WholeValue(double v) {
  v = std::clamp(std::nearbyint(v), -9.0e18, 9.0e18);
  return static_cast<int64_t>(v);
}

// The ship password: typed for a macro it shows as the ship control centre
// shows it, one "*" a character, so that it never reaches the screen, a
// screenshot or the text log.
constexpr int kShipPassword = 20;

// Reads the player's value for an empty variable on the terminal at the
// cursor, in yellow, and puts the cursor back. False when the player pressed
// ESC (AbortKey then holds it) or the program is shutting down.
bool AskVariable(Qelvar& qv, std::string* answer, bool masked) {
  Display& d = qv.platform.display;
  const int row = d.CursorRow(), col = d.CursorCol();
  Beep(qv);
  std::string typed;
  bool ok = false;
  for (;;) {
    std::string key = WaitKey(qv);
    if (Stopping(qv) || key.empty()) break;
    if (IsEscape(key)) {
      qv.macro.AbortKey = key;
      break;
    }
    if (key == "\r") {
      ok = true;
      break;
    }
    if (key.size() != 1) continue;
    unsigned char c = static_cast<unsigned char>(key[0]);
    if (c == 8) {
      if (typed.empty()) continue;
      typed.pop_back();
      int at = col + static_cast<int>(typed.size());
      if (at <= 80) {
        d.Locate(row, at);
        d.Print(" ", 14);
      }
    } else if (c >= 32 && c != 127 && typed.size() < kLongestAnswer) {
      int at = col + static_cast<int>(typed.size());
      typed += key;
      if (at <= 80) {
        d.Locate(row, at);
        d.Print(masked ? "*" : key, 14);
      }
    }
  }
  d.Locate(row, col);
  *answer = typed;
  return ok;
}

enum class Use { Send, Wait };

// A "%n" or "%n;" text replaced by variable n. For a text to send an empty
// variable is asked of the player and keeps the answer with a ";" (its
// Enter); for a text to wait for it is nothing to wait for. A value already
// ending in ";" carries its Enter, so "%n;" does not add a second one; a
// text to wait for is the value without its Enter. False when the macro
// cannot go on (the reason is shown, or the player aborted).
bool ResolveVariable(Qelvar& qv, std::string& macroText, const std::string& written, Use use,
                     std::string* out) {
  std::optional<int64_t> n = ReadWholeNumber(std::string_view(written).substr(1));
  if (!n || *n < 0 || *n > kLastVariable) {
    Fail(qv, macroText, "Incorrect Variable: " + written);
    return false;
  }
  std::string& variable = qv.term.PromptTable[static_cast<size_t>(*n)];
  if (variable.empty()) {
    if (use == Use::Wait) {
      out->clear();
      return true;
    }
    std::string answer;
    if (!AskVariable(qv, &answer, *n == kShipPassword)) {
      macroText.clear();
      return false;
    }
    variable = answer + ";";
    *out = variable;
    return true;
  }
  std::string value = *n == 18 ? LTrim(variable) : variable;
  if (use == Use::Wait) {
    // The game's line never holds an Enter: a typed answer's ";" (its Enter)
    // is not waited for, and neither is the Enter of a "%n;".
    if (!value.empty() && value.back() == ';') value.pop_back();
    *out = value;
    return true;
  }
  if (written.back() == ';' && (value.empty() || value.back() != ';')) value += '\r';
  *out = value;
  return true;
}

// The wait element after a SEND or HAGGLE: from the next "{" to its "}".
// Text before it is passed over; without a "{" the step only sends. False
// when the element is not closed or its variable cannot be used.
bool TakeWaitElement(Qelvar& qv, std::string& macroText, std::string* wait) {
  wait->clear();
  size_t open = macroText.find('{');
  if (open == std::string::npos) {
    macroText.clear();
    return true;
  }
  macroText.erase(0, open + 1);
  std::string text;
  if (!TakeUntilBrace(macroText, &text)) {
    Fail(qv, macroText, "Macro Coded Incorrectly");
    return false;
  }
  if (!text.empty() && text[0] == '%') return ResolveVariable(qv, macroText, text, Use::Wait, wait);
  *wait = text;
  return true;
}

void ResetVariables(Qelvar& qv) {
  auto& vars = qv.term.PromptTable;
  for (int i = 0; i <= 13; ++i) vars[i].clear();
  vars[0] = ConfigSetting(qv, "tail0");
  vars[9] = ConfigSetting(qv, "tail9");
}

// A SEND's text and its wait element into *step. False when the macro
// cannot go on (the reason is shown, or the player aborted).
bool SendElement(Qelvar& qv, std::string& macroText, bool wordEndedElement, MacroStep* step) {
  std::string text;
  if (!wordEndedElement && !TakeUntilBrace(macroText, &text)) {
    Fail(qv, macroText, "Macro Coded Incorrectly");
    return false;
  }
  if (!text.empty() && text[0] == '%') {
    std::string value;
    if (!ResolveVariable(qv, macroText, text, Use::Send, &value)) return false;
    text = value;
  }
  if (!text.empty() && text.back() == ';') text.back() = '\r';
  if (!TakeWaitElement(qv, macroText, &step->WaitText)) return false;
  step->SendText = text;
  return true;
}

MacroStep Send(Qelvar& qv, std::string& macroText, bool wordEndedElement) {
  MacroStep step;
  if (!SendElement(qv, macroText, wordEndedElement, &step)) return {};
  return step;
}

// A sector number: its digits, without blanks or the Enter a typed answer
// carries, are typed as the game ends them. Anything else (the player's
// answer was no number) goes as typed, with its Enter.
MacroStep SectorNumber(Qelvar& qv, std::string& macroText, bool wordEndedElement) {
  MacroStep step;
  if (!SendElement(qv, macroText, wordEndedElement, &step)) return {};
  std::string number = step.SendText;
  if (!number.empty() && number.back() == '\r') number.pop_back();
  number = Trim(number);
  if (!number.empty() &&
      std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    step.SendText = number;
    step.sectorNumber = true;
  } else if (step.SendText.empty() || step.SendText.back() != '\r') {
    step.SendText += '\r';
  }
  return step;
}

MacroStep Haggle(Qelvar& qv, std::string& macroText, bool wordEndedElement) {
  MacroState& m = qv.macro;
  std::string sign = wordEndedElement || macroText.empty() ? std::string() : macroText.substr(0, 1);
  MacroStep step;
  if (!TakeWaitElement(qv, macroText, &step.WaitText)) return {};
  if (!FirstOffer(qv, sign, qv.term.LineBuffer)) return Fail(qv, macroText, "No price to haggle over.");
  m.ResponderMode = 3;
  step.SendText = qv.term.PromptTable[17] + "\r";
  return step;
}

MacroStep Set(Qelvar& qv, std::string& macroText, bool wordEndedElement) {
  std::string argument;
  if (!wordEndedElement && !TakeUntilBrace(macroText, &argument))
    return Fail(qv, macroText, "Macro Coded Incorrectly");
  argument = Trim(argument);
  if (argument.empty()) {
    ResetVariables(qv);
    return {};
  }
  if (argument[0] != '%') return Fail(qv, macroText, "Incorrect Command: {SET " + argument + "}");
  std::optional<int64_t> n = ReadWholeNumber(std::string_view(argument).substr(1));
  if (!n || *n < 0 || *n > kLastVariable) return Fail(qv, macroText, "Incorrect Variable: " + argument);
  qv.term.PromptTable[static_cast<size_t>(*n)].clear();
  return {};
}

MacroStep Goto(Qelvar& qv, std::string& macroText, std::string_view wholeText, bool wordEndedElement) {
  std::string name;
  if (!wordEndedElement && !TakeUntilBrace(macroText, &name))
    return Fail(qv, macroText, "Wrong syntax for a label.");
  size_t at = name.empty() ? std::string::npos : UpperCase(wholeText).find(":" + UpperCase(name));
  if (at == std::string::npos) return Fail(qv, macroText, "Label Not Found!");
  // The character after the name (the label's "}") is skipped.
  size_t from = at + 1 + name.size() + 1;
  macroText = from < wholeText.size() ? std::string(wholeText.substr(from)) : std::string();
  return {};
}

MacroStep Arithmetic(Qelvar& qv, std::string& macroText, const std::string& word, bool wordEndedElement) {
  std::string digits = word.substr(2);
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      wordEndedElement || macroText.empty())
    return Fail(qv, macroText, "Incorrect Command: " + word + "}");
  std::optional<int64_t> n = ReadWholeNumber(digits);
  if (!n || *n > kLastVariable) return Fail(qv, macroText, "Incorrect Variable: %" + digits);
  char op = macroText[0];
  macroText.erase(0, 1);
  std::string value;
  if (!TakeUntilBrace(macroText, &value)) return Fail(qv, macroText, "Macro Coded Incorrectly");
  value = LTrim(value);
  std::string& variable = qv.term.PromptTable[static_cast<size_t>(*n)];
  const double left = DecimalValue(variable);
  const double right = static_cast<double>(static_cast<float>(DecimalValue(value)));
  switch (op) {
    case '=':
      variable = value;
      break;
    case '*':
      variable = DecimalText(left * right);
      break;
    case '+':
      variable = DecimalText(left + right);
      break;
    case '-':
      variable = DecimalText(left - right);
      break;
    case '/': {
      const int64_t divisor = WholeValue(DecimalValue(value));
      if (divisor == 0) return Fail(qv, macroText, "Division by zero: " + word + " /" + value + "}");
      variable = std::to_string(WholeValue(left) / divisor);
      break;
    }
    default:
      return Fail(qv, macroText, "Incorrect Command: " + word + " ? " + value + "}");
  }
  return {};
}

// An element without arguments written with a blank after its word
// ("{BEEP }", "{:my label}"): the rest of the element goes with it.
void DropRestOfElement(std::string& macroText, bool wordEndedElement) {
  std::string rest;
  if (!wordEndedElement) TakeUntilBrace(macroText, &rest);
}

bool StartsWith(const std::string& s, std::string_view prefix) { return s.starts_with(prefix); }
bool EndsWith(const std::string& s, std::string_view suffix) { return s.ends_with(suffix); }

// The responders' conditions on the line being received. A question
// answered once stays answered while it stands at the end of the same line
// (an offer) or heads the same line ("Stop in", "Mined S").
bool TradeQuestion(const std::string& line) { return EndsWith(line, ")? ") || EndsWith(line, "N] "); }
bool OfferAsked(const Qelvar& qv) {
  const TerminalState& t = qv.term;
  return EndsWith(t.LineBuffer, " ? ") &&
         !(qv.macro.offerAnsweredLine == t.lineNumber && qv.macro.offerAnsweredLength == t.LineBuffer.size());
}
bool LineStartsWith(const Qelvar& qv, std::string_view question) {
  return qv.macro.lineStartAnswered != qv.term.lineNumber && StartsWith(qv.term.LineBuffer, question);
}

// The game offers to fly a course of several warps (the autopilot) or to
// jump with the TransWarp drive: a move meant for a neighbouring sector
// declines either, once on the line.
bool CourseOffered(const Qelvar& qv) {
  const std::string& line = qv.term.LineBuffer;
  return qv.macro.courseDeclined != qv.term.lineNumber &&
         (line.find("Engage the Autopilot?") != std::string::npos ||
          line.find("jump with your TransWarp drive?") != std::string::npos);
}

// True when the responder of the current mode has something to answer on the
// line as it stands.
bool ResponderDue(const Qelvar& qv) {
  switch (qv.macro.ResponderMode) {
    case 2:
      return LineStartsWith(qv, "Stop in");
    case 3:
      return OfferAsked(qv);
    case 35:
      return OfferAsked(qv) || TradeQuestion(qv.term.LineBuffer);
    case 4:
      return LineStartsWith(qv, "Mined S");
    case 24:
      return LineStartsWith(qv, "Stop in") || LineStartsWith(qv, "Mined S");
    case 26:
      return LineStartsWith(qv, "Mined S") || CourseOffered(qv);
    default:
      return false;
  }
}

// The port asked for an offer: the step itself answered the first question
// with its first offer, so that one is only marked; every later one gets the
// next counter-offer.
void AnswerOffer(Qelvar& qv) {
  MacroState& m = qv.macro;
  if (!OfferAsked(qv)) return;
  if (m.OfferSeen) {
    if (!NextOffer(qv, qv.term.LineBuffer)) {
      // A port that still asks after the most offers is given up on: the
      // run ends with the game at its question.
      m.waiting = false;
      m.macroText.clear();
      return;
    }
    qv.platform.line.SendText(qv.term.PromptTable[17] + "\r");
  }
  m.offerAnsweredLine = qv.term.lineNumber;
  m.offerAnsweredLength = qv.term.LineBuffer.size();
  m.OfferSeen = true;
}

// A line that begins with `question` gets `answer`, once.
void AnswerLineStart(Qelvar& qv, std::string_view question, std::string_view answer) {
  if (!LineStartsWith(qv, question)) return;
  qv.platform.line.SendText(answer);
  qv.macro.lineStartAnswered = qv.term.lineNumber;
}

void AnswerStopIn(Qelvar& qv) { AnswerLineStart(qv, "Stop in", "\r"); }

// A mined sector on the way: the game asks whether to avoid it from now on;
// "N" keeps the route open.
void AnswerMined(Qelvar& qv) { AnswerLineStart(qv, "Mined S", "N"); }

void Respond(Qelvar& qv) {
  MacroState& m = qv.macro;
  const std::string& line = qv.term.LineBuffer;
  switch (m.ResponderMode) {
    case 2:
      AnswerStopIn(qv);
      break;
    case 3:
      AnswerOffer(qv);
      break;
    case 35:
      if (TradeQuestion(line)) {
        m.waiting = false;
        m.TradeEnded = "X";
      }
      AnswerOffer(qv);
      break;
    case 4:
      AnswerMined(qv);
      break;
    case 24:
      AnswerStopIn(qv);
      AnswerMined(qv);
      break;
    case 26:
      AnswerMined(qv);
      if (CourseOffered(qv)) {
        qv.platform.line.SendText("N");
        m.courseDeclined = qv.term.lineNumber;
      }
      break;
    default:
      break;
  }
}

// Runs after every received byte. A matched wait ends the step there, and a
// question a responder answers stops the pass so that the answer goes out
// before the next byte is read, however much the game sent at once.
bool AfterByte(Qelvar& qv) {
  MacroState& m = qv.macro;
  const std::string& line = qv.term.LineBuffer;
  bool stop = false;
  WatchSectorNumber(qv);
  // Before the game has echoed a sector number typed to it, nothing it
  // shows answers the step.
  if (SectorNumberUnseen(qv)) return m.ResponderMode != 0 && ResponderDue(qv);
  // The last character is compared first: it rules out almost every byte.
  const std::string& wait = m.WaitText;
  if (m.waiting && !wait.empty() && !line.empty() && line.back() == wait.back() && EndsWith(line, wait)) {
    m.waiting = m.ResponderMode == 1 && line.size() > 2;
    stop = !m.waiting;
    // The game went on to what the step waited for: a number typed for it
    // was taken.
    if (stop) SettleSectorNumber(qv);
  }
  // Only a line that changed since the step began can end it so: a question
  // that stood there already was answered.
  const bool changed = qv.term.lineNumber != m.stepLine || line.size() != m.stepLength;
  for (size_t i = 0; changed && m.waiting && i < m.otherEnds.size(); ++i) {
    if (!EndsWith(line, m.otherEnds[i])) continue;
    m.waiting = false;
    m.endedAt = static_cast<int>(i) + 1;
    // The game went another way than the macro expected: the rest of it
    // does not apply.
    m.macroText.clear();
    stop = true;
    SettleSectorNumber(qv);
  }
  return stop || (m.ResponderMode != 0 && ResponderDue(qv));
}

}  // namespace

MacroStep NextMacroStep(Qelvar& qv, std::string& macroText, std::string_view wholeText) {
  size_t start = macroText.find_first_not_of(" \t");
  if (start == std::string::npos) {
    macroText.clear();
    return {};
  }
  macroText.erase(0, start);
  size_t close = macroText.find('}');
  if (close == std::string::npos) return Fail(qv, macroText, "Macro Coded Incorrectly");
  size_t end = std::min(close, macroText.find(' '));
  const std::string word = UpperCase(macroText.substr(0, end));
  const bool wordEndedElement = macroText[end] == '}';
  macroText.erase(0, end + 1);

  if (word == "{SEND") return Send(qv, macroText, wordEndedElement);
  if (word == "{SECTOR") return SectorNumber(qv, macroText, wordEndedElement);
  if (word == "{HAGGLE") return Haggle(qv, macroText, wordEndedElement);
  if (word == "{SET") return Set(qv, macroText, wordEndedElement);
  if (word == "{GOTO") return Goto(qv, macroText, wholeText, wordEndedElement);
  if (word == "{CHKBUST") {
    DropRestOfElement(macroText, wordEndedElement);
    const auto& flags = qv.db.BustedFlags;
    int sector = ReadSector(qv.term.PromptTable[18], qv.cfg.UniverseSize);
    if (sector > 0 && static_cast<size_t>(sector) < flags.size() && flags[static_cast<size_t>(sector)] != 0)
      qv.macro.AbortKey = "\x1b";
    return {};
  }
  if (word == "{BEEP") {
    DropRestOfElement(macroText, wordEndedElement);
    Beep(qv);
    return {};
  }
  if (word.starts_with("{%")) return Arithmetic(qv, macroText, word, wordEndedElement);
  if (word.starts_with("{:")) {
    DropRestOfElement(macroText, wordEndedElement);
    return {};
  }
  return Fail(qv, macroText, "Incorrect Command: " + word + "}");
}

void MacroRunner(Qelvar& qv, const std::string& macroText) {
  MacroState& m = qv.macro;
  SerialLink& line = qv.platform.line;
  // No responder outlives its run, however the run ends (a library
  // exception included: it is shown by the feature that started the run).
  struct ResponderOff {
    MacroState& m;
    ~ResponderOff() { m.ResponderMode = 0; }
  } responderOff{m};
  m.macroText = macroText;
  m.wholeText = macroText;
  m.endedAt = 0;
  m.haggle.gaveUp = false;
  m.sentAny = false;
  const std::function<bool()> afterByte = [&qv] { return AfterByte(qv); };
  for (;;) {
    // A step begins by dropping one key typed ahead. An ESC among them ends
    // the run there, before the step sends anything: the player's abort is
    // never lost between two steps, and nothing goes to the game after it.
    // (An ESC the caller put in before the call is not read here: that run
    // sends its first text, as callers rely on.)
    m.waiting = false;
    m.OfferSeen = false;
    std::string typed = ReadKeyNow(qv);
    if (Stopping(qv)) break;
    if (IsEscape(typed)) {
      m.AbortKey = typed;
      break;
    }
    bool leave = false;
    for (;;) {
      if (!m.waiting) {
        MacroStep step = NextMacroStep(qv, m.macroText, m.wholeText);
        if (Stopping(qv)) {
          leave = true;
          break;
        }
        m.SendText = std::move(step.SendText);
        m.WaitText = std::move(step.WaitText);
        m.stepLine = qv.term.lineNumber;
        m.stepLength = qv.term.LineBuffer.size();
        if (!m.SendText.empty()) {
          if (step.sectorNumber)
            TypeSectorNumber(qv, m.SendText);
          else
            line.SendText(m.SendText);
          m.waiting = true;
          m.sentAny = true;
        }
        // A step without a wait is over once its text went (and the game
        // answered a sector number).
        if (m.WaitText.empty()) m.waiting = SectorNumberPending(qv);
      }
      if (line.CarrierLost() == 1) {
        NoCarrierNotice(qv);
        if (m.routineRunning) {
          m.lineDropped = true;
          leave = true;
          break;
        }
      }
      if (IsEscape(m.AbortKey)) {
        leave = true;
        break;
      }
      // While the step waits and the line is quiet, the wait for a key is
      // also the wait for the game's next byte; with bytes to read, or a step
      // that waits for nothing, the key is read without idling.
      const bool idle = m.waiting && line.BytesWaiting() == 0;
      m.AbortKey = idle ? PollKey(qv, kRoutinePollMs) : ReadKeyNow(qv);
      if (Stopping(qv) || IsEscape(m.AbortKey)) {
        leave = true;
        break;
      }
      EndSectorNumberWhenDue(qv);
      Respond(qv);
      if (PumpLine(qv, afterByte) > 0) qv.platform.Idle(0);  // the window keeps showing the game
      if (m.WaitText.empty()) m.waiting = m.waiting && SectorNumberPending(qv);
      if (!m.waiting) break;
    }
    if (leave || m.macroText.empty()) break;
  }
  // A run that ends (ESC, shut-down) sends nothing more for a number.
  SettleSectorNumber(qv);
  if (m.haggle.gaveUp && !m.routineRunning && !Stopping(qv))
    ShowMessage(
        qv, "The port kept asking: haggling gave up after " + std::to_string(kMostOffers) + " offers.", 1);
}

bool MacroWaitFor(Qelvar& qv, const std::string& waitText, double seconds) {
  MacroState& m = qv.macro;
  SerialLink& line = qv.platform.line;
  const std::function<bool()> afterByte = [&qv] { return AfterByte(qv); };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  m.SendText.clear();
  m.WaitText = waitText;
  m.waiting = !waitText.empty();
  m.stepLine = qv.term.lineNumber;
  m.stepLength = qv.term.LineBuffer.size();
  m.OfferSeen = false;
  while (m.waiting) {
    if (line.CarrierLost() == 1) {
      NoCarrierNotice(qv);
      if (m.routineRunning) {
        m.lineDropped = true;
        break;
      }
    }
    if (IsEscape(m.AbortKey)) break;
    // A dropped line waits for ESC, as every wait of a macro does.
    if (seconds > 0 && line.CarrierLost() != 1 && std::chrono::steady_clock::now() >= deadline) break;
    m.AbortKey = line.BytesWaiting() == 0 ? PollKey(qv, kRoutinePollMs) : ReadKeyNow(qv);
    if (Stopping(qv) || IsEscape(m.AbortKey)) break;
    Respond(qv);
    if (PumpLine(qv, afterByte) > 0) qv.platform.Idle(0);
  }
  m.ResponderMode = 0;
  return !m.waiting;
}
