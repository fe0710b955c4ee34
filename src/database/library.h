// The ship's library (F1): a pop-up over the upper screen where the player
// browses what QELVAR has collected: the scroll-back buffer, the ship and
// planet catalogues, the port classes, the report files of the analyses and
// the log scanner, single sections of the game-statistics file and any other
// text file of the directory.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// At most this many lines of a file are shown.
constexpr int kLibraryMaxLines = 850;
// The viewer's window shows this many lines.
constexpr int kLibraryWindowLines = 22;

// The library screen and its key loop; Enter or Esc leaves and puts the
// screen back as it was.
void ShipsLibrary(Qelvar& qv);

// Lets the player scroll the text-line list (qv.screen.textLines, line i at
// index i - 1) that is already drawn in the window: Up, Down, Page Up and
// Page Down move it, any one-character key returns. first..last are the
// lines shown, count the last line that may be scrolled to. A list shorter
// than the window is scrolled as a window's worth of lines. Beeps (when
// `sound`) at either end.
void ViewTextLines(Qelvar& qv, int& first, int& last, int& count, bool sound);

// Reads a text file into the text-line list: at most kLibraryMaxLines lines,
// tabs spread to the next multiple of 8 columns, each line cut to the
// window's 76 columns. Returns the number of lines; -1 when the file cannot
// be read.
int LoadLibraryFile(Qelvar& qv, std::string_view path);

// One section of the game-statistics file (GAME.DAT) into the text-line list:
// the header line whose last eight characters are `key`, then the lines up
// to and including one ending in dashes, or to the end of the file, at most
// `maximum` lines in all.
enum class SectionResult { NoFile, Unreadable, NotFound, Found };
SectionResult LoadStatisticsSection(Qelvar& qv, std::string_view key, int maximum);
