// The line a game is played over: the line= setting of GAME.cfg, chosen by
// --connect or --serial and remembered for the next run of the same game.
#pragma once

struct Qelvar;

// Start-up, once GAME.cfg is read and before the port is opened: the line
// named on the command line, else the game's line= setting, chooses the
// transport. Without either the program runs offline, as a COM port with no
// modem connection. A line named on the command line becomes the game's
// line= once it has been reached; one that cannot be reached says why on the
// message bar and on standard error, the run goes on offline, and the game's
// own line= stays as it was.
void OpenConfiguredLine(Qelvar& qv);
