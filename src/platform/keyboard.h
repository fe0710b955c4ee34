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
// The enhanced keyboard's Alt-Enter and F12.
constexpr int AltEnter = 28, F12 = 134;
// The BIOS gives a shifted PgUp, PgDn or Insert the plain key's code; here
// they have codes of their own (the plain code with bit 7 set, past every
// code the BIOS makes), so the scroll-back and the paste can have them while
// the game still gets plain PgUp and PgDn.
constexpr int ShiftPgUp = PgUp | 128, ShiftPgDn = PgDn | 128, ShiftIns = Ins | 128;
}  // namespace Scan

// What the mouse did over the screen, at a pixel of the 640x350 page.
struct MouseEvent {
  enum Kind { Press, Drag, Release, DoubleClick, MiddleClick, WheelUp, WheelDown } kind = Press;
  int x = 0;
  int y = 0;
  bool operator==(const MouseEvent&) const = default;
};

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
  // How long an idle wait may last before Read must be asked again, when the
  // keyboard's own clock decides it (a key script's <wait> running out, an
  // <until> or <shown> giving up); -1 when only the player, the window or the
  // line can bring the next key.
  virtual int MsUntilKey() const { return -1; }

  // The mouse's events, in the order they came with the keys: an event whose
  // turn has come (every key before it has been read) waits here until the
  // terminal takes it. Only the main loop reads them; a screen that reads
  // keys leaves them be.
  bool ReadMouse(MouseEvent* event);
  bool MouseWaiting() const { return !mouse_.empty(); }

 protected:
  // Queues an event whose turn has come. Drags in a row keep only the
  // newest, and the queue keeps at most a few hundred, so a mouse moved
  // while nobody reads cannot grow it.
  void QueueMouse(const MouseEvent& event);

 private:
  std::deque<MouseEvent> mouse_;
};

// "\0" + scan code: what the BIOS answers for a key without an ASCII code.
std::string ExtendedKey(int scan);
// The key as the BIOS gave it: Shift-PgUp, Shift-PgDn and Shift-Insert
// become PgUp, PgDn and Insert; every other key stays as it is.
std::string BiosKey(std::string key);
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
  enum Kind { Key, Wait, Until, Shown, Shot, Mouse, Clipboard } kind = Key;
  std::string text;  // Key: the key; Until, Shown: the text awaited; Shot: the file; Clipboard: UTF-8
  int ms = 0;        // Wait
  MouseEvent mouse;  // Mouse
};

// A mouse name of the key script: <Mouse-Down C R>, <Mouse-Drag C R>,
// <Mouse-Up C R>, <Double-Click C R>, <Middle-Click C R> (C the column 1..80
// and R the row 1..43 of the 8x8 text cell under the pointer), <Wheel-Up>,
// <Wheel-Down>. False for any other name.
bool MouseForName(std::string_view name, MouseEvent* event);
// The text of <clipboard TEXT> as the desktop would hold it: \n a line end,
// \r a carriage return, \t a tab, \xHH any byte, \\ a backslash; the rest
// as written (UTF-8). False with the reason for a bad escape.
bool ClipboardText(std::string_view written, std::string* text, std::string* error);

// Reads a key script: text typed as keys one per read, and in angle brackets
// key names, <wait MS>, <until TEXT>, <shown TEXT>, <shot FILE.png>, the
// mouse names and <clipboard TEXT>. Line ends are not keys. False with
// "line N: ..." naming the first bad construct.
bool ParseKeyScript(std::string_view script, std::vector<KeyStep>* steps, std::string* error);

// A keyboard fed by its owner: the key script of --keys, and the test keyboard.
// Keys come out one per Read; a <wait> holds the next key back for that many
// milliseconds of real time, an <until> until the terminal has taken its text
// (fed through Received), a <shown> until the program has drawn its text in
// one piece (a message, a question, a menu line: fed through Drawn), a <shot>
// asks for a screenshot, a mouse step waits for the main loop as ReadMouse, a
// <clipboard> puts its text on the clipboard, and <Alt-Enter> switches full
// screen instead of being read.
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
  int MsUntilKey() const override;

  // ANSI escape sequences are taken out here.
  void Received(const uint8_t* bytes, size_t count) override;
  // A text the program drew (each drawing call's text on its own), for <shown>.
  void Drawn(std::string_view text);

  bool endWhenEmpty = false;
  int untilLimitMs = kUntilLimitMs;
  // Writes the screenshot of a <shot> (and says so itself when it cannot).
  std::function<void(const std::string& path)> shot;
  // Puts a <clipboard> text on the desktop's clipboard (UTF-8).
  std::function<void(const std::string& utf8)> clipboard;
  // Alt-Enter: the window goes full screen or back.
  std::function<void()> fullScreen;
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
