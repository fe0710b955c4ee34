// The terminal: every received byte reaches the screen through TerminalFeed,
// which interprets the game's ANSI subset, draws into the terminal window and
// collects the line being received. Completed lines go to live harvesting, the
// capture file and History.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// One received character, or a whole line handed back by playback.
void TerminalFeed(Qelvar& qv, std::string_view text);
// Received bytes as they came off the line: the same as handing each to
// TerminalFeed alone (the playback rule for LF CR does not apply).
void TerminalFeedBytes(Qelvar& qv, std::string_view bytes);
// Ctrl-Z: ToggleLayout, with the terminal's text following what the window shows.
void ToggleTerminalLayout(Qelvar& qv);
// Adds a completed line to History (the last 100 lines, newest last).
void HistoryAdd(Qelvar& qv, std::string_view line);
// History entry i (1 = oldest kept .. historyCount = newest); "" outside.
const std::string& HistoryLine(const Qelvar& qv, int i);
