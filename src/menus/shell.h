// Leaving the graphics screen for a program of the player's and coming back
// (the shell on F9, the utility menu's entries), and printing text files on
// the configured printer (Ctrl-P).
#pragma once

#include <string>
#include <string_view>

#include "platform/display.h"

struct Qelvar;

// F9: the player's shell, in the desktop's terminal or on the controlling
// terminal; the screen is put back afterwards with an empty, starred terminal
// window. With no terminal at all the message bar says so. True when a shell ran.
bool Shell(Qelvar& qv);

// Runs a command line of the player's and comes back to the screen as the
// shell does. With no terminal, its output is shown in the 80x25 text screen
// until a key. `otherButton` is the panel button of the screen that started
// it (shown released while the program runs), 0 for none. True when the
// command was started.
bool RunPlayerCommand(Qelvar& qv, std::string_view commandLine, int otherButton);

// What the screen was before a program of the player's ran, to come back to.
struct AwayState {
  bool split = false;
  bool capture = false;
  bool record = false;
  Image lower;  // (0,200)-(639,349)
};
// The panel as a program leaves it: capture and recorder buttons (and
// `otherButton`) shown released in the split layout, the panel copy shown in
// the full layout; the lower screen saved.
AwayState LeaveScreen(Qelvar& qv, int otherButton);
// Back from the program: both pages cleared as a mode switch clears them, the
// 80x43 grid, the saved lower screen on page 1, the panel (split layout) or
// the message bar (full layout) back, stars in the empty terminal window, the
// cursor at the top.
void ComeBackToScreen(Qelvar& qv, const AwayState& away);

// Ctrl-P: asks for file names and prints each on the configured printer
// (LPT1 or LPT2 of the configuration), until an empty name.
void PrintFiles(Qelvar& qv);
// Whether the configured printer can take a job now.
bool PrinterReady(Qelvar& qv);
// "Printer Not Ready" with the port, the destination it tried and why, for
// the message bar (at most 78 characters).
std::string PrinterNotReadyText(Qelvar& qv);
// What a file sends to the printer: each of its lines followed by CR LF, then
// one empty line. False when the file cannot be read.
bool PrintText(Qelvar& qv, std::string_view fileName, std::string* text);
