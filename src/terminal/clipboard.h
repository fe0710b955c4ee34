// Copy and paste between the terminal and the desktop's clipboard. A paste
// is typed: its keys go to the game through the main loop, one per pass, as
// typed keys do, so nothing that reads keys elsewhere (a macro, a routine, a
// screen) ever sees them.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// The most keys one paste types; a larger clipboard is refused.
inline constexpr size_t kMostPastedKeys = 32768;

// The keys a pasted text types: every line end (CR LF, LF or CR) is one
// Enter (CR), a tab stays a tab, and no other control character is sent.
std::string PasteKeys(std::string_view text);
// The lines those keys hold: the pieces between Enters, a last empty one not
// counted ("abc\r" is one line).
int PastedLines(std::string_view keys);

// Shift-Insert and the middle button: the clipboard's text is typed to the
// game. A paste of more than one line asks first, naming its lines and its
// first line; so does one that waited for a run to end (`afterRun`), since
// the game has moved on meanwhile. An empty clipboard, a text too long, or
// a line that is not connected says so and types nothing.
void Paste(Qelvar& qv, bool afterRun = false);
// The next key of a paste being typed, "" when none is.
std::string NextPastedKey(Qelvar& qv);
