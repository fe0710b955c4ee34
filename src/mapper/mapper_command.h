// The dialogue machinery the mapper and the universe scan share: running a
// macro text against the game while the received lines are watched, and
// taking the game's computer into its interrogation mode.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// The interrogation mode's prompt: a line that is just this. A wait for ":"
// in a mapper command waits for it (the computer prompt's "[TL=00:" must not
// count).
inline constexpr std::string_view kInterrogationPrompt = ": ";

// Runs a macro text (the macro language's SEND and wait elements) against
// the game. While it waits, every received byte goes to TerminalFeed, and at
// each CR the line it ends is handed to the rule of the current WatchMode:
// 6 keeps route lines in the open mapper file and marks their sectors seen,
// 12 moves the universe scan's progress bar. A wait for ":" is satisfied only
// by the interrogation prompt. The course plotter's question about avoided
// sectors ("...avoids? ") is answered with one Enter.
//
// A course plot's answer is a few hundred bytes, the longest route of a
// large universe a few thousand: a plot whose kept lines pass this is no
// plot but a game that floods (the plot ends, MapperState::Halt::kFlooded).
inline constexpr long kMostPlotBytes = 16384;

// AbortKey is not cleared on entry: with ESC already in it the first text is
// sent and the call returns (so that the closing "{send Q}{%9}" still leaves
// the interrogation mode after an abort). Returns true when the text was used
// up with its waits matched; false on ESC (AbortKey holds it), when the
// program shuts down, when a plot's lines flood past kMostPlotBytes, and,
// while the F6 mapper runs (qv.mapper.endOnDrop), when the line dropped
// (qv.mapper.halt says which). There is no time-out: a wait that never
// matches lasts until ESC; the universe scan's also after the line dropped
// ("NO CARRIER" shows once).
//
// With `seconds` above 0 the text is given up (false) once that much real
// time has passed or the line dropped, and no key is read meanwhile: the keys the player types stay for the
// program. This finishes a plot after an ESC while the game still answers.
bool MapperCommand(Qelvar& qv, std::string& command, double seconds = 0);

enum class Interrogation {
  Entered,  // the game's computer is in its interrogation mode
  Refused,  // the game stands at no prompt the mapper can start from (the player was told)
  Aborted,  // ESC (or the shut-down) while the game was being asked
};

// From the main command prompt ("c" first) or the computer prompt, sends the
// access sequence of the access= setting and waits for the interrogation
// prompt. Does nothing when this run entered the mode already. At any other
// prompt, or with an access= setting that is no list of byte codes, the
// player is told and nothing is sent. The cursor is remembered once the
// mode has been asked for (qv.mapper.cursorRow / cursorCol), and the
// interrogation flag set, so that the run's end leaves the mode again.
Interrogation EnterInterrogation(Qelvar& qv);

// Leaves the interrogation mode this run entered; the game answers with its
// computer prompt, awaited a few seconds at most (not at all after a flood)
// and without reading keys: what the player types meanwhile is for the main
// loop.
void LeaveInterrogation(Qelvar& qv);

// The access sequence of the access= setting as bytes; false (with out
// untouched) when the setting is no comma-separated list of codes 1..255 that
// a SEND element can carry.
bool AccessSequence(const Qelvar& qv, std::string* out);

// Opens the open mapper file anew (for output, or for appending) and closes
// it; writes lines to it with CR LF. CloseMapperFile returns false when a
// write failed since it was opened.
bool OpenMapperFile(Qelvar& qv, const std::string& name, bool append = false);
void WriteMapperText(Qelvar& qv, std::string_view text);
void WriteMapperLine(Qelvar& qv, std::string_view line);
bool CloseMapperFile(Qelvar& qv);

// Marks seen every sector a received route row names past its origin; a
// row that begins with a blank continues a wrapped route, so its first
// sector is marked too. Numbers outside the universe are passed over.
void MarkRouteSeen(Qelvar& qv, std::string_view row);
// (Re)creates the seen marks for 1..UniverseSize, none set.
void ClearSeenMarks(Qelvar& qv);
bool IsSeen(const Qelvar& qv, int sector);
void MarkSeen(Qelvar& qv, int sector);
