// Keys typed into the SDL window, turned into the codes the PC BIOS gave.
#include <SDL2/SDL.h>

#include "platform/sdl_backend.h"

std::string SdlKeyName(int sdlKeycode, bool numLock) {
  if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return std::string(1, char('A' + (sdlKeycode - SDLK_a)));
  if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return std::string(1, char('0' + (sdlKeycode - SDLK_0)));
  if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F10) return "F" + std::to_string(1 + sdlKeycode - SDLK_F1);
  switch (sdlKeycode) {
    case SDLK_F12:
      return "F12";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "Enter";
    case SDLK_ESCAPE:
      return "Esc";
    case SDLK_TAB:
      return "Tab";
    case SDLK_BACKSPACE:
      return "Backspace";
    case SDLK_UP:
      return "Up";
    case SDLK_DOWN:
      return "Down";
    case SDLK_LEFT:
      return "Left";
    case SDLK_RIGHT:
      return "Right";
    case SDLK_HOME:
      return "Home";
    case SDLK_END:
      return "End";
    case SDLK_PAGEUP:
      return "PgUp";
    case SDLK_PAGEDOWN:
      return "PgDn";
    case SDLK_INSERT:
      return "Ins";
    case SDLK_DELETE:
      return "Del";
    default:
      break;
  }
  // Without Num Lock the keypad is the cursor pad, as on the PC.
  if (!numLock) {
    switch (sdlKeycode) {
      case SDLK_KP_8:
        return "Up";
      case SDLK_KP_2:
        return "Down";
      case SDLK_KP_4:
        return "Left";
      case SDLK_KP_6:
        return "Right";
      case SDLK_KP_7:
        return "Home";
      case SDLK_KP_1:
        return "End";
      case SDLK_KP_9:
        return "PgUp";
      case SDLK_KP_3:
        return "PgDn";
      case SDLK_KP_0:
        return "Ins";
      case SDLK_KP_PERIOD:
        return "Del";
      default:
        break;
    }
  }
  return "";
}

std::string SdlKeyboard::Read() {
  if (keys_.empty()) return "";
  Queued next = std::move(keys_.front());
  keys_.pop_front();
  if (next.isMouse) {
    // Its turn has come: no key is read until the main loop has taken it.
    QueueMouse(next.mouse);
    return "";
  }
  if (next.fromClose) {
    closeKeyRead_ = true;
  } else if (closeKeyRead_) {
    // The program read the exit question's answer (or went on without asking).
    closeKeyRead_ = false;
    closeUnanswered_ = false;
  }
  return next.key;
}

void SdlKeyboard::Deliver(std::string key) { keys_.push_back({std::move(key), false, false, {}}); }

void SdlKeyboard::DeliverMouse(const MouseEvent& event) {
  // A drag that follows a drag still waiting replaces it: only where the
  // pointer is now matters, and a moving mouse must not fill the queue.
  if (event.kind == MouseEvent::Drag && !keys_.empty() && keys_.back().isMouse &&
      keys_.back().mouse.kind == MouseEvent::Drag) {
    keys_.back().mouse = event;
    return;
  }
  constexpr size_t kMost = 4096;
  if (keys_.size() >= kMost) return;
  keys_.push_back({"", false, true, event});
}

bool SdlKeyboard::Close() {
  if (closeUnanswered_) return true;
  closeUnanswered_ = true;
  closeKeyRead_ = false;
  keys_.push_back({"\x18", true, false, {}});
  return false;
}

void SdlKeyboard::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) {
    const SDL_Keysym& sym = event.key.keysym;
    bool shift = (sym.mod & KMOD_SHIFT) != 0;
    bool ctrl = (sym.mod & KMOD_CTRL) != 0;
    // AltGr types the third character of a key on many layouts ("@" on a
    // German Q): that is text, not the BIOS Alt combination.
    bool altGr = (sym.mod & KMOD_MODE) != 0 || ((sym.mod & KMOD_RALT) && (sym.mod & KMOD_LCTRL));
    bool alt = (sym.mod & KMOD_LALT) != 0 || ((sym.mod & KMOD_RALT) != 0 && !altGr);
    if (altGr && !(sym.mod & KMOD_LALT)) ctrl = (sym.mod & KMOD_RCTRL) != 0;
    bool numLock = (sym.mod & KMOD_NUM) != 0;
    std::string name = SdlKeyName(sym.sym, numLock);
    swallowText_ = false;
    if (name.empty()) return;
    bool printable = name.size() == 1;
    // Printable keys arrive as text (which knows the keyboard layout), unless
    // Ctrl or Alt makes them a control or extended key.
    if (printable && !ctrl && !alt) return;
    std::string key = KeyForPress(name, shift, ctrl, alt);
    if (printable) swallowText_ = true;
    if (!key.empty()) Deliver(key);
    return;
  }
  if (event.type == SDL_TEXTINPUT) {
    if (swallowText_) {
      swallowText_ = false;
      return;
    }
    // Printable ASCII only: the rest of the typed text has no key of its own here.
    for (const char* p = event.text.text; *p; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 32 && c < 127) Deliver(std::string(1, char(c)));
    }
  }
}
