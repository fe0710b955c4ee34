// The line a game is played over: the line= setting of GAME.cfg, chosen by
// --connect or --serial and remembered for the next run of the same game.
#pragma once

struct Qelvar;

// Start-up, once GAME.cfg is read and before the port is opened: the line
// named on the command line, else the game's line= setting, chooses the
// transport. Without either the program runs offline, as a COM port with no
// modem connection. A line that cannot be reached says so on standard error
// and the run goes on offline.
void OpenConfiguredLine(Qelvar& qv);
