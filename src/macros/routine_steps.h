// The building blocks the routines are written in: running one of their
// macros, running a deal at a port step by step, and the few readings of the
// game's text they decide by.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Qelvar;

// The routine must not go on: the player pressed ESC (or BustCheck put it
// there), or the program is shutting down.
bool Stopped(Qelvar& qv);
// Runs a macro with the given responder mode. True when the routine must stop.
bool Run(Qelvar& qv, const std::string& macro, int responderMode = 0);

// A deal at a port run step by step. Every step that waits for a question of
// the port runs with the responder that also sees the game come back to its
// prompt, so a port with nothing more to trade ends the deal instead of
// leaving the routine waiting for a question that never comes.
enum class Deal {
  Asking,   // the port asked its next question (the last step waited for one)
  Ended,    // the deal is over and the game is at its prompt
  Stopped,  // ESC, or the program is shutting down
};
Deal RunDeal(Qelvar& qv, const std::string& macro);
// Runs a move (a macro that ends at the command prompt) to `sector` and
// makes sure the ship got there: the run may have ended at the prompt shown
// again after a message. Mined sectors on the way are kept open ("N"). False
// when the routine must stop (ESC, or the sector was not reached: said on
// the message bar).
bool MoveTo(Qelvar& qv, const std::string& macro, std::string_view sector);
// Declines every further question of the port ("0") until the deal is over.
Deal FinishDeal(Qelvar& qv);
// The first offer for the price on the current line, in the direction of the
// port's last quantity question ("+" when it asked what to sell, "-" when it
// asked what to buy; `fallback` when no such question is in sight).
void MakeOffer(Qelvar& qv, std::string_view fallback);
// "+" or "-" as MakeOffer reads it.
std::string TradeSign(const Qelvar& qv, std::string_view fallback);

// The elements of a macro grouped into the steps the runner takes: a SEND or
// HAGGLE with its wait element, any other element on its own.
std::vector<std::string> MacroSteps(std::string_view macro);

// The warps the newest display of `sector` in History lists ("Warps to
// Sector(s) :  2 - 5 - (7)"); empty when History holds none.
std::vector<int> WarpsInHistory(const Qelvar& qv, int sector);

// The current sector and port class are known (%18, %19); otherwise says so
// on the message bar and returns false.
bool KnowsSectorAndPort(Qelvar& qv);
// A whole number read from a variable (" 1302", "5000;"); 0 when there is none.
int64_t NumberIn(std::string_view text);
