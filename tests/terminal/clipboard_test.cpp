// What a pasted text types.
#include "terminal/clipboard.h"

#include <gtest/gtest.h>

namespace {

TEST(PasteKeys, LineEndsAreEnterAndNoOtherControlIsSent) {
  struct Case {
    std::string text, keys;
    int lines;
  } cases[] = {
      {"M 3", "M 3", 1},
      {"a\r\nb\nc\rd", "a\rb\rc\rd", 4},
      {"abc\n", "abc\r", 1},  // one line and its Enter
      {"a\n\nb", "a\r\rb", 3},
      {"x\ty", "x\ty", 1},
      {"\x1b[1;31mred\x07\x7f\x03\x18", "[1;31mred", 1},
      {"caf\x82 \xB3", "caf\x82 \xB3", 1},  // the PC's own characters go as they are
      {std::string("\0\r\n", 3), "\r", 1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PasteKeys(c.text), c.keys) << c.text;
    EXPECT_EQ(PastedLines(PasteKeys(c.text)), c.lines) << c.text;
  }
}

}  // namespace
