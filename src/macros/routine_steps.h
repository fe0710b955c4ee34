// The building blocks the routines are written in: running one of their
// macros, visiting a port and trading there question by question, moving to
// a neighbouring sector, the readings of the game's text they decide by, and
// the account of a run (its limits and the summary at its end).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Qelvar;

// The routine must not go on: the player pressed ESC (or BustCheck put it
// there), the line dropped, or the program is shutting down.
bool Stopped(Qelvar& qv);
// Runs a macro with the given responder mode. True when the routine must stop.
bool Run(Qelvar& qv, const std::string& macro, int responderMode = 0);
// Runs a macro whose waits also end when the line being received ends with
// one of `ends`, which ends the run there: 0 when the macro ran to its end,
// 1 + the index of the text that ended it otherwise, -1 when the routine
// must stop.
int RunUntil(Qelvar& qv, const std::string& macro, const std::vector<std::string>& ends,
             int responderMode = 0);
// Waits, without sending, for the game to come back to its prompt (the one
// ending in `promptTail`, the command prompt when empty) after a step that
// ended before it. False when the routine must stop.
bool AwaitPrompt(Qelvar& qv, const std::string& promptTail = {});

// The terminal's line count now: lines completed after it are "since".
uint64_t LineMark(const Qelvar& qv);
// A line completed since `mark` (or the line being received) contains text.
bool SaidSince(const Qelvar& qv, uint64_t mark, std::string_view text);
// The newest line completed since `mark` that contains text.
std::optional<std::string> LineSince(const Qelvar& qv, uint64_t mark, std::string_view text);
// The game said the turns left do not pay for what was asked, since `mark`.
bool OutOfTurnsSince(const Qelvar& qv, uint64_t mark);

// --- Ports -------------------------------------------------------------------

// The port of the sector the ship is in (%18), as its newest display in
// History shows it: its class ("Class 5"), or "" when that display shows no
// port. Nothing when History holds no display of the sector.
std::optional<std::string> PortOfCurrentSector(const Qelvar& qv);
// Before a port routine starts: the ship is at a port it can trade with,
// judged by the sector's newest display (the sector is shown first when
// History holds none). %19 is set to that port's class. Otherwise says why
// on the message bar ("No port here") and returns false.
bool AtTradingPort(Qelvar& qv);

// The products a question or a report names, by their number 0..2 (Fuel
// Ore, Organics, Equipment); -1 for none.
int ProductIn(std::string_view text);
// "BBS" for Class 1 ... "BBB" for Class 8 (B: the port buys the product);
// "" for other classes.
std::string ClassLetters(std::string_view portClass);

// What a routine wants of each product at a port: to sell it (the whole
// amount the port offers to take) and to buy it (as much as the port offers).
struct TradePolicy {
  std::function<bool(int product)> sell;
  std::function<bool(int product)> buy;
};
// How a visit to a port ended.
enum class Visit {
  Traded,          // the deal is over and something changed hands
  NothingToTrade,  // the deal is over and nothing did
  NoPort,          // the sector has no port
  OutOfTurns,      // the game would not dock for want of turns
  Refused,         // the port refused an offer ("We're not interested.")
  GaveUp,          // the port kept asking after the most offers
  Stopped,         // ESC, a dropped line, the program shutting down
};
struct VisitResult {
  Visit outcome = Visit::Stopped;
  int sold = 0;  // holds sold and bought
  int bought = 0;
  // A purchase the port could not fill: it had less in stock than the
  // holds that were free.
  bool lowStock = false;
};
// Docks at the port of the sector and trades, answering each question of
// the port as `policy` says and haggling over every price, until the game is
// back at the prompt ending in `promptTail`; a product the policy does not
// want is declined, and after a refusal everything else is. On every ending
// but Stopped and GaveUp the game stands at that prompt; after GaveUp it
// stands at the port's last question, which is left to the player (any
// answer sent for him could be a bad deal).
VisitResult VisitPort(Qelvar& qv, const TradePolicy& policy, const std::string& promptTail);
// Why a visit ends a trading run ("Port refused", "No port here", "Port low
// on stock at sector 245", ...); empty when the run goes on (and after ESC).
std::string VisitEnds(const Qelvar& qv, const VisitResult& v);

// --- Moving ------------------------------------------------------------------

// Moves to the neighbouring sector `sector` (typed as the game ends its
// numbers) and makes sure the ship got there. Mined sectors on the way are
// kept open ("N"); the autopilot is declined, for the sector is then not a
// neighbour. True when the ship is there; otherwise *why says what stopped
// it ("Out of turns", ...), empty after ESC.
bool MoveTo(Qelvar& qv, const std::string& sector, std::string* why);
// After a move to `target` typed since `mark`: the ship is there (its
// display shown), waiting a few more of the game's prompts for it when a
// message the game wrote over its prompt ended the move's wait early. False
// with *why ("Out of turns", "Sector 7 was not reached", and for a move to
// a neighbour "Sector 7 is not next to sector 5") when it is not, empty
// after ESC.
bool Arrived(Qelvar& qv, int target, uint64_t mark, bool neighbour, std::string* why);
// The warps the newest display of `sector` in History lists ("Warps to
// Sector(s) :  2 - 5 - (7)"); empty when History holds none.
std::vector<int> WarpsInHistory(const Qelvar& qv, int sector);
// The warps of `sector` as far as they are known: its newest display in
// History, else the universe database. Empty when neither knows them.
std::vector<int> KnownWarps(const Qelvar& qv, int sector);

// A whole number read from a variable (" 1302", "5000;"); 0 when there is none.
int64_t NumberIn(std::string_view text);

// --- The account of a run ----------------------------------------------------

// A trading routine's run: its passes and what the game said of the credits
// and the turns left, read from the port screens. Started by BeginRun, told
// of each pass and of what the game said since a mark, checked against the
// limits the player set beforehand, and closed by EndRun with its reason.
void BeginRun(Qelvar& qv, std::string_view routineName);
void CountPass(Qelvar& qv);
// Reads "You have N credits" and "One turn deducted, N turns left." from
// the lines completed since `mark`.
void ReadRunFigures(Qelvar& qv, uint64_t mark);
// The limit the run has reached, said as the routine ends ("Credits reached
// 1,000,000"); empty while none is.
std::string LimitReached(const Qelvar& qv);
// Ends the run: the reason on the message bar (unless it ended by ESC, when
// `why` is empty), then the one-line summary (passes, credits gained, turns
// used, credits a turn) on the bar and in the capture file.
void EndRun(Qelvar& qv, const std::string& why);
// The summary as EndRun shows it.
std::string RunSummary(const Qelvar& qv);
