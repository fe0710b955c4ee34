// The screen primitives every QELVAR screen is built from: panel boxes and
// frames, buttons, stars, the text window, the message bar, typed answers,
// the two terminal layouts, the panel status fields and the DOS file services.
#pragma once

#include <string>
#include <string_view>

#include "ui/panel_box.h"

struct Qelvar;

// Text at a pixel position in the current grid's font, both colours painted;
// `advance` pixels from one character to the next. Returns the x after the text.
int DrawText(Qelvar& qv, std::string_view text, int x, int y, int fg, int bg, int advance = 8);

// A thick frame: outer colour, inner face from (x+3, y+3), 3 shadow lines bottom and right.
void DrawFrame(Qelvar& qv, int x, int y, int width, int height, int outer, int shadow, int inner);
// Shows panel button 1..14 pressed (border 8, shadow 15) or released (15, 8).
void PressButton(Qelvar& qv, int button, int border, int shadow);
// `count` random stars in the band width x height from y = top (only while space graphics is on).
void DrawStars(Qelvar& qv, int width, int height, int top, int count);
// Scrolls text rows/columns (1-based, inclusive) up (lines > 0) or down (< 0);
// freed lines get colour 7 when fill is true, else black.
void ScrollTextWindow(Qelvar& qv, int top, int left, int bottom, int right, int lines, bool fill);
// Writes text from the cursor by exclusive-or so that on background b it shows in colour a;
// the cursor is left on the column of the last character.
void XorText(Qelvar& qv, std::string_view text, int a, int b);
// Prints text through the cursor at column 40 - length/2 of `row`.
void CentreText(Qelvar& qv, std::string_view text, int colourValue, int row);

// "NO CARRIER" below the cursor, the first time in a run the carrier is lost
// (the main loop and every loop that waits for the game show it).
void NoCarrierNotice(Qelvar& qv);
// The line is back: the notice goes from the screen, unless something has
// been drawn over it since.
void ClearNoCarrierNotice(Qelvar& qv);

// The message bar at the bottom of both layouts.
void DrawMessageBar(Qelvar& qv);   // its boxes and the empty bar
void ClearMessageBar(Qelvar& qv);  // fills (4,336)-(634,344) with colour 9
// Draws text on the bar at (x, 337), colour fg on bg.
void BarText(Qelvar& qv, int x, std::string_view text, int fg = 14, int bg = 9, int advance = 8);
// Tune (sound on or toneFlag 1), the text centred on the bar for 2 seconds
// (a key ends the wait early), then the bar cleared. True when a key ended
// the wait; the key is then in qv.core.key, for a caller that must not lose it.
bool ShowMessage(Qelvar& qv, std::string_view text, int toneFlag = 0);
// ShowMessage for a screen whose own work goes on, or is over, when the
// message ends: a key that ends it early is not the message's to drop, and
// goes on to the next read (GiveBackKey), where it would have gone a moment
// later (the next step's ESC, the next question, the main loop's Ctrl-X).
void ShowPassingMessage(Qelvar& qv, std::string_view text, int toneFlag = 0);
// The most characters a message takes on the bar.
inline constexpr size_t kMessageBarChars = 78;
// "Cannot write qvutil.fil: it is a link to a file that does not exist": the
// file named once and why, fitted to the bar (a reason too long for it ends
// in "...").
std::string CannotWriteMessage(std::string_view name, std::string_view why);

// Asks a Y/N question on the message bar at x, the letters of a closing
// "Y/N" in red: 'Y' or 'N', or 0 when the player pressed ESC or the program
// is shutting down. The bar is cleared afterwards.
char AskYesNo(Qelvar& qv, std::string_view question, int x);

// Reads a typed answer of at most maxLength characters at text (row, column)
// in a colour value; clearFromX 456 clears the panel field, anything else the
// message bar from that x. Enter returns the text (empty allowed). A masked
// field (a password) shows one "*" for each typed character and never the
// characters themselves. With `escaped` given, ESC ends the field too: the
// answer is empty and *escaped true (otherwise ESC only beeps).
std::string EditField(Qelvar& qv, int maxLength, int row, int column, int colourValue, int clearFromX,
                      bool masked = false, bool* escaped = nullptr);
// Numbers 1..count at rows 3..count+2; returns the chosen row (digit + 2),
// or 0 when the program shuts down while it waits.
int ChooseLine(Qelvar& qv, int count);

// Ctrl-Z: between the split layout (terminal rows 1..24 over the panel) and the
// full layout (rows 1..40).
void ToggleLayout(Qelvar& qv);
// Repaints the panel's status fields (split layout only).
void RedrawStatus(Qelvar& qv);
// The known-universe percentage field alone, as RedrawStatus paints it (the
// number only when above 0, unless evenWhenZero: the reload menu shows "0%").
void RedrawPercentField(Qelvar& qv, bool evenWhenZero = false);
// The StarDock sector field alone, as RedrawStatus paints it.
void RedrawStarDockField(Qelvar& qv);
// A last move (%15) in the panel's last-path field, drawn closer together
// when it is longer than the field's 11 characters.
void DrawLastPath(Qelvar& qv, std::string_view text);

// DOS file services over the current directory (names matched without regard to case).
bool FileExists(Qelvar& qv, std::string_view nameOrPattern);
// Find first (pattern given) / find next (empty pattern); "" when nothing more matches.
std::string FindFile(Qelvar& qv, std::string_view pattern);
std::string CurrentDirectory(Qelvar& qv);
void SelectDrive(Qelvar& qv, char letter);
// The current directory's files ("*.*") into qv.screen.textLines (at most 88,
// sorted, the empty end-of-search entry first) and printed in columns on rows 3..21.
void ListFiles(Qelvar& qv);
