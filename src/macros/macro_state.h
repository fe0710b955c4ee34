// State of the macro engine and the macro slots. The macro variables %0..%23
// are not here: they are PromptTable (qv.term), which prompt recognition and
// live harvesting fill and every macro and routine reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "macros/routine_state.h"

// One haggle: the port's first figure and its figure now, the last offer,
// how many offers were made, the next step of the offers, and whether the
// haggle gave up on a port that kept asking.
struct HaggleState {
  int64_t first = 0;
  int64_t figure = 0;
  int64_t last = 0;
  int offers = 0;
  size_t step = 0;
  bool gaveUp = false;
};

struct MacroState {
  // The sixteen Alt-key slots, 1..16 (index 0 unused): slots 1..8 hold the
  // names of the first eight "*.mac" files, slots 9..16 one-line macros from
  // "qvmacros.fil".
  std::array<std::string, 17> KeyMacroTable;
  // Descriptions 1..20; slots 9..16 use theirs, the others stay empty.
  std::array<std::string, 21> MacroDescriptions;
  // "qvmacros.fil" exists but could not be read when the slots were last
  // loaded: the menu then never writes over it.
  bool slotsFileUnreadable = false;

  // The runner. AbortKey is the last key read while a run was active; ESC
  // (code 27) in it ends the run, and a routine reads it afterwards to know
  // that the player aborted.
  std::string AbortKey;
  // 0 none; 1 a matched wait counts only on a line of at most 2 characters;
  // 2 answers "Stop in" with Enter; 3 haggles; 35 haggles and ends the step
  // at the next question; 4 answers "Mined S" with N; 24 answers both "Stop
  // in" and "Mined S" (an autopilot leg through mined sectors); 26 answers
  // "Mined S" and declines the autopilot and the TransWarp drive (a move to a
  // neighbouring sector). Back to 0 after every run.
  int ResponderMode = 0;
  std::string macroText;  // what is left of the macro being run
  std::string wholeText;  // the macro as the run began, where GOTO looks for labels
  std::string SendText;   // the step's text to send and text to wait for
  std::string WaitText;
  bool waiting = false;
  // Texts that also end a step's wait when the line being received ends
  // with one of them (a routine's way of waiting for whichever of a few
  // questions the game asks); endedAt is 1 + the one that did, 0 when the
  // wait text itself came. Set by the routines around a run.
  std::vector<std::string> otherEnds;
  int endedAt = 0;
  uint64_t stepLine = 0;  // the line, and its length, as the step began
  size_t stepLength = 0;
  // A built-in routine is running: it says itself how its runs ended, and a
  // dropped line ends its run (a player's macro waits for ESC instead).
  bool routineRunning = false;
  bool lineDropped = false;
  // The run sent something to the game (a routine's closing key goes only
  // when its opening key went).
  bool sentAny = false;

  // Haggling: "+" selling to the port, "-" buying from it; the port asked
  // for an offer in this step already; "X" once a trade ended in mode 35.
  std::string HaggleSign;
  HaggleState haggle;
  bool OfferSeen = false;
  std::string TradeEnded;
  // The responders answer a question once. They remember where they
  // answered (the terminal's line number, and for an offer how long the line
  // was then) instead of marking LineBuffer, whose text goes on to History
  // and the capture file as the game sent it.
  uint64_t offerAnsweredLine = UINT64_MAX;
  size_t offerAnsweredLength = 0;
  uint64_t lineStartAnswered = UINT64_MAX;
  uint64_t courseDeclined = UINT64_MAX;

  // The built-in routines' working values.
  RoutineState routine;
};
