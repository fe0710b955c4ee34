// A one-line editor on the graphics screen, for the macro menu's slots and
// the utility menu's command lines.
#pragma once

#include <string>

struct Qelvar;

// Edits text on text row `row` from firstColumn on, drawn yellow on blue by
// exclusive-or, the cursor a block. The text holds at most lastColumn -
// firstColumn characters; the cursor (column, in and out) runs from
// firstColumn to one past the text's end. Printable keys insert (a beep when
// the text is full), Backspace deletes to the left, Del at the cursor, Left
// and Right move (a beep at either end), Home and End jump, Enter finishes;
// other keys do nothing. Each change clears the row from x = 35 to the end of
// the last column in blue and draws the text again. Returns at Enter, or when
// the program shuts down. `typedAhead` is a key the player pressed already
// (one that ended a message), taken before the keyboard is read.
void LineEditor(Qelvar& qv, int row, int& column, std::string& text, int firstColumn, int lastColumn,
                std::string typedAhead = {});
