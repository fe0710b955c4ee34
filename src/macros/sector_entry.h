// Typing a sector number at a question of the game (a move, a photon's or a
// disruptor's target) and ending it as that game does.
//
// Games differ: most wait for Enter after the digits, some end a number by
// themselves as soon as another digit would pass the universe size, others
// once it has as many digits as the largest sector. A missing Enter leaves
// the game waiting; an extra one answers its next question. So the digits go
// out alone and the game's answer is awaited: when the game ends the number
// itself (its line end, or more text after the echo, comes) nothing more is
// sent; otherwise, once the answer is overdue (1.5 s, or three times the time
// the game took to echo the digits when that is longer), Enter goes.
//
// What the game did with one kind of number (by its digit count, and by
// whether another digit would pass the universe size) is remembered while
// the same game is played: a kind the game waits for Enter for gets its
// Enter at once, and a kind it ends by itself is still watched, so a wrong
// guess costs one wait and never a hang.
#pragma once

#include <string_view>

struct Qelvar;

// Sends the digits (and their Enter, when this kind of number is known to
// need one).
void TypeSectorNumber(Qelvar& qv, std::string_view digits);
// The digits went and the game has not answered yet.
bool SectorNumberPending(const Qelvar& qv);
// ... and has not even echoed them: what the game shows meanwhile (a
// message over its prompt, the prompt shown again) was written before it
// took them, and answers nothing.
bool SectorNumberUnseen(const Qelvar& qv);
// After every received byte: the echo, then the game's answer.
void WatchSectorNumber(Qelvar& qv);
// On every pass of a wait: sends Enter once the game's answer is overdue.
void EndSectorNumberWhenDue(Qelvar& qv);
// The wait the number was typed for is over (the game went on, or the run
// ended): nothing more is sent for it.
void SettleSectorNumber(Qelvar& qv);
// Forgets how the game ends its numbers.
void ForgetNumberEndings(Qelvar& qv);
// A routine starts: what was learned stays while the same game (its name and
// universe size) is played, and is forgotten for another.
void ForgetNumberEndingsOfOtherGames(Qelvar& qv);

// How long the game is given to end a number by itself, in seconds.
constexpr double kNumberAnswerSeconds = 1.5;
