#include "ui/vector_font.h"

#include <set>
#include <utility>

#include "support/image_compare.h"
#include "ui_fixture.h"

namespace {

using Points = std::set<std::pair<int, int>>;

class VectorFontTest : public UiTest {
 protected:
  Points Lit() {
    Points lit;
    for (int y = 0; y < Display::kHeight; ++y)
      for (int x = 0; x < Display::kWidth; ++x)
        if (display().GetPixel(x, y)) lit.insert({x, y});
    return lit;
  }
  void Clear() { display().FillBox(0, 0, 639, 349, 0); }
};

// The interpreter: each command's stroke and where it leaves the pen.
TEST_F(VectorFontTest, TurtleCommandsDrawTheirStrokesAndMoveThePen) {
  struct Case {
    const char* commands;
    Points pixels;
    int endX, endY;
  };
  const Case cases[] = {
      {"U2", {{100, 100}, {100, 99}, {100, 98}}, 100, 98},
      {"D 2", {{100, 100}, {100, 101}, {100, 102}}, 100, 102},  // blank before the number
      {"L1;R2", {{99, 100}, {100, 100}, {101, 100}}, 101, 100},
      {"E1F1", {{100, 100}, {101, 99}, {102, 100}}, 102, 100},
      {"G1H1", {{100, 100}, {99, 101}, {98, 100}}, 98, 100},
      {"BR3 U1", {{103, 100}, {103, 99}}, 103, 99},                            // B moves without drawing
      {"NR2 D1", {{100, 100}, {101, 100}, {102, 100}, {100, 101}}, 100, 101},  // N returns
      {"BM+7,3", {}, 107, 103},                                                // relative: x has a sign
      {"BM+1,-0", {}, 101, 100},
      {"M 102,100", {{100, 100}, {101, 100}, {102, 100}}, 102, 100},  // absolute
      {"BM-2,+2", {}, 98, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    Clear();
    qv.screen.penX = 100;
    qv.screen.penY = 100;
    qv.screen.penColour = 12;
    TurtleDraw(qv, c.commands);
    EXPECT_EQ(Lit(), c.pixels);
    EXPECT_EQ(qv.screen.penX, c.endX);
    EXPECT_EQ(qv.screen.penY, c.endY);
    for (auto [x, y] : c.pixels) EXPECT_EQ(display().GetPixel(x, y), 12);
  }
}

TEST_F(VectorFontTest, WideLettersAdvanceByTheirGlyphs) {
  DrawWideText(qv, 200, 100, "LIP", 14);
  EXPECT_EQ(qv.screen.penX, 223);  // L 9, I 5, P 9
  EXPECT_EQ(qv.screen.penY, 100);
  EXPECT_EQ(display().GetPixel(200, 94), 14);   // the L's upright, 6 high
  EXPECT_EQ(display().GetPixel(206, 100), 14);  // and its foot
  EXPECT_EQ(Beeps(), 0);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].x, 200);
  EXPECT_EQ(texts[0].y, 100);
  EXPECT_EQ(texts[0].fg, 14);
  EXPECT_EQ(texts[0].bg, -1);
  EXPECT_EQ(texts[0].text, "LIP");
}

// A character without a glyph beeps, draws nothing and takes no room.
TEST_F(VectorFontTest, MissingGlyphsBeepAndTakeNoRoom) {
  struct Case {
    bool wide;
    const char* with;
    const char* without;
    int beeps;
  };
  const Case cases[] = {
      {true, "LJI", "LI", 1}, {true, "AzX7", "A", 3}, {false, "AJB", "AB", 1}, {false, "Ok", "O", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with);
    auto draw = [&](const char* text) {
      Clear();
      sound->events.clear();
      if (c.wide)
        DrawWideText(qv, 50, 50, text, 15);
      else
        DrawNarrowText(qv, 50, 50, text, 15);
      return std::make_pair(Lit(), qv.screen.penX);
    };
    const auto expected = draw(c.without);
    const auto actual = draw(c.with);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(Beeps(), c.beeps);
  }
}

TEST_F(VectorFontTest, NarrowTextStartsWithAnAbsoluteMove) {
  qv.screen.penX = 300;
  qv.screen.penY = 200;
  DrawNarrowText(qv, 0, 0, " ", 15);  // the blank glyph moves 7 right and draws nothing
  EXPECT_EQ(qv.screen.penX, 7);
  EXPECT_EQ(qv.screen.penY, 0);
  EXPECT_TRUE(Lit().empty());
  // At (0, 6) the letter L: upright from y 0 to 6, foot to x 4, then up one.
  DrawNarrowText(qv, 0, 6, "L", 9);
  EXPECT_EQ(display().GetPixel(0, 0), 9);
  EXPECT_EQ(display().GetPixel(4, 6), 9);
  EXPECT_EQ(display().GetPixel(4, 5), 9);
  EXPECT_EQ(qv.screen.penX, 7);
  EXPECT_EQ(qv.screen.penY, 6);
  // A caption starting left of the screen is still placed where asked, not
  // relative to the pen.
  display().FillBox(0, 0, 639, 349, 0);
  qv.screen.penX = 300;
  DrawNarrowText(qv, -3, 20, "L", 9);
  EXPECT_EQ(display().GetPixel(1, 20), 9);
  EXPECT_EQ(qv.screen.penX, 4);
}

// B's "NL4" strokes draw the bar and leave the pen where the stroke started:
// the glyph still ends one letter width on, on its base line.
TEST_F(VectorFontTest, ReturningStrokesLeaveThePenWhereTheyStarted) {
  DrawWideText(qv, 100, 100, "B", 15);
  EXPECT_EQ(qv.screen.penX, 109);
  EXPECT_EQ(qv.screen.penY, 100);
  for (int x = 100; x <= 105; ++x) EXPECT_EQ(display().GetPixel(x, 97), 15) << x;  // the middle bar
  EXPECT_EQ(display().GetPixel(106, 97), 0);
  EXPECT_EQ(display().GetPixel(106, 98), 15);  // the lower bow goes on from the bar's right end
}

// Every letter of both fonts, pixel for pixel: titles and captions all over
// the program are made of these strokes, and one wrong stroke shows on every
// screen that uses the letter.
TEST_F(VectorFontTest, EveryGlyphOfBothFontsMatchesGolden) {
  DrawWideText(qv, 4, 20, "ABCDEFGHILMNOPQRSTUVWY.' -@0123459", 14);
  DrawNarrowText(qv, 4, 40, " ABCDEFGHIKLMNOPQRSTUVWXYZ1234567890:,", 15);
  EXPECT_EQ(Beeps(), 0);
  EXPECT_TRUE(MatchesGolden(display(), 0, "ui/golden/fonts.png"));
}

}  // namespace
