// The one key-wait helper every loop uses: reads without blocking, idles when
// nothing came, keeps the panel lamps going in the split layout and obeys a
// shut-down request from wherever the program is waiting.
#pragma once

#include <cstdint>
#include <string>

struct Qelvar;

// One keyboard read: "" (no key), one character, or "\0" + scan code. When
// nothing came it idles the platform until the next event, the lamps' next
// step or maxMs (-1: no bound of its own) and, in the split layout, advances
// the lamps at most once per clock tick. A shut-down request runs the shut-down.
std::string PollKey(Qelvar& qv, int maxMs = -1);
// The bound of a key wait inside a routine that talks to the game (a macro,
// the mapper): it watches its own clock (time limits, the Enter after a
// sector number), so it looks again at least this often.
constexpr int kRoutinePollMs = 20;
// The same read without the idle, for loops that have other work waiting
// (received bytes to feed): shut-down check and lamps as PollKey.
std::string ReadKeyNow(Qelvar& qv);
// One pass of a wait that leaves the keys where they are (while a program
// the player started runs): obeys a shut-down request, keeps the lamps going
// and lets the platform show its window, without waiting itself.
void IdleWithoutKeys(Qelvar& qv);
// Waits until a key comes.
std::string WaitKey(Qelvar& qv);
// Waits up to `seconds`; true when a key ended the wait early (the key is in
// qv.core.key). Under the fast clock it returns false at once and reads no key.
bool TimedWait(Qelvar& qv, double seconds);
// A key that a screen read but that belongs to whoever reads next (the key
// that ended a message early, when the screen's own work is over): the next
// ReadKeyNow, or the main loop's next pass, gets it before the keyboard's.
void GiveBackKey(Qelvar& qv, const std::string& key);
// The oldest key given back, "" for none.
std::string TakeGivenBackKey(Qelvar& qv);
// Runs the shut-down when the platform asks for it (window closed, key script
// used up); returns only when no shut-down is requested.
void CheckShutdown(Qelvar& qv);

// One step of the panel lamps: ten lamps in two rows, a new random colour each step.
void StatusLights(Qelvar& qv);
// That many steps, leaving the lamps, their counter and the random numbers
// as that many StatusLights calls would, at the cost of ten.
void StatusLightsSteps(Qelvar& qv, uint64_t steps);
// What every loop that waits does for the lamps (the key waits and the main
// loop): in the split layout with the graphics screen showing, one step at
// most once per clock tick, so their pace does not depend on how fast the
// loop spins.
void AdvanceStatusLights(Qelvar& qv);
// Milliseconds until the lamps' next step is due, -1 while they do not show.
int MsUntilLamps(const Qelvar& qv);
// The platform's idle wait, after maxMs at the latest (-1: no bound of its
// own). While someone sees the screen it ends in time for the lamps' next
// step; while nobody does it lasts until the next event and then makes the
// steps that fell due meanwhile (CatchUpStatusLights).
void IdleUntilLamps(Qelvar& qv, int maxMs = -1);
// The lamps' steps of every clock tick since the last step, in order, each
// with its own random colour, so the picture and every later random choice
// are what a wait that woke for each step would have left.
void CatchUpStatusLights(Qelvar& qv);
