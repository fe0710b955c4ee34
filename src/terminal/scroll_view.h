// The scroll-back on the screen: Shift-PgUp, Shift-PgDn and the mouse wheel
// show the rows the terminal window scrolled away, drawn over the window
// through the terminal's own text drawing, with a marker of how far back the
// view is; F12 searches back through them; the mouse selects text in the
// window and the rows above it and copies it to the clipboard.
//
// The game's text goes on arriving meanwhile: the main loop puts the live
// window's pixels back for the terminal at the start of each pass and the
// view over them again at its end, so the live screen is exactly as it would
// have been when the player comes back to it. Any key that goes to the game
// (every key but the view's own) returns to the live screen first.
#pragma once

#include <string>

struct Qelvar;
struct MouseEvent;

// The start and the end of a main-loop pass.
void ScrollViewSuspend(Qelvar& qv);
void ScrollViewResume(Qelvar& qv);

// A key read by the main loop, before the exit question and the dispatch:
// true when the view or the search took it. Any other key ends the view
// (the caller then dispatches the key as usual).
bool ScrollViewKey(Qelvar& qv, const std::string& key);
// The mouse over the screen: the wheel scrolls, the left button selects
// (press, drag, release; a double click takes a word) and copies, the middle
// button pastes.
void TerminalMouse(Qelvar& qv, const MouseEvent& event);

// Back to the live screen at once.
void EndScrollView(Qelvar& qv);
