// The macro menu (F7): the sixteen slots and the built-in routines on one
// screen, where the player edits the descriptions and texts of slots 9..16.
#pragma once

struct Qelvar;

// Shows the menu over the terminal area and runs its keys: the red letter of
// a slot (B H I J N R V W) edits its description, or its macro text while
// texts are shown, and rewrites "qvmacros.fil" at once; F flips between
// descriptions and texts; any other key puts the screen back and leaves.
void MacroMenu(Qelvar& qv);
