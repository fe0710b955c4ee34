// The spine of the program: start-up, the main loop that moves keys to the
// line and received bytes to the terminal, and the shut-down.
#pragma once

#include <string>
#include <string_view>

#include "core/text.h"  // CleanGameName

struct Qelvar;

// Start-up in its seventeen steps, up to the main loop. False when a start-up
// check ended the run (the message is shown, platform.exit(1) was called).
bool StartUp(Qelvar& qv);
// One pass of the main loop; true when it found something to do (a key, a
// received byte, a played-back line).
bool MainLoopPass(Qelvar& qv);
// Runs passes until the shut-down, idling when a pass found nothing.
void MainLoop(Qelvar& qv);
// What the main loop does after each pass: a busy pass only lets the window
// show the page; an idle one waits for the next thing to do.
void MainLoopIdle(Qelvar& qv, bool busy);
// Start-up, then the main loop; returns only when platform.exit returns (tests).
// With --learn-from, RunLearnFrom instead.
void RunQelvar(Qelvar& qv);
// qelvar GAME --learn-from FILE...: no window, no line and no keys: the
// game's settings (GAME.cfg is read, never written), every file through the
// terminal and the learning, the game's files written, and what was learned
// told on standard output (what went wrong on standard error); then
// platform.exit with 0, or 1 when a file could not be read or written.
void RunLearnFrom(Qelvar& qv);

// Ctrl-X: the question on the message bar. "Y" shuts down; any other key
// clears the bar and comes back to be dispatched as if typed.
std::string ExitConfirmation(Qelvar& qv);
// Closes the line and the files, saves the busted ports, writes GAME.cfg,
// returns the screen to text, then platform.Finish() and platform.exit(0).
// Runs once, however many waits ask for it.
void ShutDown(Qelvar& qv);
// A start-up check failed: the message in 80x25 text mode and on standard
// error after a beep, then platform.exit(1).
void StartUpFailure(Qelvar& qv, std::string_view message);
