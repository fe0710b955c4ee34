// Which game prompt is showing: the first 8 characters of each received line
// move PromptContext through the game's menus, and every change shows that
// menu's command keys in the control panel.
#pragma once

struct Qelvar;

// Called by TerminalFeed when LineBuffer reaches exactly 8 characters.
void RecognisePrompt(Qelvar& qv);
// Draws the command help of the current PromptContext (split layout only).
void ShowCommandHelp(Qelvar& qv);
// After the panel came back from its copy (the layout turned split), puts the
// current menu's command help back; a menu without help keeps the panel's
// fill pattern the copy holds.
void RedrawCommandHelp(Qelvar& qv);
