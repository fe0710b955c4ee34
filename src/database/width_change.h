// The game's files when its universe size crosses 9,999 sectors: every file
// that holds sector numbers in fixed columns is rewritten in the layout of the
// new sector width (core/sectors.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// How many lines of a game file of that kind hold a sector in the columns of
// each width (a sector-file line's sector ends in column W; in GAME.DAT the
// found entries, the deployed fighters and mines and the busted-port list).
struct SectorWidthCount {
  long narrow = 0, wide = 0;
};
SectorWidthCount CountSectorWidths(std::string_view kind, const std::vector<std::string>& lines);
// The lines are laid out for the other width than the game's: more of them
// hold sectors in its columns than in the game's own.
bool LinesOfOtherWidth(const Qelvar& qv, std::string_view kind, const std::vector<std::string>& lines);
// For a writer about to add to a game file or rewrite it: true when the file
// (its lines given, or read here) is laid out for the other width, so that
// nothing of the game's width may go into it; the player is told with the
// one message (TellRefusal: always when he asked for the write, once when
// the program writes by itself). A missing file, or one that cannot be read
// (its writer reads it too and says so), is not refused here.
bool RefuseOtherWidth(Qelvar& qv, std::string_view name, std::string_view kind,
                      const std::vector<std::string>& lines, bool asked);
bool RefuseOtherWidthFile(Qelvar& qv, std::string_view name, std::string_view kind, bool asked);
