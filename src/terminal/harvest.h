// Live harvesting: each completed line of game text is looked at for the
// events the program follows (the sector the ship is in, the last move, the
// port's class, busts, port alerts) and decorated with icons and sounds.
#pragma once

struct Qelvar;

// Called by TerminalFeed at every LF in WatchMode 0, after the cursor moved to
// the next row, with the completed line in LineBuffer.
void HarvestLine(Qelvar& qv);
