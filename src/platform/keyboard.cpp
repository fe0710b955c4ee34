// Keyboard codes as the PC BIOS gives them, the key-script reader and the
// queued keyboard that plays a script back.
#include "platform/keyboard.h"

#include <cctype>
#include <chrono>
#include <cstring>

namespace {

// Real time in microseconds: a <wait> never ends early by a rounding.
int64_t NowUs() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set, so a deadline computed from it
  // stays right.
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Changes ASCII letters only, whatever the locale; bytes above 127, such as CP437 or UTF-8 ones,
// come back as they are.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// The length test comes first, so a text shorter than the prefix fails; a text equal to the prefix
// counts as starting with it.
bool StartsWithName(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

struct NamedKey {
  const char* name;
  int code;  // ASCII code, or the scan code when extended
  bool extended;
};

// KeyForPress searches this after letters, digits and function keys, so those have no entry here.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 13, false},       {"Esc", 27, false},         {"Tab", 9, false},
    {"Backspace", 8, false},    {"Home", Scan::Home, true}, {"Up", Scan::Up, true},
    {"PgUp", Scan::PgUp, true}, {"Left", Scan::Left, true}, {"Right", Scan::Right, true},
    {"End", Scan::End, true},   {"Down", Scan::Down, true}, {"PgDn", Scan::PgDn, true},
    {"Ins", Scan::Ins, true},   {"Del", Scan::Del, true},
};

// "F1".."F10" -> 1..10, else 0.
int FunctionKeyNumber(std::string_view name) {
  if (name.size() < 2 || name.size() > 3 || Upper(name[0]) != 'F') return 0;
  int n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  // A leading zero is refused: "F01" adds up to 1 but gives 0, as does "F11". Callers use 0 as
  // "not a function key".
  return (n >= 1 && n <= 10 && name[1] != '0') ? n : 0;
}

// Reads an unsigned decimal number with blanks around it; signs and inner blanks fail. On failure
// `value` is left untouched.
bool ParseNumber(std::string_view text, long max, long* value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Nine digits reach at most 999999999, which fits even a 32-bit long, so the sum below cannot
  // overflow before it is compared with `max`.
  if (text.empty() || text.size() > 9) return false;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > max) return false;
  *value = n;
  return true;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

bool Keyboard::ReadMouse(MouseEvent* event) {
  if (mouse_.empty()) return false;
  *event = mouse_.front();
  mouse_.pop_front();
  return true;
}

void Keyboard::QueueMouse(const MouseEvent& event) {
  constexpr size_t kMost = 512;
  // Press, Drag, Drag, Release is kept as Press, Drag, Release: only a drag directly behind
  // another one is replaced, so the order against the other events holds.
  if (event.kind == MouseEvent::Drag && !mouse_.empty() && mouse_.back().kind == MouseEvent::Drag) {
    mouse_.back() = event;
    return;
  }
  // When the queue is full the oldest event goes, so the latest state of the mouse is what
  // survives.
  if (mouse_.size() >= kMost) mouse_.pop_front();
  mouse_.push_back(event);
}

std::string ExtendedKey(int scan) {
  // Built by length, because the leading NUL would end a C string at once and leave the key empty.
  std::string key(2, '\0');
  key[1] = char(scan & 0xFF);
  return key;
}

std::string BiosKey(std::string key) {
  if (key.size() == 2 && key[0] == '\0') {
    // Codes past 127 turn negative where char is signed; without the cast Shift-PgUp (73 | 128 =
    // 201) would read as -55 and match nothing.
    const int scan = static_cast<unsigned char>(key[1]);
    // The three codes are named one by one because bit 7 alone does not mark them: F12 is 134, and
    // masking it would make it 6.
    if (scan == Scan::ShiftPgUp || scan == Scan::ShiftPgDn || scan == Scan::ShiftIns)
      key[1] = char(scan & 127);
  }
  return key;
}

int AltLetterScan(char letter) {
  static constexpr const char* kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr int kFirst[] = {16, 30, 44};
  letter = Upper(letter);
  for (int row = 0; row < 3; ++row) {
    const char* at = std::strchr(kRows[row], letter);
    // strchr also finds the terminating NUL, so without the test a NUL letter would count as a
    // match just past the first row and give 26. For "S" the second row gives 30 + 1 = 31.
    if (letter != '\0' && at != nullptr) return kFirst[row] + int(at - kRows[row]);
  }
  return 0;
}

// Where several modifiers are held, Alt is looked at before Ctrl and Ctrl before Shift. Letters
// come out in the case Shift decides, not the case of `name`: "A" without Shift gives "a".
std::string KeyForPress(std::string_view name, bool shift, bool ctrl, bool alt) {
  if (name.size() == 1) {
    char c = Upper(name[0]);
    if (c >= 'A' && c <= 'Z') {
      if (alt) return ExtendedKey(AltLetterScan(c));
      // Ctrl-A to Ctrl-Z are the control codes 1 to 26, so Ctrl-C gives 3.
      if (ctrl) return std::string(1, char(c - 'A' + 1));
      return std::string(1, shift ? c : char(c - 'A' + 'a'));
    }
    if (c >= '0' && c <= '9') {
      // Alt-1 to Alt-8 are the scan codes 120 to 127, so Alt-3 gives 122; Alt-9 and Alt-0 give no
      // key.
      if (alt) return (c >= '1' && c <= '8') ? ExtendedKey(Scan::Alt1 + (c - '1')) : "";
      if (ctrl) return "";
      return std::string(1, c);
    }
    return "";
  }
  // F12 alone, as the enhanced keyboard gives it (F11 and the shifted F12s
  // have no use here).
  if (SameName(name, "F12")) return shift || ctrl || alt ? "" : ExtendedKey(Scan::F12);
  if (int f = FunctionKeyNumber(name)) {
    // The BIOS numbers the four banks of function keys one after the other.
    if (alt) return ExtendedKey(104 + f - 1);
    if (ctrl) return ExtendedKey(94 + f - 1);
    // Numbers start at 1, hence the - 1: Shift-F3 is 84 + 3 - 1 = 86.
    return ExtendedKey((shift ? Scan::ShiftF1 : Scan::F1) + f - 1);
  }
  for (const NamedKey& k : kNamedKeys) {
    if (!SameName(name, k.name)) continue;
    if (alt && k.code == 13 && !k.extended) return ExtendedKey(Scan::AltEnter);
    if (shift && k.extended && (k.code == Scan::PgUp || k.code == Scan::PgDn || k.code == Scan::Ins))
      return ExtendedKey(k.code | 128);
    // Modifiers not handled above are ignored here, so Shift-Home gives plain Home and Alt-Up
    // plain Up.
    return k.extended ? ExtendedKey(k.code) : std::string(1, char(k.code));
  }
  return "";
}

// Prefixed names are cut into modifier and rest, and KeyForPress makes the code. `key` is written
// only on success.
bool KeyForName(std::string_view name, std::string* key) {
  std::string found;
  if (SameName(name, "lt")) {
    found = "<";
  } else if (StartsWithName(name, "key ")) {
    long scan = 0;
    if (!ParseNumber(name.substr(4), 255, &scan)) return false;
    found = ExtendedKey(int(scan));
  } else if (StartsWithName(name, "Shift-")) {
    std::string_view rest = name.substr(6);
    // KeyForPress would quietly drop Shift from a name such as "Shift-Home"; this test makes it an
    // unknown name instead.
    if (!FunctionKeyNumber(rest) && !SameName(rest, "PgUp") && !SameName(rest, "PgDn") &&
        !SameName(rest, "Ins"))
      return false;
    found = KeyForPress(rest, true, false, false);
  } else if (StartsWithName(name, "Ctrl-")) {
    std::string_view rest = name.substr(5);
    if (rest.size() != 1 || Upper(rest[0]) < 'A' || Upper(rest[0]) > 'Z') return false;
    found = KeyForPress(rest, false, true, false);
  } else if (StartsWithName(name, "Alt-")) {
    std::string_view rest = name.substr(4);
    // Handled before the length test below, which lets only one-character names through.
    if (SameName(rest, "Enter")) {
      *key = ExtendedKey(Scan::AltEnter);
      return true;
    }
    if (rest.size() != 1) return false;
    found = KeyForPress(rest, false, false, true);
  } else if (name.size() > 1) {
    // A single character in brackets, such as <a>, leaves `found` empty and is refused: it is
    // typed without brackets.
    found = KeyForPress(name, false, false, false);
  }
  // Also catches combinations without a code, such as "Alt-9", for which KeyForPress answered "".
  if (found.empty()) return false;
  *key = found;
  return true;
}

bool MouseForName(std::string_view name, MouseEvent* event) {
  struct Named {
    const char* name;
    MouseEvent::Kind kind;
    bool at;  // followed by a column and a row
  };
  static constexpr Named kNames[] = {
      {"Mouse-Down", MouseEvent::Press, true},         {"Mouse-Drag", MouseEvent::Drag, true},
      {"Mouse-Up", MouseEvent::Release, true},         {"Double-Click", MouseEvent::DoubleClick, true},
      {"Middle-Click", MouseEvent::MiddleClick, true}, {"Wheel-Up", MouseEvent::WheelUp, false},
      {"Wheel-Down", MouseEvent::WheelDown, false},
  };
  for (const Named& n : kNames) {
    const std::string_view word(n.name);
    if (!n.at) {
      if (!SameName(name, word)) continue;
      *event = {n.kind, 0, 0};
      return true;
    }
    // The blank after the word is required, so "Mouse-Downs 1 1" matches no entry. Once word and
    // blank match, bad coordinates end the search with false.
    if (name.size() <= word.size() || !StartsWithName(name, word) || name[word.size()] != ' ') continue;
    std::string_view rest = name.substr(word.size() + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const size_t gap = rest.find(' ');
    long col = 0, row = 0;
    // The first blank parts column from row, and ParseNumber drops further ones. The largest cell,
    // "80 43", becomes pixel 8 * 79 + 4 = 636, 8 * 42 + 4 = 340, inside the 640x350 page.
    if (gap == std::string_view::npos || !ParseNumber(rest.substr(0, gap), 80, &col) ||
        !ParseNumber(rest.substr(gap + 1), 43, &row) || col < 1 || row < 1)
      return false;
    // The middle of the cell: where a pointer aimed at that character points.
    *event = {n.kind, int(8 * (col - 1) + 4), int(8 * (row - 1) + 4)};
    return true;
  }
  return false;
}

// In a key script the text ends at the first ">" and loses its raw line ends, so these have to be
// written \x3E and \n. `text` is set only when every escape was good.
bool ClipboardText(std::string_view written, std::string* text, std::string* error) {
  std::string out;
  for (size_t i = 0; i < written.size(); ++i) {
    const char c = written[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    const char next = i + 1 < written.size() ? written[i + 1] : '\0';
    // From here `i` stands on the character after the backslash. A backslash at the very end
    // leaves `next` NUL and ends in the error branch.
    ++i;
    if (next == 'n') {
      out += '\n';
    } else if (next == 'r') {
      out += '\r';
    } else if (next == 't') {
      out += '\t';
    } else if (next == '\\') {
      out += '\\';
    } else if (next == 'x' && i + 2 < written.size() &&
               std::isxdigit(static_cast<unsigned char>(written[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(written[i + 2]))) {
      // Both digits were checked, so stoi cannot throw: \x41 gives "A". The loop's own step then
      // passes the second digit.
      out += char(std::stoi(std::string(written.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      if (error)
        *error = "\\" + std::string(next ? 1 : 0, next) + " is not an escape (\\n \\r \\t \\xHH \\\\)";
      return false;
    }
  }
  *text = std::move(out);
  return true;
}

// Steps gather in `parsed` and are appended to `steps` only when the whole script is good. A null
// `steps` just checks the script.
bool ParseKeyScript(std::string_view script, std::vector<KeyStep>* steps, std::string* error) {
  std::vector<KeyStep> parsed;
  int line = 1;
  auto fail = [&](int at, const std::string& what) {
    if (error) *error = "line " + std::to_string(at) + ": " + what;
    return false;
  };
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c == '\n') {
      ++line;
      continue;
    }
    // A NUL alone would read as half an extended key; it cannot be typed anyway.
    if (c == '\r' || c == '\0') continue;
    if (c != '<') {
      // One byte makes one key, so a UTF-8 character outside brackets is typed as several keys. A
      // ">" without an opening "<" is typed as itself.
      parsed.push_back({KeyStep::Key, std::string(1, c), 0, {}});
      continue;
    }
    // A bracketed name; a line end inside it is not part of it.
    int startLine = line;
    std::string name;
    size_t j = i + 1;
    // Line ends inside the brackets still count, so later messages name the right line, while an
    // error in this name reports the line where it opened.
    for (; j < script.size() && script[j] != '>'; ++j) {
      if (script[j] == '\n') ++line;
      if (script[j] != '\n' && script[j] != '\r') name += script[j];
    }
    if (j >= script.size()) return fail(startLine, "<" + name + " has no closing >");
    i = j;
    KeyStep step;
    // The bare word is tested too, so <wait> gets the message about its missing time rather than
    // "unknown key name".
    if (SameName(name, "wait") || StartsWithName(name, "wait ")) {
      long ms = 0;
      if (!ParseNumber(std::string_view(name).substr(4), 3600L * 1000, &ms)) {
        return fail(startLine, "<" + name + "> needs a time in milliseconds");
      }
      step = {KeyStep::Wait, "", int(ms), {}};
    } else if (SameName(name, "until") || StartsWithName(name, "until ")) {
      // Only the one blank after the word is dropped; further blanks belong to the awaited text,
      // so two blanks before OK wait for " OK".
      std::string text = name.size() > 6 ? name.substr(6) : "";
      if (text.empty()) return fail(startLine, "<" + name + "> needs the text to wait for");
      step = {KeyStep::Until, text, 0, {}};
    } else if (SameName(name, "shown") || StartsWithName(name, "shown ")) {
      std::string text = name.size() > 6 ? name.substr(6) : "";
      if (text.empty()) return fail(startLine, "<" + name + "> needs the text to wait for");
      step = {KeyStep::Shown, text, 0, {}};
    } else if (SameName(name, "shot") || StartsWithName(name, "shot ")) {
      std::string file = Trimmed(std::string_view(name).substr(4));
      if (file.empty()) return fail(startLine, "<" + name + "> needs a file name");
      step = {KeyStep::Shot, file, 0, {}};
    } else if (StartsWithName(name, "clipboard ") || SameName(name, "clipboard")) {
      std::string text, why;
      // "clipboard " is ten characters but the bare word nine, and substr throws past the end; the
      // min makes a bare <clipboard> an empty text.
      if (!ClipboardText(std::string_view(name).substr(std::min<size_t>(name.size(), 10)), &text, &why))
        return fail(startLine, "<" + name + ">: " + why);
      step = {KeyStep::Clipboard, text, 0, {}};
    } else if (MouseEvent mouse; MouseForName(name, &mouse)) {
      step = {KeyStep::Mouse, "", 0, mouse};
    } else {
      std::string key;
      if (!KeyForName(name, &key)) return fail(startLine, "unknown key name <" + name + ">");
      step = {KeyStep::Key, key, 0, {}};
    }
    parsed.push_back(std::move(step));
  }
  if (steps) {
    for (KeyStep& s : parsed) steps->push_back(std::move(s));
  }
  return true;
}

void QueueKeyboard::Push(std::string key) { steps_.push_back({KeyStep::Key, std::move(key), 0, {}}); }

bool QueueKeyboard::PushScript(std::string_view script, std::string* error) {
  std::vector<KeyStep> steps;
  // Parsed into a list of its own first, so a bad script leaves the queued steps as they were.
  if (!ParseKeyScript(script, &steps, error)) return false;
  PushSteps(std::move(steps));
  return true;
}

void QueueKeyboard::PushSteps(std::vector<KeyStep> steps) {
  for (KeyStep& s : steps) steps_.push_back(std::move(s));
}

bool QueueKeyboard::KeyWaiting() const {
  if (steps_.empty()) return false;
  const KeyStep::Kind kind = steps_.front().kind;
  // Mouse, shot and clipboard steps count as waiting although they yield no key: Read has to be
  // called for their turn to pass.
  return kind != KeyStep::Wait && kind != KeyStep::Until && kind != KeyStep::Shown;
}

int QueueKeyboard::MsUntilKey() const {
  if (steps_.empty()) return -1;
  const KeyStep& step = steps_.front();
  auto left = [&](int ms) {
    if (!stepStarted_) return ms;  // its clock starts at the next Read
    const int64_t us = stepDeadline_ - NowUs();
    // Rounded up, so 1500 microseconds left give 2 ms; rounding down would have the caller ask
    // again before the time is up.
    return us <= 0 ? 0 : int((us + 999) / 1000);
  };
  switch (step.kind) {
    case KeyStep::Wait:
      return left(step.ms);
    case KeyStep::Until:
    case KeyStep::Shown:
      // Text the terminal took (or the program drew) already meets it at the next Read.
      if ((step.kind == KeyStep::Until ? received_ : drawn_).find(step.text) != std::string::npos) return 0;
      return left(untilLimitMs);
    default:
      return 0;
  }
}

// Works through the steps until one yields a key or holds the queue back. A `break` in the switch
// means the step is done and is removed at the bottom; cases that remove it themselves use
// `continue` or return.
std::string QueueKeyboard::Read() {
  while (!steps_.empty()) {
    KeyStep& step = steps_.front();
    switch (step.kind) {
      case KeyStep::Key: {
        // Moved out before the pop, which destroys the step that `step` refers to.
        std::string key = std::move(step.text);
        steps_.pop_front();
        // Full screen is the window's own key: no screen of the program reads it.
        if (key == ExtendedKey(Scan::AltEnter)) {
          if (fullScreen) fullScreen();
          continue;
        }
        return key;
      }
      case KeyStep::Mouse:
        // Its turn has come: no key is read until the main loop has taken it.
        QueueMouse(step.mouse);
        steps_.pop_front();
        return "";
      case KeyStep::Clipboard:
        if (clipboard) clipboard(step.text);
        break;
      case KeyStep::Wait:
        // The clock starts when Read first meets the step at the front, not when it was queued, so
        // keys read before it do not shorten the wait.
        if (!stepStarted_) {
          stepStarted_ = true;
          stepDeadline_ = NowUs() + int64_t(step.ms) * 1000;
        }
        if (NowUs() < stepDeadline_) return "";
        break;
      case KeyStep::Until:
      case KeyStep::Shown: {
        if (!stepStarted_) {
          stepStarted_ = true;
          stepDeadline_ = NowUs() + int64_t(untilLimitMs) * 1000;
        }
        std::string& seen = step.kind == KeyStep::Until ? received_ : drawn_;
        // Searched before the deadline is looked at, so text that came in late but before this
        // Read still meets the step.
        size_t at = seen.find(step.text);
        if (at != std::string::npos) {
          // What came before and with the text is used up; a later step
          // looks only at what follows it.
          seen.erase(0, at + step.text.size());
          break;
        }
        if (NowUs() < stepDeadline_) return "";
        // The default 30000 reads "30 seconds"; 1500 reads "1500 ms".
        std::string limit = untilLimitMs % 1000 == 0 ? std::to_string(untilLimitMs / 1000) + " seconds"
                                                     : std::to_string(untilLimitMs) + " ms";
        std::string message = "key script: \"" + step.text + "\" " +
                              (step.kind == KeyStep::Until ? "did not arrive" : "was not shown") +
                              " within " + limit;
        // Giving up drops the rest of the script. The message is built before this because
        // clearing destroys `step`, and `failed` is called last, when the queue is already in
        // order.
        steps_.clear();
        stepStarted_ = false;
        if (failed) failed(message);
        return "";
      }
      case KeyStep::Shot:
        if (shot) shot(step.text);
        break;
    }
    steps_.pop_front();
    // The next step needs a clock of its own; left set, it would be measured against this step's
    // deadline.
    stepStarted_ = false;
  }
  return "";
}

// `escState_` is 0 in plain text, 1 after ESC and 2 inside a control sequence. It outlives the
// call, so a sequence split between two blocks is still removed whole.
void QueueKeyboard::Received(const uint8_t* bytes, size_t count) {
  size_t i = 0;
  while (i < count) {
    if (escState_ == 0) {
      // The text up to the next ESC (or NUL, which is left out) goes in at once.
      size_t end = i;
      while (end < count && bytes[end] != 27 && bytes[end] != 0) ++end;
      received_.append(reinterpret_cast<const char*>(bytes + i), end - i);
      if (end < count && bytes[end] == 27) escState_ = 1;
      i = end + 1;
      continue;
    }
    // One byte at a time while inside an escape: in ESC [ 1 m the "[" gives state 2, "1" keeps it,
    // and "m" (0x6D) returns to text.
    const uint8_t b = bytes[i++];
    if (escState_ == 1) {
      // After ESC: "[" opens a control sequence, anything else is a two-byte escape.
      escState_ = (b == '[') ? 2 : 0;
    } else if (b >= 0x40 && b <= 0x7E) {
      escState_ = 0;  // the final byte of the parameters
    }
  }
  // Keep the tail within reason: a long session without <until> must not grow memory.
  constexpr size_t kKeep = 64 * 1024;
  // Cut only past 256 KB and then down to 64 KB, so the costly erase at the front is rare. Text
  // cut off here can no longer meet an <until>.
  if (received_.size() > 4 * kKeep) received_.erase(0, received_.size() - kKeep);
}

void QueueKeyboard::Drawn(std::string_view text) {
  // The terminal draws the game's text a character at a time: that is for
  // <until>. Only texts of two characters and more are kept.
  if (text.size() < 2) return;
  drawn_.append(text);
  drawn_ += '\0';
  constexpr size_t kKeep = 64 * 1024;
  // The same limits as in Received; the oldest text kept may have lost its beginning.
  if (drawn_.size() > 4 * kKeep) drawn_.erase(0, drawn_.size() - kKeep);
}
