// The universe scan (Ctrl-C): the game's own record of the universe in one
// go, through its computer's interrogation mode. The sector report becomes
// GAME.SCT and the port report GAME.PRT, line for line as received.
#pragma once

struct Qelvar;

// From the main command prompt or the computer prompt, while on line. Each
// report goes to a scratch file and takes the place of the old file only when
// it ended at the interrogation prompt: ESC, a dropped line or a failed write
// leaves the old file as it was, and the player is told. The game is left at
// its computer prompt; the database in memory is not touched (the new files
// take effect at the next load).
void UniverseScan(Qelvar& qv);

// Received lines per column of the scan's progress bar: sized for a sector
// report of one line per sector and a port report of about 0.4 per sector.
int ScanBarStep(int universeSize);
