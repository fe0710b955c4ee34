// The keyboard: a non-blocking read that answers "" (no key), one character,
// or byte 0 followed by the PC BIOS scan code for an extended key.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Scan {
constexpr int F1 = 59, F10 = 68, ShiftF1 = 84, ShiftF10 = 93;
constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81, Ins = 82,
              Del = 83;
constexpr int Alt1 = 120, Alt8 = 127;
}  // namespace Scan

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual std::string Read() = 0;
  // True once no key will ever come again (a key script used up).
  virtual bool Exhausted() const { return false; }
  // True when Read would answer a key now: an idle wait would only delay it.
  virtual bool KeyWaiting() const { return false; }
  // Received text the terminal has taken (drawn it and read its prompts), for
  // a key script's <until>: a key typed after the text meets what it brought.
  // Telnet commands are gone already.
  virtual void Received(const uint8_t* /*bytes*/, size_t /*count*/) {}
};

// "\0" + scan code: what the BIOS answers for a key without an ASCII code.
std::string ExtendedKey(int scan);
// The scan code the BIOS gives Alt with a letter (the keyboard's letter rows
// QWERTYUIOP 16-25, ASDFGHJKL 30-38, ZXCVBNM 44-50); 0 for anything else.
int AltLetterScan(char letter);

// The key a press makes, from the key's name as the key script spells it
// without modifiers ("A", "7", "Enter", "F3", "Up", ...) and the modifiers
// held. "" when the BIOS has no code for that combination.
std::string KeyForPress(std::string_view name, bool shift, bool ctrl, bool alt);
// The key a bracketed key-script name stands for ("Enter", "Shift-F2",
// "Ctrl-C", "Alt-Q", "Alt-1", "lt", "key 59"); false for an unknown name.
bool KeyForName(std::string_view name, std::string* key);

// One step of a key script.
struct KeyStep {
  enum Kind { Key, Wait, Until, Shown, Shot } kind = Key;
  std::string text;  // Key: the key; Until, Shown: the text awaited; Shot: the file
  int ms = 0;        // Wait
};

// Reads a key script: text typed as keys one per read, and in angle brackets
// key names, <wait MS>, <until TEXT>, <shown TEXT> and <shot FILE.png>. Line
// ends are not keys. False with "line N: ..." naming the first bad construct.
bool ParseKeyScript(std::string_view script, std::vector<KeyStep>* steps, std::string* error);

// A keyboard fed by its owner: the key script of --keys, and the test keyboard.
// Keys come out one per Read; a <wait> holds the next key back for that many
// milliseconds of real time, an <until> until the terminal has taken its text
// (fed through Received), a <shown> until the program has drawn its text in
// one piece (a message, a question, a menu line: fed through Drawn), a <shot>
// asks for a screenshot.
class QueueKeyboard : public Keyboard {
 public:
  // How long an <until> waits for its text before the run fails.
  static constexpr int kUntilLimitMs = 30000;

  void Push(std::string key);
  // Appends a key script; false (nothing appended) when it has a bad name.
  bool PushScript(std::string_view script, std::string* error = nullptr);
  void PushSteps(std::vector<KeyStep> steps);
  std::string Read() override;
  // Only a key script ends: the test keyboard waits for more keys.
  bool Exhausted() const override { return endWhenEmpty && steps_.empty(); }
  bool Empty() const { return steps_.empty(); }
  bool KeyWaiting() const override;

  // ANSI escape sequences are taken out here.
  void Received(const uint8_t* bytes, size_t count) override;
  // A text the program drew (each drawing call's text on its own), for <shown>.
  void Drawn(std::string_view text);

  bool endWhenEmpty = false;
  int untilLimitMs = kUntilLimitMs;
  // Writes the screenshot of a <shot> (and says so itself when it cannot).
  std::function<void(const std::string& path)> shot;
  // Called once when an <until> gave up, with the message to show.
  std::function<void(const std::string& message)> failed;

 private:
  std::deque<KeyStep> steps_;
  bool stepStarted_ = false;
  int64_t stepDeadline_ = 0;  // steady-clock microseconds
  // Received text not yet consumed by an <until>, escape sequences removed.
  std::string received_;
  // Drawn texts not yet consumed by a <shown>, each ended by a NUL so that a
  // match never runs from one into the next.
  std::string drawn_;
  int escState_ = 0;
};
