// Which game prompt is showing: the first 8 characters of each received line
// move PromptContext through the game's menus, and every change shows that
// menu's command keys in the control panel.
#pragma once

struct Qelvar;

// Called by TerminalFeed when LineBuffer reaches exactly 8 characters.
void RecognisePrompt(Qelvar& qv);
// Draws the command help of the current PromptContext (split layout only).
void ShowCommandHelp(Qelvar& qv);
