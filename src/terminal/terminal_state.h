// State of the terminal and the game-stream readers.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/scrollback.h"

// An open file that closes itself, so a Qelvar that goes away (a test, a
// shut-down from anywhere) never leaves a log half-written in a buffer.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// The scroll-back shown over the terminal window (Shift-PgUp, the wheel, a
// selection, a search): which rows it shows, and the live window's pixels it
// covers meanwhile. The terminal goes on drawing the game's text into those
// pixels, put back for it while the main loop feeds it.
struct ScrollView {
  bool on = false;
  uint64_t top = 0;  // the row number shown on the window's row 1
  int rows = 24;     // the window's rows when the view began
  std::vector<uint8_t> covered;
  bool liveOnPage = false;  // within a main-loop pass: the live pixels are on the page
  // What each row of the view shows now, as drawn.
  std::array<TextRow, ScrollBack::kRows> drawn;
  std::array<bool, ScrollBack::kRows> drawnValid{};
  // The mouse's selection, from its anchor to its end, both cells included.
  bool selecting = false;  // the button is held
  bool selection = false;  // cells are marked
  bool moved = false;
  uint64_t anchorRow = 0, endRow = 0;
  int anchorCol = 0, endCol = 0;
  bool noteShown = false;  // a note of this view's is on the message bar
  // The search back through the rows.
  bool searching = false;
  std::string find;
  bool found = false;
  uint64_t foundRow = 0;
  int foundCol = 0;
  std::string status;
};

struct TerminalState {
  std::string LineBuffer;  // the line being received, no CR, no LF
  // Counts the lines begun: LineBuffer starts anew at every line feed and at
  // the long-line cut. Whoever keeps a mark on the current line keeps its
  // number with it, so that LineBuffer itself holds only what the game sent.
  uint64_t lineNumber = 0;
  // The last 100 completed lines, kept as a ring: entry 1 (the oldest) is at
  // historyStart, and a new line overwrites the oldest in place instead of
  // moving the other 99. Read them through HistoryLine.
  std::array<std::string, 100> History;
  int historyStart = 0;
  int historyCount = 0;   // 0..100
  int WatchMode = 0;      // 0 normal, 12 universe scan, other nonzero: collected, not drawn
  int PromptContext = 0;  // 0 none, 1 command, 2 computer, 3 planet, 4 StarDock, 5 corporate, 6 citadel, 7
                          // hardware/StarDock area, 8 tavern
  std::array<std::string, 24> PromptTable;  // also the macro variables %0..%23
  // Each completed line of game text goes here too (LineBuffer, at its LF in
  // WatchMode 0, after live harvesting): the way up to the features above the
  // terminal that read the game's screens. Start-up sets it; empty, nothing.
  std::function<void(Qelvar&)> completedLine;
  // The help area shows the panel's fill pattern for this menu (a StarDock
  // area without help of its own) rather than its command help.
  bool helpTiled = false;
  // The text the window shows and the rows it scrolled away: the scroll-back.
  ScrollBack scrollBack;
  ScrollView view;
  int fg = 7;  // current colours: foreground 0..31 (bit 4 blink), background 0..7
  int bg = 0;

  // The escape sequence being received (the characters after ESC).
  bool escapeOpen = false;
  std::string escapeBuffer;
  // The cursor saved by ESC [ s; row 0 = nothing saved.
  int savedRow = 0;
  int savedCol = 0;
  // Where the last drawn character left the cursor; lines received while the
  // text is not drawn put the cursor back here.
  int lastRow = 1;
  int lastCol = 1;

  // The universe scan's receiver: while WatchMode is 12 every completed line
  // is handed to it (without its line end). Set by the mapper for the time of
  // a report; the mapper decides what is kept.
  std::function<void(std::string_view line)> scanLine;
  // Line animation of the universe scan: three bouncing vertices, the last 20 triangles.
  struct Animation {
    int frame = 0;
    int colour = 14;
    int count = 0;  // triangles kept, up to 20
    std::array<std::array<int, 6>, 20> trail{};
    std::array<int, 6> pos{{100, 40, 400, 150, 560, 20}};
    std::array<int, 6> vel{{7, 3, -5, 4, 3, -6}};
  } animation;

  // Capture file (F3).
  std::string CaptureState = "OFF";
  OpenFile captureFile;
  // How much of LineBuffer is in the capture file already: a line the
  // connection dropped in the middle of was written as far as it had come, and
  // only the rest of it goes in when it is completed.
  size_t captureKept = 0;
  // Bytes have arrived on the line since it was last seen to drop.
  bool lineUp = false;
  // Recording and playback (Ctrl-B) of "qvrecord.qvt".
  int RecordState = 0;  // 0 off, 1 playing back, 2 recording
  bool recordActive = false;
  OpenFile recordFile;
  std::string recordLine;  // received bytes since the last LF
};
