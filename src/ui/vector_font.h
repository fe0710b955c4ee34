// The two lettering fonts of the graphics screens: glyphs are turtle-graphics
// strings drawn with single-pixel lines. A character without a glyph beeps and
// takes no room.
#pragma once

#include <string_view>

struct Qelvar;

// Wide letters for menu and screen titles.
void DrawWideText(Qelvar& qv, int x, int y, std::string_view text, int colour);
// Narrow letters for captions (panel, status screen, map, level diagram).
void DrawNarrowText(Qelvar& qv, int x, int y, std::string_view text, int colour);
// The turtle-graphics interpreter itself (U D L R E F G H M B N C, blanks and
// ";" as separators), drawing from the pen in qv.screen.
void TurtleDraw(Qelvar& qv, std::string_view commands);
