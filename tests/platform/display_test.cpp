#include "platform/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "support/image_compare.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// Every pixel of the drawn page that is not black.
Points Lit(const Display& d) {
  Points lit;
  for (int y = 0; y < Display::kHeight; ++y)
    for (int x = 0; x < Display::kWidth; ++x)
      if (d.GetPixel(x, y)) lit.insert({x, y});
  return lit;
}

int CountColour(const Display& d, int colour, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 349) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += d.GetPixel(x, y) == colour;
  return n;
}

// Checks the 8-pixel-wide cell at (x, y) against the glyph: set bits in fg,
// clear bits in bg.
::testing::AssertionResult CellShows(const Display& d, int x, int y, unsigned char ch, int fg, int bg,
                                     int height = 8) {
  for (int r = 0; r < height; ++r) {
    uint8_t bits = height == 8 ? kFont8x8[ch][r] : kFont8x14[ch][r];
    for (int i = 0; i < 8; ++i) {
      int want = (bits & (0x80 >> i)) ? fg : bg;
      if (d.GetPixel(x + i, y + r) != want)
        return ::testing::AssertionFailure() << "char " << int(ch) << " pixel (" << x + i << ", " << y + r
                                             << ") is " << d.GetPixel(x + i, y + r) << ", want " << want;
    }
  }
  return ::testing::AssertionSuccess();
}

struct LogLine {
  int x, y, fg, bg;
  std::string text;
  bool operator==(const LogLine&) const = default;
};
std::ostream& operator<<(std::ostream& os, const LogLine& l) {
  return os << l.x << " " << l.y << " " << l.fg << " " << l.bg << " '" << l.text << "'";
}

std::vector<LogLine>& Record(Display& d, std::vector<LogLine>& log) {
  d.textLog = [&log](int x, int y, int fg, int bg, std::string_view text) {
    log.push_back({x, y, fg, bg, std::string(text)});
  };
  return log;
}

}  // namespace

TEST(DisplayFont, GlyphsAreInPcOrderIncludingTheOnesWeDraw) {
  // 'A' and the full block come from the console font, the triangles are ours;
  // a wrong Unicode mapping shows up as a blank or a wrong glyph here.
  EXPECT_EQ(kFont8x8[0xDB][0], 0xFF);
  EXPECT_EQ(kFont8x14[0xDB][13], 0xFF);
  EXPECT_EQ(kFont8x8[' '][3], 0x00);
  EXPECT_NE(kFont8x8['A'][3], 0x00);
  EXPECT_EQ(kFont8x8[0xC4][0], 0x00);  // box-drawing horizontal: a bar across the middle
  EXPECT_EQ(kFont8x8[0xC4][4] | kFont8x8[0xC4][3], 0xFF);
  for (unsigned char c : {0x10, 0x11, 0x9E, 0xA9, 0xEC, 0xEF, 0xF0, 0xFC}) {
    int lit8 = 0, lit14 = 0;
    for (int r = 0; r < 8; ++r) lit8 += kFont8x8[c][r] != 0;
    for (int r = 0; r < 14; ++r) lit14 += kFont8x14[c][r] != 0;
    EXPECT_GT(lit8, 0) << int(c);
    EXPECT_GT(lit14, 0) << int(c);
  }
  EXPECT_EQ(kFont8x8[0x10][3], 0xFE);  // points right
  EXPECT_EQ(kFont8x8[0x11][3], 0xFE);
  EXPECT_EQ(kFont8x8[0x10][0], 0x80);
  EXPECT_EQ(kFont8x8[0x11][0], 0x02);
}

TEST(DisplayPages, DrawnAndShownPagesAreIndependentAndGenerationTracksTheShownOne) {
  Display d;
  uint64_t g0 = d.Generation();
  d.SetDrawPage(1);
  d.FillBox(0, 200, 639, 349, 7);
  EXPECT_EQ(d.Generation(), g0) << "drawing off screen must not ask for a present";
  EXPECT_EQ(d.Pixels(1)[300 * 640 + 5], 7);
  EXPECT_EQ(d.Pixels(0)[300 * 640 + 5], 0);

  d.SetDrawPage(0);
  d.SetPixel(1, 1, 4);
  EXPECT_GT(d.Generation(), g0);
  uint64_t g1 = d.Generation();
  d.CopyPage(1, 0);
  EXPECT_GT(d.Generation(), g1);
  EXPECT_EQ(d.Pixels(0)[300 * 640 + 5], 7);
  EXPECT_EQ(d.GetPixel(1, 1), 0) << "the copy replaces the whole page";

  uint64_t g2 = d.Generation();
  d.SetShownPage(0);
  EXPECT_EQ(d.Generation(), g2) << "choosing the page already shown changes nothing";
  d.SetShownPage(1);
  EXPECT_GT(d.Generation(), g2);
  EXPECT_EQ(d.ShownPixels(), d.Pixels(1));
  d.SetShownPage(7);  // not a page: ignored
  EXPECT_EQ(d.ShownPage(), 1);
}

TEST(DisplayPages, TheWindowIsToldWhichRowsOfTheShownPictureChanged) {
  // The window sends only those rows; a row left out would stay stale in it.
  Display d;
  int top = -1, bottom = -1;
  ASSERT_TRUE(d.TakeShownChanges(&top, &bottom));
  EXPECT_EQ(top, 0) << "all of a new picture";
  EXPECT_EQ(bottom, 349);
  EXPECT_FALSE(d.TakeShownChanges(&top, &bottom));
  struct Case {
    const char* what;
    std::function<void(Display&)> draw;
    int top, bottom;
  };
  const std::vector<Case> cases = {
      {"pixel", [](Display& x) { x.SetPixel(5, 40, 3); }, 40, 40},
      {"line drawn upwards", [](Display& x) { x.Line(0, 90, 30, 60, 3); }, 60, 90},
      {"box", [](Display& x) { x.Box(10, 300, 20, 310, 3); }, 300, 310},
      {"circle", [](Display& x) { x.Circle(320, 175, 100, 3); }, 175 - 73, 175 + 73},
      {"text", [](Display& x) { x.DrawCells("ab", 0, 16, 3, 0); }, 16, 23},
      {"two rows printed", [](Display& x) { x.Locate(2, 79), x.Print("wrap", 3); }, 8, 23},
      {"window scroll", [](Display& x) { x.ScrollWindow(3, 1, 5, 80, 1, 0); }, 16, 39},
      {"two drawings", [](Display& x) { x.SetPixel(0, 9, 1), x.FillBox(0, 200, 9, 201, 2); }, 9, 201},
      {"off the screen", [](Display& x) { x.FillBox(0, 400, 9, 500, 2); }, -1, -1},
      {"on the page not shown",
       [](Display& x) { x.SetDrawPage(1), x.FillBox(0, 0, 9, 9, 2), x.SetDrawPage(0); }, -1, -1},
      {"the other page shown", [](Display& x) { x.SetShownPage(1); }, 0, 349},
      {"back to the first", [](Display& x) { x.SetShownPage(0); }, 0, 349},
      {"a copy onto it", [](Display& x) { x.CopyPage(1, 0); }, 0, 349},
      {"text mode", [](Display& x) { x.SetTextMode(true); }, 0, 349},
      {"text drawn in text mode", [](Display& x) { x.Locate(1, 1), x.Print("A", 7); }, 0, 13},
      {"graphics again", [](Display& x) { x.SetTextMode(false); }, 0, 349},
  };
  for (const Case& c : cases) {
    c.draw(d);
    top = bottom = -1;
    const bool changed = d.TakeShownChanges(&top, &bottom);
    EXPECT_EQ(changed, c.top >= 0) << c.what;
    if (c.top < 0) continue;
    EXPECT_LE(top, c.top) << c.what;
    EXPECT_GE(bottom, c.bottom) << c.what;
    EXPECT_GE(top, c.top - 1) << c.what;
    EXPECT_LE(bottom, c.bottom + 1) << c.what;
  }
}

TEST(DisplayPixels, ClippedAndUsingTheLowFourBits) {
  Display d;
  d.SetPixel(639, 349, 0x1C);
  EXPECT_EQ(d.GetPixel(639, 349), 12);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {640, 0}, {0, -1}, {0, 350}, {-40000, 99999}})
    d.SetPixel(x, y, 15);
  EXPECT_EQ(Lit(d).size(), 1u);
  EXPECT_EQ(d.GetPixel(-1, 0), 0);
  EXPECT_EQ(d.GetPixel(700, 0), 0);
}

TEST(DisplayLine, BothEndsPlottedOnePixelPerStepCloseToTheTrueLine) {
  const std::vector<std::tuple<int, int, int, int>> cases = {
      {10, 10, 10, 10}, {0, 5, 20, 5},  {20, 5, 0, 5},  {7, 0, 7, 30},      {0, 0, 30, 30},
      {30, 0, 0, 30},   {3, 4, 40, 17}, {40, 17, 3, 4}, {100, 10, 103, 90}, {5, 300, 600, 310}};
  for (auto [x1, y1, x2, y2] : cases) {
    Display d;
    d.Line(x1, y1, x2, y2, 9);
    Points lit = Lit(d);
    SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " -> " << x2 << "," << y2);
    EXPECT_TRUE(lit.count({x1, y1}));
    EXPECT_TRUE(lit.count({x2, y2}));
    size_t steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1;
    EXPECT_EQ(lit.size(), steps);
    for (auto [x, y] : lit) {
      // Distance from the ideal line along the minor axis is at most half a pixel.
      if (std::abs(x2 - x1) >= std::abs(y2 - y1)) {
        double t = x2 == x1 ? 0 : double(x - x1) / (x2 - x1);
        EXPECT_LE(std::abs(y1 + t * (y2 - y1) - y), 0.5 + 1e-9) << x << "," << y;
      } else {
        double t = double(y - y1) / (y2 - y1);
        EXPECT_LE(std::abs(x1 + t * (x2 - x1) - x), 0.5 + 1e-9) << x << "," << y;
      }
    }
  }
}

TEST(DisplayLine, ClipsWithoutWrappingAndKeepsItsSlope) {
  Display d;
  d.Line(-100, 10, 740, 10, 3);  // a horizontal line wider than the screen
  EXPECT_EQ(CountColour(d, 3), 640);
  Display e;
  e.Line(-10, -10, 10, 10, 5);  // enters at the corner
  EXPECT_EQ(Lit(e).size(), 11u);
  EXPECT_EQ(e.GetPixel(0, 0), 5);
  EXPECT_EQ(e.GetPixel(10, 10), 5);
}

TEST(DisplayBoxes, OutlineAndFillWithCornersInAnyOrder) {
  Display d;
  d.Box(30, 20, 10, 5, 14);  // corners swapped
  EXPECT_EQ(CountColour(d, 14), 2 * 21 + 2 * 14);
  for (int x = 10; x <= 30; ++x) EXPECT_TRUE(d.GetPixel(x, 5) == 14 && d.GetPixel(x, 20) == 14);
  for (int y = 5; y <= 20; ++y) EXPECT_TRUE(d.GetPixel(10, y) == 14 && d.GetPixel(30, y) == 14);
  EXPECT_EQ(d.GetPixel(20, 12), 0) << "an outline leaves the inside alone";

  d.FillBox(634, 345, 4, 335, 9);  // the message bar, given backwards
  EXPECT_EQ(CountColour(d, 9), 631 * 11);
  EXPECT_EQ(d.GetPixel(3, 340), 0);
  EXPECT_EQ(d.GetPixel(635, 340), 0);
  EXPECT_EQ(d.GetPixel(4, 334), 0);
  EXPECT_EQ(d.GetPixel(634, 345), 9);

  d.FillBox(600, 340, 900, 400, 2);  // partly off screen
  EXPECT_EQ(CountColour(d, 2), 40 * 10);
  d.Box(-5, -5, 700, 400, 1);  // entirely around the screen: nothing visible
  EXPECT_EQ(CountColour(d, 1), 0);
}

TEST(DisplayCircle, RoundOnAFourByThreeMonitorAndClosed) {
  Display d;
  d.Circle(320, 175, 100, 14);
  // Horizontal radius 100, vertical 73: the extremes of the ellipse.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{420, 175}, {220, 175}, {320, 248}, {320, 102}})
    EXPECT_EQ(d.GetPixel(x, y), 14) << x << "," << y;
  Points lit = Lit(d);
  for (auto [x, y] : lit) {
    EXPECT_TRUE(x >= 220 && x <= 420 && y >= 102 && y <= 248) << x << "," << y;
    EXPECT_TRUE(lit.count({640 - x, y}) && lit.count({x, 350 - y})) << "symmetric";
    double r = std::pow((x - 320) / 100.0, 2) + std::pow((y - 175) / 73.0, 2);
    EXPECT_NEAR(r, 1.0, 0.03) << x << "," << y;
  }
  // Closed: a fill from the centre stays inside.
  d.FloodFill(320, 175, {0xFF, 0, 0, 0}, 14);  // colour 1
  EXPECT_EQ(d.GetPixel(0, 0), 0);
  EXPECT_EQ(d.GetPixel(421, 175), 0);
  EXPECT_EQ(d.GetPixel(320, 249), 0);
  EXPECT_EQ(d.GetPixel(419, 175), 1);
}

TEST(DisplayCircle, DegenerateAndHugeRadii) {
  Display d;
  d.Circle(50, 50, 0, 3);
  EXPECT_EQ(Lit(d), (Points{{50, 50}}));
  Display e;
  e.Circle(50, 50, 1, 3);  // vertical radius rounds to 1
  EXPECT_EQ(Lit(e), (Points{{49, 50}, {51, 50}, {50, 49}, {50, 51}}));
  // The vector fonts move their pen with a radius-1000 circle that must draw
  // nothing anywhere on the screen.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {639, 349}, {320, 175}, {0, 349}}) {
    Display f;
    f.Circle(x, y, 1000, 15);
    EXPECT_TRUE(Lit(f).empty()) << x << "," << y;
  }
  // Radii far beyond the screen neither overflow nor take ages: nothing shows
  // of a circle around the whole screen, and a giant one through it is a
  // straight enough arc.
  for (int radius : {INT_MAX, INT_MIN, 3000000}) {
    Display g;
    g.Circle(320, 175, radius, 15);
    EXPECT_TRUE(Lit(g).empty()) << radius;
  }
  Display h;
  h.Circle(320 - 3000000, 175, 3000000, 15);
  Points column;
  for (int y = 0; y < 350; ++y) column.insert({320, y});
  EXPECT_EQ(Lit(h), column);
  Display k;
  k.Circle(INT_MIN, INT_MAX, 1000, 15);
  EXPECT_TRUE(Lit(k).empty());
}

TEST(DisplayFloodFill, PanelTileRepeatsOnScreenCoordinatesUpToTheBorder) {
  // The control panel's tile: 6 rows of 4 plane bytes.
  const std::vector<uint8_t> tile = {191, 191, 191, 72, 223, 223, 223, 36, 239, 239, 239, 18,
                                     253, 253, 253, 18, 251, 251, 251, 36, 247, 247, 247, 72};
  Display d;
  d.FillBox(0, 0, 639, 349, 7);
  d.Box(285, 205, 636, 293, 8);
  d.FloodFill(290, 210, tile, 8);
  auto expected = [&](int x, int y) {
    int r = y % 6, c = 0;
    for (int p = 0; p < 4; ++p)
      if (tile[r * 4 + p] & (0x80 >> (x % 8))) c |= 1 << p;
    return c;
  };
  int wrong = 0;
  for (int y = 206; y <= 292; ++y)
    for (int x = 286; x <= 635; ++x) wrong += d.GetPixel(x, y) != expected(x, y);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(d.GetPixel(285, 250), 8);
  EXPECT_EQ(d.GetPixel(284, 250), 7) << "nothing outside the border";
  EXPECT_EQ(d.GetPixel(637, 250), 7);
  // The tile itself holds colour 8, so the border is checked pixel by pixel.
  for (int x = 285; x <= 636; ++x) EXPECT_TRUE(d.GetPixel(x, 205) == 8 && d.GetPixel(x, 293) == 8) << x;
  for (int y = 205; y <= 293; ++y) EXPECT_TRUE(d.GetPixel(285, y) == 8 && d.GetPixel(636, y) == 8) << y;
}

TEST(DisplayFloodFill, TileHoldingTheBorderOrOldColourNeitherLeaksNorLoops) {
  Display d;
  d.Box(10, 10, 50, 40, 8);
  // Plane 3 alone is colour 8, the border colour; plane bytes 0 give the old colour 0.
  d.FloodFill(20, 20, {0, 0, 0, 0xF0, 0, 0, 0, 0}, 8);
  EXPECT_EQ(d.GetPixel(60, 20), 0);
  EXPECT_EQ(d.GetPixel(16, 20), 8);  // x % 8 in 0..3 on even rows is tile colour 8
  EXPECT_EQ(d.GetPixel(20, 20), 0);
  EXPECT_EQ(CountColour(d, 8, 0, 0, 639, 9) + CountColour(d, 8, 0, 41, 639, 349), 0);

  Display e;
  e.Box(10, 10, 50, 40, 8);
  e.FloodFill(10, 10, {0xFF, 0xFF, 0xFF, 0xFF}, 8);  // starting on the border does nothing
  e.FloodFill(20, 20, {}, 8);                        // no tile, nothing to paint with
  EXPECT_EQ(CountColour(e, 15), 0);
  e.FloodFill(100, 100, {0xFF, 0, 0, 0}, 8);  // outside: fills the rest of the screen
  EXPECT_EQ(e.GetPixel(0, 0), 1);
  EXPECT_EQ(e.GetPixel(30, 30), 0);
}

TEST(DisplayImage, GetUsesTheEgaLayoutAndPutReplacesOrXors) {
  Display d;
  // A 10 x 2 rectangle: colour 5 (planes 0 and 2) at its left column, colour 10
  // (planes 1 and 3) at its right column of row 2.
  d.SetPixel(100, 50, 5);
  d.SetPixel(109, 51, 10);
  Image img = d.GetImage(109, 51, 100, 50);
  // Header, then 2 rows x 4 planes x 2 bytes = 16 bytes = 8 words.
  ASSERT_EQ(img.size(), 2u + 8u);
  EXPECT_EQ(img[0], 10);
  EXPECT_EQ(img[1], 2);
  auto byteAt = [&](int i) { return uint16_t(img[2 + i / 2]) >> (i % 2 ? 8 : 0) & 0xFF; };
  // Row 0: planes 0 and 2 hold the leftmost bit.
  EXPECT_EQ(byteAt(0), 0x80);
  EXPECT_EQ(byteAt(2), 0x00);
  EXPECT_EQ(byteAt(4), 0x80);
  EXPECT_EQ(byteAt(6), 0x00);
  // Row 1: pixel 9 is bit 6 of the second byte of planes 1 and 3.
  EXPECT_EQ(byteAt(8 + 2 + 1), 0x40);
  EXPECT_EQ(byteAt(8 + 6 + 1), 0x40);
  EXPECT_EQ(byteAt(8 + 0 + 1), 0x00);

  Display e;
  e.FillBox(0, 0, 639, 349, 3);
  e.PutImage(20, 30, img);
  EXPECT_EQ(e.GetPixel(20, 30), 5);
  EXPECT_EQ(e.GetPixel(29, 31), 10);
  EXPECT_EQ(e.GetPixel(21, 30), 0) << "replace draws the black too";
  EXPECT_EQ(e.GetPixel(30, 30), 3);

  Display x;
  x.FillBox(0, 0, 639, 349, 3);
  x.PutImage(20, 30, img, PutMode::Xor);
  EXPECT_EQ(x.GetPixel(20, 30), 3 ^ 5);
  EXPECT_EQ(x.GetPixel(29, 31), 3 ^ 10);
  EXPECT_EQ(x.GetPixel(21, 30), 3) << "black in the image leaves the screen alone";
  x.PutImage(20, 30, img, PutMode::Xor);
  EXPECT_EQ(CountColour(x, 3), 640 * 350) << "a second exclusive-or takes the image away";
}

TEST(DisplayImage, RoundTripClippingAndDamagedImages) {
  Display d;
  for (int i = 0; i < 300; ++i) d.SetPixel(i % 37 + 5, i % 23 + 7, i % 16);
  Image img = d.GetImage(5, 7, 41, 29);
  Display e;
  e.PutImage(5, 7, img);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(e.GetPixel(x, y), d.GetPixel(x, y)) << x << "," << y;

  Display f;
  f.PutImage(630, 340, img);  // only the on-screen part lands
  f.PutImage(-30, -20, img);
  EXPECT_EQ(f.GetPixel(630, 340), d.GetPixel(5, 7));
  EXPECT_EQ(f.GetPixel(0, 0), d.GetPixel(35, 27));

  // 37 pixels across: 5 bytes a plane, 10 words a row. Keep the header and a row and a half.
  Image shortImage(img.begin(), img.begin() + 2 + 15);
  Display g;
  g.PutImage(0, 0, shortImage);
  EXPECT_EQ(g.GetPixel(0, 0), d.GetPixel(5, 7));
  for (int x = 0; x < 37; ++x) EXPECT_EQ(g.GetPixel(x, 1), 0) << "an incomplete row is not drawn";
  g.PutImage(0, 0, Image{});
  g.PutImage(0, 0, Image{-5, 3, 0, 0});
  g.PutImage(0, 0, Image{32767, 32767});
  EXPECT_EQ(g.GetPixel(0, 0), d.GetPixel(5, 7));

  Image outside = d.GetImage(630, 340, 649, 359);  // pixels off the screen read as 0
  EXPECT_EQ(outside[0], 20);
  EXPECT_EQ(outside[1], 20);
  EXPECT_TRUE(d.GetImage(0, 0, 32000, 32000).empty());
}

TEST(DisplayText, DrawTextPaintsBothColoursAtTheChosenAdvance) {
  Display d;
  d.FillBox(0, 0, 639, 349, 2);
  EXPECT_EQ(d.DrawText("AB", 100, 337, 14, 9), 116);
  EXPECT_TRUE(CellShows(d, 100, 337, 'A', 14, 9));
  EXPECT_TRUE(CellShows(d, 108, 337, 'B', 14, 9));
  EXPECT_EQ(d.GetPixel(116, 337), 2);

  EXPECT_EQ(d.DrawText("xy", 10, 10, 1, 3, 10), 30);
  EXPECT_TRUE(CellShows(d, 20, 10, 'y', 1, 3));
  EXPECT_EQ(d.GetPixel(18, 12), 2) << "the gap left by a wide advance is not painted";
  EXPECT_EQ(d.DrawText("12", 10, 30, 15, 0, 7), 24);
  EXPECT_TRUE(CellShows(d, 17, 30, '2', 15, 0)) << "with a narrow advance the later character wins";

  EXPECT_EQ(d.DrawText("", 5, 5, 1, 1), 5);
  d.DrawText("EDGE", 636, 345, 4, 5);  // clipped at the right and bottom edges
  d.DrawText("EDGE", -4, -4, 4, 5);
  EXPECT_EQ(d.GetPixel(639, 349), kFont8x8['E'][4] & 0x10 ? 4 : 5);

  d.SetTextGrid(25);
  d.DrawText("\xDB", 0, 200, 6, 0);
  EXPECT_TRUE(CellShows(d, 0, 200, 0xDB, 6, 0, 14)) << "the 25-row grid draws with the 8x14 font";
}

TEST(DisplayText, PrintMovesTheCursorAndXorsHighColourValues) {
  Display d;
  d.Locate(35, 16);
  d.Print("12%", 7);
  EXPECT_EQ(d.CursorRow(), 35);
  EXPECT_EQ(d.CursorCol(), 19);
  EXPECT_TRUE(CellShows(d, 120, 272, '1', 7, 0));
  EXPECT_TRUE(CellShows(d, 136, 272, '%', 7, 0));

  // On colour 3, value 141 shows 14; on colour 9, value 137 shows 0.
  Display x;
  x.FillBox(0, 0, 639, 7, 3);
  x.FillBox(0, 8, 639, 15, 9);
  x.Locate(1, 1);
  x.Print("\xDB", 141);
  x.Locate(2, 1);
  x.Print("\xDB", 137);
  EXPECT_TRUE(CellShows(x, 0, 0, 0xDB, 14, 3));
  EXPECT_TRUE(CellShows(x, 0, 8, 0xDB, 0, 9));
  x.Locate(1, 5);
  x.Print("Hi", 143);
  x.Locate(1, 5);
  x.Print("Hi", 143);
  EXPECT_EQ(CountColour(x, 3, 32, 0, 47, 7), 16 * 8) << "printing the same text twice erases it";

  // Wrapping at column 80 to the next row, and no scrolling from the last row.
  Display w;
  w.Locate(2, 79);
  w.Print("abc", 15);
  EXPECT_TRUE(CellShows(w, 624, 8, 'a', 15, 0));
  EXPECT_TRUE(CellShows(w, 0, 16, 'c', 15, 0));
  EXPECT_EQ(w.CursorRow(), 3);
  EXPECT_EQ(w.CursorCol(), 2);
  w.Locate(43, 80);
  w.Print("zq", 15);
  EXPECT_TRUE(CellShows(w, 632, 336, 'z', 15, 0));
  EXPECT_TRUE(CellShows(w, 0, 336, 'q', 15, 0));
  EXPECT_EQ(w.CursorRow(), 43);

  w.Locate(0, 99);  // clamped into the grid
  EXPECT_EQ(w.CursorRow(), 1);
  EXPECT_EQ(w.CursorCol(), 80);
}

TEST(DisplayText, WriteCharLeavesTheCursorAndXorsWithBitSeven) {
  Display d;
  d.FillBox(0, 0, 639, 349, 9);
  d.Locate(10, 3);
  d.WriteChar('W', (14 ^ 9) | 0x80);  // how the program shows colour 14 text on colour 9
  EXPECT_TRUE(CellShows(d, 16, 72, 'W', 14, 9));
  EXPECT_EQ(d.CursorCol(), 3);
  d.WriteChar('W', (14 ^ 9) | 0x80);
  EXPECT_EQ(CountColour(d, 9, 16, 72, 23, 79), 64);
  d.WriteChar('W', 4);  // without bit 7: glyph in the colour on black
  EXPECT_TRUE(CellShows(d, 16, 72, 'W', 4, 0));
}

TEST(DisplayScroll, WindowScrollsUpDownAndClearsWithTheFillColour) {
  auto setup = [](Display& d) {
    // Rows 1..6 of columns 1..10 carry their row number as a digit.
    for (int r = 1; r <= 6; ++r) {
      d.Locate(r, 1);
      d.Print(std::string(10, char('0' + r)), 15);
    }
    d.Locate(1, 11);
    d.Print("#", 15);  // outside the window: never moves
  };
  {
    Display d;
    setup(d);
    d.ScrollWindow(2, 1, 5, 10, 1, 7);
    EXPECT_TRUE(CellShows(d, 0, 0, '1', 15, 0));
    EXPECT_TRUE(CellShows(d, 72, 8, '3', 15, 0));
    EXPECT_TRUE(CellShows(d, 0, 24, '5', 15, 0));
    EXPECT_EQ(CountColour(d, 7, 0, 32, 79, 39), 80 * 8) << "freed line in the fill colour";
    EXPECT_TRUE(CellShows(d, 0, 40, '6', 15, 0));
    EXPECT_TRUE(CellShows(d, 80, 0, '#', 15, 0));
  }
  {
    Display d;
    setup(d);
    d.ScrollWindow(2, 1, 5, 10, -2, 0);
    EXPECT_EQ(CountColour(d, 0, 0, 8, 79, 23), 80 * 16);
    EXPECT_TRUE(CellShows(d, 0, 24, '2', 15, 0));
    EXPECT_TRUE(CellShows(d, 0, 32, '3', 15, 0));
    EXPECT_TRUE(CellShows(d, 0, 40, '6', 15, 0));
  }
  for (int lines : {0, 4, 99, -99}) {
    Display d;
    setup(d);
    d.ScrollWindow(2, 1, 5, 10, lines, 7);
    EXPECT_EQ(CountColour(d, 7, 0, 8, 79, 39), 80 * 32) << lines;
    EXPECT_TRUE(CellShows(d, 0, 40, '6', 15, 0));
  }
  {
    Display d;
    d.SetTextGrid(25);
    d.ScrollWindow(1, 1, 99, 99, 0, 1);  // clamped to the 25 x 80 grid of 8x14 cells
    EXPECT_EQ(CountColour(d, 1), 640 * 350);
    d.ScrollWindow(5, 1, 4, 80, 1, 2);  // an empty window does nothing
    EXPECT_EQ(CountColour(d, 1), 640 * 350);
  }
}

TEST(DisplayTextMode, HasItsOwnScreenAndGivesTheGraphicsBack) {
  Display d;
  d.FillBox(0, 0, 639, 349, 9);
  d.Locate(30, 12);
  d.SetTextMode(true);
  EXPECT_TRUE(d.TextMode());
  EXPECT_EQ(d.TextRows(), 25);
  EXPECT_EQ(d.CellHeight(), 14);
  EXPECT_EQ(d.GetPixel(5, 5), 0) << "text mode starts on a clear screen";
  d.Locate(25, 1);
  d.Print("Graphics file missing", 7);
  EXPECT_TRUE(CellShows(d, 0, 336, 'G', 7, 0, 14));
  EXPECT_EQ(d.ShownPixels()[340 * 640 + 1], kFont8x14['G'][4] & 0x40 ? 7 : 0);
  EXPECT_EQ(d.Pixels(0)[340 * 640 + 1], 9) << "the graphics page is untouched";
  d.SetTextMode(false);
  EXPECT_EQ(d.TextRows(), 43);
  EXPECT_EQ(d.CursorRow(), 30);
  EXPECT_EQ(d.CursorCol(), 12);
  EXPECT_EQ(d.GetPixel(1, 340), 9);
  EXPECT_EQ(d.ShownPixels(), d.Pixels(0));
}

TEST(DisplayTextLog, EveryTextIsReportedAsTheCallerGaveIt) {
  Display d;
  std::vector<LogLine> log;
  Record(d, log);
  d.DrawText("Sector  : 1", 0, 8, 10, 0);
  d.Locate(35, 16);
  d.Print("12%", 141);
  d.Locate(3, 2);
  d.Print("1", 7);
  d.Locate(5, 79);
  d.Print("wrap", 143);
  d.Locate(10, 3);
  d.WriteChar('Y', 0x87);
  d.LogText(40, 60, 14, -1, "TITLE");
  const std::vector<LogLine> want = {{0, 8, 10, 0, "Sector  : 1"}, {120, 272, 141, -1, "12%"},
                                     {8, 16, 7, 0, "1"},           {624, 32, 143, -1, "wr"},
                                     {0, 40, 143, -1, "ap"},       {16, 72, 0x87, -1, "Y"},
                                     {40, 60, 14, -1, "TITLE"}};
  EXPECT_EQ(log, want);
  d.textLog = nullptr;
  d.DrawText("quiet", 0, 0, 1, 0);
  EXPECT_EQ(log.size(), want.size());
}

TEST(DisplayPng, ScreenshotMatchesThePageAndTheGoldenCheckReportsDifferences) {
  Display d;
  d.FillBox(0, 331, 639, 349, 7);
  d.FillBox(4, 335, 634, 345, 9);
  d.DrawText("QELVAR", 296, 337, 14, 9);
  d.Circle(320, 150, 80, 12);
  d.Line(0, 0, 639, 330, 10);
  // The whole character set in both fonts, so a change in the generated fonts shows.
  std::string all;
  for (int c = 0; c < 256; ++c) all += char(c);
  for (int row = 0; row < 4; ++row) d.DrawText(all.substr(row * 64, 64), 64, 16 + 10 * row, 15, 1);
  d.SetTextGrid(25);
  for (int row = 0; row < 4; ++row) d.DrawText(all.substr(row * 64, 64), 64, 240 + 16 * row, 0, 11);
  d.SetTextGrid(43);
  std::string path = std::string(QV_BINARY_DIR) + "/display_test_shot.png";
  std::string error;
  ASSERT_TRUE(WritePng(d, 0, path, &error)) << error;
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPngRgb(path, rgb, w, h, &error)) << error;
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 350);
  EXPECT_EQ(rgb[340 * 640 + 2], 0xAAAAAAu);
  EXPECT_EQ(rgb[0], 0x55FF55u);
  EXPECT_EQ(rgb[49 * 640 + 283], 0xFFFFFFu);  // inside the full block, character 0xDB
  EXPECT_EQ(rgb[100 * 640 + 100], 0x000000u);

  EXPECT_TRUE(MatchesGolden(d, 0, "platform/golden/display_basics.png"));
  EXPECT_TRUE(PngMatchesGolden(path, "platform/golden/display_basics.png"));
  if (!std::getenv("QV_UPDATE_GOLDEN")) {
    d.SetPixel(5, 7, 4);
    auto result = MatchesGolden(d, 0, "platform/golden/display_basics.png");
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("1 pixels differ"), std::string::npos) << result.message();
    EXPECT_NE(std::string(result.message()).find("(5, 7)"), std::string::npos) << result.message();
    EXPECT_TRUE(std::filesystem::exists(std::string(QV_BINARY_DIR) +
                                        "/golden-actual/platform_golden_display_basics.png"));
  }

  EXPECT_FALSE(WritePng(d, 0, "/nonexistent-dir/x.png", &error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

namespace {

// The window scroll done the long way, pixel by pixel through GetPixel and
// SetPixel, so the reference display's rows never leave screen order.
void PlainScroll(Display& d, int top, int left, int bottom, int right, int lines, int fill) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, d.TextRows());
  right = std::min(right, 80);
  if (top > bottom || left > right) return;
  const int h = d.CellHeight(), x0 = 8 * (left - 1), x1 = 8 * right, y0 = h * (top - 1), y1 = h * bottom;
  const int n = bottom - top + 1;
  const int shift = lines == 0 || std::abs(lines) >= n ? y1 - y0 : std::abs(lines) * h;
  std::vector<int> was;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) was.push_back(d.GetPixel(x, y));
  for (int y = y0; y < y1; ++y) {
    const int from = lines >= 0 ? y + shift : y - shift;
    for (int x = x0; x < x1; ++x)
      d.SetPixel(x, y, from >= y0 && from < y1 ? was[(from - y0) * (x1 - x0) + x - x0] : fill);
  }
}

::testing::AssertionResult SameScreens(const Display& d, const Display& ref) {
  // Read through the drawing operations first (rows still out of order), then
  // as the window reads the pages.
  if (d.GetImage(0, 0, 639, 349) != ref.GetImage(0, 0, 639, 349))
    return ::testing::AssertionFailure() << "the drawn screen differs";
  for (int page = 0; page < 2; ++page)
    for (int i = 0; i < Display::kWidth * Display::kHeight; ++i)
      if (d.Pixels(page)[i] != ref.Pixels(page)[i])
        return ::testing::AssertionFailure()
               << "page " << page << " differs first at (" << i % 640 << ", " << i / 640 << ")";
  if (std::memcmp(d.ShownPixels(), ref.ShownPixels(), Display::kWidth * Display::kHeight) != 0)
    return ::testing::AssertionFailure() << "the shown screen differs";
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(DisplayScroll, ScrollsMixedWithDrawingMatchAPlainPixelCopy) {
  std::mt19937 r(350);
  auto pick = [&r](int lo, int hi) { return lo + int(r() % unsigned(hi - lo + 1)); };
  Display d, ref;
  const std::vector<uint8_t> tile = {0x55, 0xAA, 0, 0xFF, 0xAA, 0x55, 0xFF, 0};
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    const int what = pick(0, 15);
    auto both = [&](auto&& op) {
      op(d);
      op(ref);
    };
    if (what <= 4) {
      // Mostly the terminal's window, the rest anywhere and any way.
      int top = 1, left = 1, bottom = pick(20, 43), right = 80, lines = pick(-2, 3);
      if (what >= 3) {
        top = pick(-1, 44);
        bottom = pick(top - 1, 45);
        left = pick(-1, 70);
        right = pick(left, 82);
        lines = pick(-30, 30);
      } else if (what == 2) {
        left = pick(2, 80);
      }
      const int fill = pick(0, 15);
      d.ScrollWindow(top, left, bottom, right, lines, fill);
      PlainScroll(ref, top, left, bottom, right, lines, fill);
    } else if (what <= 7) {
      const std::string text(size_t(pick(1, 12)), char(pick(32, 255)));
      const int x = pick(-10, 640), y = pick(-10, 350), fg = pick(0, 15), bg = pick(0, 15);
      both([&](Display& e) { e.DrawText(text, x, y, fg, bg); });
    } else if (what == 8) {
      const int row = pick(1, 43), col = pick(1, 80), colour = pick(0, 255);
      both([&](Display& e) {
        e.Locate(row, col);
        e.Print("Warps", colour);
      });
    } else if (what == 9) {
      const int x1 = pick(-5, 645), y1 = pick(-5, 355), x2 = pick(-5, 645), y2 = pick(-5, 355),
                c = pick(0, 15);
      both([&](Display& e) { (step % 2 ? e.Line(x1, y1, x2, y2, c) : e.Box(x1, y1, x2, y2, c)); });
      both([&](Display& e) { e.FillBox(x1, y1, x1 + 30, y1 + 20, c ^ 5); });
      both([&](Display& e) { e.SetPixel(x2, y2, c ^ 9); });
    } else if (what == 10) {
      const int x = pick(0, 639), y = pick(0, 349), radius = pick(0, 200), c = pick(0, 15);
      both([&](Display& e) { e.Circle(x, y, radius, c); });
      if (step % 5 == 0) both([&](Display& e) { e.FloodFill(x, y, tile, c); });
    } else if (what == 11) {
      const int x = pick(0, 600), y = pick(0, 330), w = pick(1, 70), h = pick(1, 50);
      const int toX = pick(-20, 630), toY = pick(-20, 340);
      const PutMode mode = step % 2 ? PutMode::Xor : PutMode::Replace;
      both([&](Display& e) { e.PutImage(toX, toY, e.GetImage(x, y, x + w, y + h), mode); });
    } else if (what == 12) {
      const int page = pick(0, 1), shown = pick(0, 1);
      both([&](Display& e) {
        e.SetDrawPage(page);
        e.SetShownPage(shown);
      });
    } else if (what == 13) {
      const int from = pick(0, 1);
      both([&](Display& e) { e.CopyPage(from, 1 - from); });
    } else if (what == 14) {
      const int rows = step % 3 ? 43 : 25;
      both([&](Display& e) { e.SetTextGrid(rows); });
    } else {
      const bool on = !d.TextMode() && step % 2;
      both([&](Display& e) { e.SetTextMode(on); });
    }
    if (step % 50 == 0 || what == 15) {
      ASSERT_TRUE(SameScreens(d, ref));
    }
  }
  ASSERT_TRUE(SameScreens(d, ref));
}

TEST(DisplayScroll, TheShownPageIsRightAfterManyLineFeedsAndItsAddressStays) {
  for (int grid : {43, 25}) {
    SCOPED_TRACE(grid);
    Display d;
    d.SetTextGrid(grid);
    const int bottom = grid == 43 ? 24 : 20, h = d.CellHeight();
    d.FillBox(0, h * bottom, 639, 349, 9);  // below the window: the panel
    const uint8_t* address = d.Pixels(0);
    uint64_t generation = d.Generation();
    for (int line = 0; line < 1000; ++line) {
      d.ScrollWindow(1, 1, bottom, 80, 1, 0);
      d.Locate(bottom, 1);
      d.Print(std::to_string(line), 15);
      if (line % 97 == 0) {
        EXPECT_EQ(d.Pixels(0), address) << "a window keeps reading the same memory";
      }
    }
    EXPECT_GT(d.Generation(), generation);
    // The other page scrolls without asking for a present.
    d.SetDrawPage(1);
    generation = d.Generation();
    d.ScrollWindow(1, 1, bottom, 80, 1, 0);
    EXPECT_EQ(d.Generation(), generation);
    d.SetDrawPage(0);

    const uint8_t* shown = d.ShownPixels();
    EXPECT_EQ(shown, address);
    for (int row = 1; row <= bottom; ++row) {
      const std::string text = std::to_string(1000 - bottom + row - 1);
      for (size_t i = 0; i < text.size(); ++i)
        for (int r = 0; r < h; ++r) {
          const uint8_t bits = h == 8 ? kFont8x8[uint8_t(text[i])][r] : kFont8x14[uint8_t(text[i])][r];
          for (int b = 0; b < 8; ++b)
            ASSERT_EQ(shown[(h * (row - 1) + r) * 640 + 8 * int(i) + b], (bits & (0x80 >> b)) ? 15 : 0)
                << "row " << row << " '" << text << "'";
        }
    }
    EXPECT_EQ(CountColour(d, 9, 0, h * bottom, 639, 349), 640 * (350 - h * bottom))
        << "the panel never moves";
  }
}
