// The database learns from every screen: each completed line of game text is
// read for the sectors, warps and ports it shows (learning/game_text.h), and
// what it teaches goes into the tables in memory at once (the analyses and
// KNOWN see it) and into the game's files through the merge's safe rewrite:
// at most every 30 seconds while something changed, before the database is
// loaded again, when the line drops and at exit. The setting learn=0 in
// GAME.cfg turns it off.
#pragma once

#include <string>
#include <vector>

struct Qelvar;

// The terminal's completed-line seam: the line is in LineBuffer.
void LearnLine(Qelvar& qv);
// Writes what was learned and is not in the files yet, now. A file that
// could not be read is never written over: what it would have received
// stays in memory for the next save.
void SaveLearned(Qelvar& qv);
// The same, when something new was learned and the last save is 30 seconds ago or more.
void SaveLearnedWhenDue(Qelvar& qv);
// Milliseconds until SaveLearnedWhenDue would save, -1 while nothing new waits:
// the main loop's idle wait ends in time for it.
int MsUntilLearnedDue(const Qelvar& qv);
// Another game's files are taken up (the data menu's game change): what was
// learned goes to the files of the game it was learned in, and the learning
// starts afresh.
void LeaveLearnedGame(Qelvar& qv);
// Learning is on unless GAME.cfg says learn=0; --learn-from learns whatever
// the setting says, as it was asked for by name.
bool LearningOn(const Qelvar& qv);

// qelvar GAME --learn-from FILE...: feeds recordings (Ctrl-B files) and
// capture logs (ours, or a plain text or ANSI log of another terminal)
// through the same learning and writes the game's files. `report` receives
// what was learned, a line per file and a last line for the game's files;
// `errors` a line for each file that could not be read and each of the
// game's files that could not be written. The same files give the same
// game's files, byte for byte. With learn=0 in GAME.cfg the files are learned
// all the same, and the report says so. Returns 0, or 1 when something went wrong.
int LearnFromFiles(Qelvar& qv, const std::vector<std::string>& files, std::string& report,
                   std::string& errors);
