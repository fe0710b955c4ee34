/*
 * Turns a music-macro string into a list of tones and silences in one pass from left to right.
 * Setting commands change the caller's MusicState, and later notes take their octave, length,
 * tempo and articulation from it, so order within the string matters. A letter note is first
 * reduced to a note number, which NoteFrequency turns into hertz before AddNote splits its time
 * into sound and silence. The number and dot readers share the index by reference and leave it
 * just past what they used.
 */
#include "platform/music.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Reads an unsigned number at text[i]; returns -1 when there are no digits.
int ReadNumber(std::string_view text, size_t& i) {
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
  long value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    // The cap keeps a long run of digits from overflowing while the loop still consumes all of it.
    value = std::min(value * 10 + (text[i] - '0'), 100000L);
    ++i;
  }
  return static_cast<int>(value);
}

int ReadDots(std::string_view text, size_t& i) {
  int dots = 0;
  while (i < text.size() && text[i] == '.') ++dots, ++i;
  return dots;
}

// Tempo counts quarter notes: at tempo 120, length 4 lasts 0.5 s, one dot makes it 0.75 s and two
// dots 0.875 s.
double LengthSeconds(const MusicState& state, int length, int dots) {
  double seconds = (60.0 / state.tempo) * (4.0 / length);
  double extra = seconds;
  for (int d = 0; d < dots; ++d) {
    extra /= 2;
    seconds += extra;
  }
  return seconds;
}

void AddNote(std::vector<MusicNote>& notes, const MusicState& state, double hz, int length, int dots) {
  double total = LengthSeconds(state, length, dots);
  MusicNote note;
  note.hz = hz;
  note.seconds = hz > 0 ? total * state.articulation : 0;
  note.restSeconds = total - note.seconds;
  notes.push_back(note);
}

}  // namespace

double NoteFrequency(int noteNumber) {
  if (noteNumber <= 0) return 0;
  // Each octave doubles the frequency over 12 steps: note 46 is 45 steps above note 1, about 440
  // Hz.
  return 32.703195662574829 * std::pow(2.0, (noteNumber - 1) / 12.0);
}

std::vector<MusicNote> ParseMusic(std::string_view text, MusicState& state) {
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G above C
  std::vector<MusicNote> notes;
  size_t i = 0;
  while (i < text.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
    if (c >= 'A' && c <= 'G') {
      int semitone = kSemitone[c - 'A'];
      if (i < text.size() && (text[i] == '#' || text[i] == '+'))
        ++semitone, ++i;
      else if (i < text.size() && text[i] == '-')
        --semitone, ++i;
      int length = ReadNumber(text, i);
      if (length < 1 || length > 64) length = state.length;
      int dots = ReadDots(text, i);
      // C in octave 4 is 4 * 12 + 0 + 1 = 49. The lower bound matters because a flattened C in
      // octave 0 gives 0, which would be a rest.
      int noteNumber = std::clamp(state.octave * 12 + semitone + 1, 1, 84);
      AddNote(notes, state, NoteFrequency(noteNumber), length, dots);
    } else if (c == 'N') {
      // A missing number reads as -1 and is clamped to 0, a rest.
      int n = std::clamp(ReadNumber(text, i), 0, 84);
      int dots = ReadDots(text, i);
      AddNote(notes, state, NoteFrequency(n), state.length, dots);
    } else if (c == 'P') {
      int length = ReadNumber(text, i);
      if (length < 1 || length > 64) length = state.length;
      int dots = ReadDots(text, i);
      MusicNote pause;
      pause.restSeconds = LengthSeconds(state, length, dots);
      notes.push_back(pause);
    } else if (c == 'O') {
      int n = ReadNumber(text, i);
      if (n >= 0) state.octave = std::min(n, 6);
    } else if (c == 'L') {
      int n = ReadNumber(text, i);
      if (n >= 1) state.length = std::min(n, 64);
    } else if (c == 'T') {
      int n = ReadNumber(text, i);
      if (n >= 0) state.tempo = std::clamp(n, 32, 255);
    } else if (c == '>') {
      state.octave = std::min(state.octave + 1, 6);
    } else if (c == '<') {
      state.octave = std::max(state.octave - 1, 0);
    } else if (c == 'M' && i < text.size()) {
      char m = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
      // Steps past the letter before testing it; an unknown one is handed back, so "MC" still
      // plays the C.
      ++i;
      if (m == 'N')
        state.articulation = 7.0 / 8.0;
      else if (m == 'L')
        state.articulation = 1.0;
      else if (m == 'S')
        state.articulation = 3.0 / 4.0;
      else if (m == 'B')
        state.background = true;
      else if (m == 'F')
        state.background = false;
      else
        --i;
    }
    // Anything else (blanks, stray characters) is skipped.
  }
  return notes;
}
