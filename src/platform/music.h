// Music-macro strings, the PC's little language for tunes: O (octave 0..6),
// L (note length 1..64), T (tempo 32..255 quarter notes a minute), MN / ML /
// MS (normal 7/8, legato, staccato 3/4), MB / MF (background / foreground),
// P (pause), N (note number 0..84), < and > (octave down / up) and the notes
// A..G with "#" or "+" (sharp), "-" (flat), an optional length and dots.
// Like the PC, the settings carry over from one string to the next.
#pragma once

#include <string_view>
#include <vector>

struct MusicState {
  int octave = 4;
  int length = 4;
  int tempo = 120;
  double articulation = 7.0 / 8.0;
  bool background = false;
};

struct MusicNote {
  double hz = 0;           // 0 for a pause
  double seconds = 0;      // how long the note sounds
  double restSeconds = 0;  // the silence after it (articulation, pauses)
};

// Parses `text`, updating `state`; unknown characters and blanks are skipped,
// numbers out of range are clamped, so no text can make it fail.
std::vector<MusicNote> ParseMusic(std::string_view text, MusicState& state);

// The frequency of note number n (1..84; 0 = rest), octave 0 starting at C 32.70 Hz.
double NoteFrequency(int noteNumber);
