// The game's files when its universe size crosses 9,999 sectors: every file
// that holds sector numbers in fixed columns is rewritten in the layout of the
// new sector width (core/sectors.h).
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// Rewrites the files of gameName from sector width `fromWidth` to `toWidth`
// (4 or 5): each file in the old layout is replaced atomically by the new
// one, the old file kept once beside it as NAME.4w (or NAME.5w; an older
// copy of that name is not written over). Every file is converted in memory
// first: when one cannot be (unreadable, or a sector above 9,999 that four
// columns cannot hold), no file is changed. Files already in the new layout,
// and files the game does not have, are left as they are. Says what it did on
// the message bar; false when the files could not be converted.
bool ChangeSectorWidth(Qelvar& qv, std::string_view gameName, int fromWidth, int toWidth);

// One file's text converted between the widths, by the file's kind (its
// extension without the dot, as in the table of the game's files); false when
// a sector number does not fit the new width. `converted` tells whether the
// text was in the old layout (a text already in the new one is left alone).
bool ConvertFileText(std::string_view kind, const std::string& text, int fromWidth, int toWidth,
                     std::string& out, bool& converted);
