// The SDL window and keyboard behind the platform. Declared without SDL's
// headers so that only sdl_window.cpp and sdl_keyboard.cpp include them.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/keyboard.h"

union SDL_Event;
struct SDL_Window;

// Keys typed into the window, as BIOS codes: printable keys from SDL's text
// input, control and extended keys from key presses.
class SdlKeyboard : public Keyboard {
 public:
  std::string Read() override;
  bool KeyWaiting() const override { return !keys_.empty(); }
  // Turns one SDL event into keys (none for most events).
  void HandleEvent(const SDL_Event& event);
  void Deliver(std::string key);
  // A mouse event, in its place among the keys.
  void DeliverMouse(const MouseEvent& event);
  // The window was closed: that asks the exit question, as Ctrl-X does, so
  // Ctrl-X is typed. A second close before the program has read a key after
  // that Ctrl-X (the question is unanswered, or nobody reads keys) answers
  // true: the run must end.
  bool Close();

 private:
  struct Queued {
    std::string key;
    bool fromClose;
    bool isMouse = false;
    MouseEvent mouse;
  };
  std::deque<Queued> keys_;
  bool closeUnanswered_ = false;
  bool closeKeyRead_ = false;
  // A Ctrl or Alt combination was taken from its key press; the text event
  // some systems send for it as well is not a second key.
  bool swallowText_ = false;
};

// The base key name (as the key script spells it) of an SDL key code, "" when
// the key makes no BIOS key of its own (modifiers, printable keys without Ctrl/Alt).
std::string SdlKeyName(int sdlKeycode, bool numLock);

class SdlWindow {
 public:
  // Opens the window ("QELVAR"); nullptr with SDL's reason when there is no display.
  static std::unique_ptr<SdlWindow> Open(bool squarePixels, std::string* error);
  ~SdlWindow();

  struct Events {
    int closes = 0;        // window close requests
    bool exposed = false;  // the window needs its picture again
    bool any = false;      // there was any event at all
  };
  // Handles every waiting event, typed keys going to keyboard (may be null).
  Events Pump(SdlKeyboard* keyboard);
  // Shows the shown page of the display, scaled to the window: what changed
  // since the last frame, or all of it when the window was uncovered.
  void Present(const Display& display, bool exposed);
  // A file descriptor that becomes readable when the window has events (the
  // X server connection), -1 when the system gives none.
  int EventFd() const;
  // Events may be waiting that the descriptor will not announce: the last
  // frame's exchange with the window system read them already.
  bool EventsMayWait() const;
  // Someone can see the window's picture: it is neither hidden nor minimised
  // (as the window system last told it).
  bool Seen() const;

  // Alt-Enter: the whole desktop (the screen scaled to fit, black bars
  // round it), or back to the window as it was.
  void ToggleFullScreen();
  bool FullScreen() const;
  // Where the window stands on the desktop and its size, as it is when not
  // full screen.
  void Place(int* x, int* y, int* width, int* height) const;
  // Puts the window there, when that lies on a desktop screen and is not
  // smaller than the window may be; false (nothing moved) otherwise.
  bool MoveTo(int x, int y, int width, int height);

  // The desktop's clipboard, UTF-8.
  static void SetClipboard(const std::string& utf8);
  static std::string Clipboard();

 private:
  SdlWindow() = default;
  // A mouse event of the window, at its page pixel, to the keyboard.
  void Mouse(const SDL_Event& event, SdlKeyboard* keyboard);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
