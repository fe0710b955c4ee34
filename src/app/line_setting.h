// The line a game is played over: the line= setting of GAME.cfg, chosen by
// --connect or --serial and remembered for the next run of the same game.
#pragma once

#include <string>

struct Qelvar;

// Start-up, once GAME.cfg is read and before the port is opened: the line
// named on the command line, else the game's line= setting, chooses the
// transport. Without either the program runs offline, as a COM port with no
// modem connection. A line named on the command line becomes the game's
// line= once it has been reached; one that cannot be reached says why on the
// message bar and on standard error, the run goes on offline, and the game's
// own line= stays as it was.
void OpenConfiguredLine(Qelvar& qv);

// The line this run plays over: the one named on the command line (reached
// or not), else the game's line= setting; "" when there is none.
std::string CurrentLineSetting(const Qelvar& qv);
// A line that was up has dropped: says so once on the message bar, beside the
// terminal's "NO CARRIER", until the line is opened again.
void LineDroppedNotice(Qelvar& qv);
// Ctrl-R while the carrier is lost: opens the run's line again (the same host
// and port, or the same serial device); without any line, asks for
// HOST[:PORT] on the message bar. A line that opens becomes the game's line=
// and gets one carriage return, as at start-up; one that does not says why.
// Nothing that was running resumes. True when the line is open again.
bool ReconnectLine(Qelvar& qv);
