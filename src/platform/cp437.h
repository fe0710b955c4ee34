// The PC's character set (code page 437) and the desktop's UTF-8: what the
// clipboard carries between them.
#pragma once

#include <string>
#include <string_view>

// Screen text to UTF-8, as the screen shows it: the glyphs of bytes 1..31
// and 127 (smileys, card suits, arrows), the accented letters, box drawing
// and symbols of 128..255. Byte 0, which shows blank, becomes a blank; CR,
// LF and TAB stay line ends and tabs.
std::string Cp437ToUtf8(std::string_view text);
// UTF-8 to bytes: every character the PC's set has becomes its byte,
// control characters stay as they are, and a character the set lacks, or a
// broken UTF-8 sequence, is left out. So are the glyphs of 1..31 and 127
// (a smiley, a note, a circle): those bytes are control codes to the game,
// and a pasted glyph never types one.
std::string Utf8ToCp437(std::string_view text);
