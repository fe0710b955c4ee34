// The PC speaker: tones and music-macro strings, played in the foreground
// (blocking for their length) or queued in the background ("MB").
#pragma once

#include <string>
#include <string_view>

class Speaker {
 public:
  virtual ~Speaker() = default;
  // hz with a duration in clock ticks (18.2 a second).
  virtual void Tone(int hz, double ticks) = 0;
  // A music-macro string: O L T MS MN ML MB MF P < > and the notes A..G.
  virtual void Play(std::string_view music) = 0;
};
