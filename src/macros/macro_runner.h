// The macro language and its runner.
//
// A macro is one text of elements in braces. It sends text to the game and
// waits until given text arrives before it goes on:
//
//   {send p}{T] ?}{send t}{]?}{send ;}{] ?}{haggle +}{%0}
//
// Elements (the command word is compared in upper case, its arguments keep
// their case; blanks and tabs before an element are passed over):
//   {SEND text}{wait}  sends text; the element after it is always its wait
//                      text. A final ";" of the text is Enter. "%n" in place
//                      of the text or the wait stands for variable n.
//   {SECTOR n}{wait}   types sector number n (or "%n") at a question of the
//                      game and ends it as the game does: Enter only when
//                      the game does not end the number by itself.
//   {HAGGLE s}{wait}   s "+" sells, "-" buys: sends the first offer for the
//                      price on the current line, then answers the port's
//                      further questions until the wait text comes.
//   {SET %n} {SET}     empties variable n (its next use asks the player);
//                      a bare {SET} empties %0..%13 and gives %0 and %9 back
//                      their start values (settings tail0= and tail9=).
//   {%n op value}      op is = * + - / on variable n.
//   {GOTO name} {:name}  jump to the first ":name" of the macro (any case).
//   {CHKBUST}          ends the run when the port of sector %18 busted the player.
//   {BEEP}
//
// Variables %0..%23 are PromptTable: global, shared with the routines and
// the rest of the program (%17 the haggling offer, %18 the current sector,
// %19 the port class, ...). An empty one used as a text to send asks the
// player for a value, which stays set; used as a wait text it waits for nothing.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// What one step asks of the runner: text to transmit and text to wait for.
// Both empty unless the element was a SEND or a HAGGLE.
struct MacroStep {
  std::string SendText;
  std::string WaitText;
  // SendText is a sector number (digits alone), typed as TypeSectorNumber
  // types it.
  bool sectorNumber = false;
};

// The step parser: performs the first element of macroText and removes the
// elements it used from it. wholeText is the macro as its run began (where
// GOTO looks for its label). On an error in the macro it shows the reason on
// the message bar, empties macroText and returns an empty step. Never sends,
// never reads the line; it may ask the player for an empty variable (a key
// wait: ESC there puts ESC into AbortKey), beep, or put ESC into AbortKey
// ({CHKBUST}). HAGGLE sets ResponderMode 3 and HaggleSign; the caller's loop
// answers the port's questions only if it acts on ResponderMode as
// MacroRunner does. Used by MacroRunner and by the mapper's own loop.
MacroStep NextMacroStep(Qelvar& qv, std::string& macroText, std::string_view wholeText);

// Runs a macro against the line until its text is used up or AbortKey holds
// ESC.
//
// Contract:
// - AbortKey (qv.macro.AbortKey) is not cleared on entry. A caller that puts
//   ESC there before the call gets the macro's first text sent and nothing
//   more (the routines and the mapper rely on it). A key that starts a run
//   (RunKeyMacro, the routines' keys) clears it first, so that an ESC left
//   from an earlier screen does not end the new run.
// - On return AbortKey holds the last key read during the run: ESC when the
//   player aborted (or {CHKBUST} found a busted port). Keys other than ESC are
//   swallowed; nothing typed reaches the game while a macro runs.
//   An ESC typed between two steps ends the run before the next step sends.
// - ResponderMode is read as the caller set it (the routines set 3 or 35
//   before a run) and is 0 when the runner returns, whatever happened.
// - WatchMode is left as the caller set it: 0 draws the received text as
//   usual; the routines and the mapper set their own modes around the call.
// - Every received byte goes through PumpLine to the recorder and
//   TerminalFeed; the wait text is matched against the end of LineBuffer
//   after every byte, so a prompt is recognised the moment its last character
//   arrives, and the bytes after it stay on the line for the next step.
//   Keys, the window, the panel lamps and the shut-down are served on every
//   pass, also while the game floods the line. There is no time-out: a wait
//   that never matches lasts until ESC. A dropped line shows "NO CARRIER"
//   once and the run goes on waiting for ESC.
// - Returns at once, leaving the line as it is, when the program shuts down
//   (qv.core.shuttingDown).
void MacroRunner(Qelvar& qv, const std::string& macroText);

// Waits for waitText as a step of a macro waits after its text has gone,
// without sending anything: the responder the caller set acts, keys other
// than ESC are swallowed, ESC ends the wait, a dropped line shows "NO
// CARRIER". Only bytes that arrive count, so a line that already ends with
// the text must see it again. With seconds > 0 the wait also ends when that
// much time has passed (not while the line is down). True when the text came. ResponderMode is 0 after it.
// The routines use it where one step of theirs may have ended on the game's
// prompt shown again after a message, before the game answered.
bool MacroWaitFor(Qelvar& qv, const std::string& waitText, double seconds = 0);

// True when the key is ESC.
inline bool IsEscape(std::string_view key) { return key == "\x1b"; }
