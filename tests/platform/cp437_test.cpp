// The PC's character set and the desktop's UTF-8, both ways.
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, ScreenTextBecomesTheCharactersItShows) {
  struct Case {
    std::string pc, utf8;
  } cases[] = {
      {"Sector  : 123", "Sector  : 123"},
      {"\x82t\xE9", "\xC3\xA9t\xCE\x98"},                                        // é t Θ
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},                  // ╔═╗
      {"\x01\x03\x18\x7F", "\xE2\x98\xBA\xE2\x99\xA5\xE2\x86\x91\xE2\x8C\x82"},  // ☺♥↑⌂
      {std::string("a\0b", 3), "a b"},                                           // byte 0 shows blank
      {"a\r\nb\tc", "a\r\nb\tc"},
      {"\xFF", "\xC2\xA0"},  // the PC's no-break space
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUtf8(c.pc), c.utf8) << c.pc;
}

TEST(Cp437, EveryPrintableByteComesBackFromItsCharacter) {
  for (int b = 32; b < 256; ++b) {
    const std::string pc(1, char(b));
    // The glyph of DEL, like those of the control codes, is not typed back.
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(pc)), b == 127 ? "" : pc) << b;
  }
}

TEST(Cp437, CharactersThePcLacksAndBrokenUtf8AreLeftOut) {
  struct Case {
    std::string utf8, pc;
  } cases[] = {
      {"caf\xC3\xA9", "caf\x82"},
      {"\xE2\x82\xAC 5", " 5"},    // the euro sign: the PC has none
      {"\xF0\x9F\x9A\x80!", "!"},  // a rocket
      {"a\xC3", "a"},              // cut off in the middle of a character
      {"\x80x\xC3(y", "x(y"},      // a stray continuation byte, a lead without its follower
      {"line 1\r\nline 2\n", "line 1\r\nline 2\n"},
      {"\x1B[0m\x07", "\x1B[0m\x07"},  // controls stay controls: the paste decides about them
      // The glyphs the screen shows for control codes are no characters to
      // type: a note, a ring and a circle are not CR, LF and TAB, a smiley
      // is not Ctrl-A.
      {"\xE2\x99\xAA \xE2\x97\x99 \xE2\x97\x8B \xE2\x98\xBA x", "    x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.pc) << c.utf8;
}

}  // namespace
