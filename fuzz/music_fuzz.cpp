// Whatever tune text reaches the speaker, the music-macro parser ends, and
// every note it gives is a real pitch or a rest lasting a sane, finite time,
// with the settings carried from string to string kept in range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/music.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  MusicState state;
  // Twice over the same state: the second pass starts from whatever the
  // first one left, as the next tune does.
  for (int pass = 0; pass < 2; ++pass) {
    auto notes = ParseMusic(text, state);
    Check(notes.size() <= size);
    for (const MusicNote& note : notes) {
      Check(std::isfinite(note.hz) && std::isfinite(note.seconds) && std::isfinite(note.restSeconds));
      Check(note.hz == 0 || (note.hz > 30 && note.hz < 4000));
      Check(note.seconds >= 0 && note.restSeconds >= 0);
      // The longest note there is: a whole note at the slowest tempo, dotted without end.
      Check(note.seconds + note.restSeconds <= 2 * 4 * 60.0 / 32 + 1e-9);
    }
    Check(state.octave >= 0 && state.octave <= 6);
    Check(state.length >= 1 && state.length <= 64);
    Check(state.tempo >= 32 && state.tempo <= 255);
    Check(state.articulation > 0 && state.articulation <= 1);
  }
  return 0;
}
