// State of the terminal and the game-stream readers.
#pragma once

#include <array>
#include <cstdio>
#include <string>

struct TerminalState {
  std::string LineBuffer;                 // the line being received, no CR, no LF
  std::array<std::string, 101> History;   // entries 1..100, newest last
  int historyCount = 0;
  int WatchMode = 0;                      // 0 normal, 12 universe scan, other nonzero: collected, not drawn
  int PromptContext = 0;                  // 0 none, 1 command, 2 computer, 3 planet, 4 StarDock, 5 corporate, 6 citadel, 7 hardware/StarDock area, 8 tavern
  std::array<std::string, 24> PromptTable;  // also the macro variables %0..%23
  int fg = 7;                             // current colours
  int bg = 0;
  std::string CaptureState = "OFF";
  int RecordState = 0;                    // 0 off, 1 playing back, 2 recording
};
