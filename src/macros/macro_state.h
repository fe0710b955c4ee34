// State of the macro engine and the macro slots. The macro variables %0..%23
// are not here: they are PromptTable (qv.term), which prompt recognition and
// live harvesting fill and every macro and routine reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "macros/routine_state.h"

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
  // in" and "Mined S" (an autopilot leg through mined sectors). Back to 0
  // after every run.
  int ResponderMode = 0;
  std::string macroText;  // what is left of the macro being run
  std::string wholeText;  // the macro as the run began, where GOTO looks for labels
  std::string SendText;   // the step's text to send and text to wait for
  std::string WaitText;
  bool waiting = false;

  // Haggling: "+" selling to the port, "-" buying from it; the port asked
  // for an offer in this step already; "X" once a trade ended in mode 35.
  std::string HaggleSign;
  bool OfferSeen = false;
  std::string TradeEnded;
  // The responders answer a question once. They remember where they
  // answered (the terminal's line number, and for an offer how long the line
  // was then) instead of marking LineBuffer, whose text goes on to History
  // and the capture file as the game sent it.
  uint64_t offerAnsweredLine = UINT64_MAX;
  size_t offerAnsweredLength = 0;
  uint64_t lineStartAnswered = UINT64_MAX;

  // The built-in routines' working values.
  RoutineState routine;
};
