// The ways a run ends with a message (the start-up checks, the database's
// universe-size abort): the message on the 80x25 text screen and on standard
// error, held on the screen until a key while a player sits at the window.
#pragma once

#include <string>
#include <vector>

struct Qelvar;

// Clears the text screen and prints the lines from its top, each also on
// standard error after "qelvar: ". In a window whose keys the player types,
// the screen stays until a key (or the window is closed); headless, or with
// a key script typing, nothing waits. Then the screenshot and logs are
// written (platform.Finish) and platform.exit(status) ends the run.
void EndOnTextScreen(Qelvar& qv, const std::vector<std::string>& lines, int status);
