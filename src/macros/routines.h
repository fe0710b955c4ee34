// The built-in automation routines: twelve Alt keys that trade between ports,
// rob and steal from them, colonise and work planets, launch disruptors and
// photon missiles and run errands at the StarDock. Each asks the player a
// few questions on the message bar, then drives the game with macros of its
// own, one run after another, deciding from one run to the next by what the
// game printed (LineBuffer, History and the variables live harvesting fills).
//
// How every routine behaves:
// - ESC ends the macro being run and the routine with it: nothing more is
//   sent but the one closing text a routine sends to leave a menu, and that
//   only when the text that opened the menu went.
// - Every other end is said on the message bar: why the routine stopped
//   ("Port refused", "No port here", "Out of turns", "Line dropped", a
//   limit reached), and for the trading routines a one-line summary of the
//   run (passes, credits gained, turns used, credits a turn), which also
//   goes into the capture file.
// - A deal at a port is answered question by question as the port asks
//   them, and ends where the port ends it: nothing is left waiting for a
//   question that never comes, and what the routine does not want is
//   declined.
// - Every offer is made in the direction of the port's last question, and
//   is never worse for the player than the port's own figure.
// - A bust ends the routines that rob and steal (keys Alt-D, Alt-S, Alt-C).
// - The trading routines stop at the limits the player set beforehand in
//   the macro menu (passes, turns left, credits); their questions stay as
//   they are, so key scripts keep working.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Qelvar;

// The Alt-key handler for the extended keys that are not macro slots: finds
// the key in the routines' key table, checks that the game stands at the
// prompt the routine starts from (else says where it must stand) and runs
// the routine to its end. Unknown keys do nothing, and no key does anything
// while the line is down.
void RunAutomationRoutine(Qelvar& qv, const std::string& key);
// The routine a two-byte key starts, 1..13 (11 is a kept-empty position); 0 for none.
int RoutineForKey(std::string_view key);

// --- What the routines share ---------------------------------------------

// Where a text stands in History: the entry (1 the oldest kept .. the newest,
// as HistoryLine numbers them; 0 when not found) and the 1-based column.
struct HistoryHit {
  int index = 0;
  int position = 0;
};
// Searches History from the newest line back: mode 1 finds the first line
// that contains text, mode 2 the first that begins with it.
HistoryHit FindInHistory(const Qelvar& qv, std::string_view text, int mode);

// Asks a sector number on the message bar (question in yellow at x, at most
// as many characters as the game's sector numbers typed at row 43, column
// 63) and keeps the answer in %12. With `escaped` given, ESC cancels: the
// answer is empty and *escaped true.
std::string AskSector(Qelvar& qv, std::string_view question, int x, bool* escaped = nullptr);
// The port of the current sector (%18) busted the player.
bool PortBusted(const Qelvar& qv);
// ESC into AbortKey when the port of the current sector (%18) busted the player.
void BustCheck(Qelvar& qv);

// The credits on a robbery's journal line ("The Trade Journals say this port
// has in excess of 12,345 creds."): the number standing before "creds".
std::optional<int64_t> JournalCredits(std::string_view line);
// Reads the newest journal line of History into the credit estimate (the
// figure plus a tenth). False, the estimate unchanged, when there is none.
bool ReadPortCredits(Qelvar& qv);

// Chooses the macro that lands on the planet of the current sector: through
// the planet list when the ship has a planet scanner or the sector holds
// more than one planet, straight down otherwise. Asks once whether the ship
// has a scanner (%22). False when the player cancelled or the routine stopped.
bool ChooseLandMacro(Qelvar& qv);
// Shows the sector ("d") and tells whether it holds more than one planet.
bool PlanetCheck(Qelvar& qv);
// The planet's stock of a product on its row of the planet display, in
// either layout: the older one (colonists, daily product, planet amount, ship
// amount) and today's (colonists, colonists to build one, daily product,
// planet amount, ship amount, planet maximum), numbers with or without
// thousands separators. Nothing when the row holds no such amount.
std::optional<int64_t> PlanetAmount(std::string_view line, std::string_view product);

// The planet trader's questions: 'S' (sell the planet's product at the port),
// 'B' (buy at the port for the planet) or 'T' (both), and the product the
// routine watches for; %12 / %13 get the product numbers (" 1".." 3") to buy
// and to sell. choice 0 when the player cancelled.
struct TradeProducts {
  char choice = 0;
  std::string product;
};
TradeProducts AskTradeProducts(Qelvar& qv);

// The limits of the trading routines' runs, kept as settings of GAME.cfg
// (a whole number, or empty for none): stop after that many passes, when the
// turns left fall to that many, when the credits reach that many.
inline constexpr const char* kPassLimitSetting = "routine_passes";
inline constexpr const char* kTurnsLimitSetting = "routine_turns_left";
inline constexpr const char* kCreditsLimitSetting = "routine_credits";
// The limits as the macro menu shows them ("500 passes, turns left 100"; "none").
std::string RoutineLimitsText(const Qelvar& qv);
// Asks the three limits on the message bar (Enter: no limit; ESC keeps them
// all) and writes GAME.cfg.
void EditRoutineLimits(Qelvar& qv);

// --- The routines, by position in the key table ---------------------------

void PairedPortTrading(Qelvar& qv);  // 1  Alt-T
void SinglePortTrading(Qelvar& qv);  // 2  Alt-P
void CreditDrainer(Qelvar& qv);      // 3  Alt-D
void StealEquipment(Qelvar& qv);     // 4  Alt-S
void SellStealMove(Qelvar& qv);      // 5  Alt-C
void ColonizePlanet(Qelvar& qv);     // 6  Alt-K
void PlanetTrader(Qelvar& qv);       // 7  Alt-O
void MaintainPlanet(Qelvar& qv);     // 8  Alt-M
void LaunchDisruptors(Qelvar& qv);   // 9  Alt-L
void FirePhoton(Qelvar& qv);         // 10 Alt-F
void UnlockUnderground(Qelvar& qv);  // 12 Alt-U
void LowerAlignment(Qelvar& qv);     // 13 Alt-A
