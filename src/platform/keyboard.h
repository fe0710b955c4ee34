// The keyboard: a non-blocking read that answers "" (no key), one character,
// or byte 0 followed by the PC BIOS scan code for an extended key.
#pragma once

#include <string>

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
};
