/*
 * Feeds lines of game text through the terminal and checks what follows from them: the menu number
 * in PromptContext, the help list in the lower panel, and the sector and last-move entries. The
 * transition table checks numbers alone, starting from a context set by hand. The drawing tests
 * also record text as it is drawn, so they can compare position, colours and wording and can tell
 * a redraw from no redraw. Contexts carry over from one Feed to the next within a test.
 */
#include "terminal/prompts.h"

#include <cctype>
#include <ostream>
#include <string>

#include "terminal_fixture.h"

namespace {

struct PromptCase {
  int from;
  const char* line;
  int to;
};

// How ctest lists a case: its words, not its bytes (which hold a pointer and
// change from build to build).
void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.from << " \"" << c.line << "\" " << c.to; }

class PromptTableTest : public TerminalTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTableTest, FollowsTheGameMenus) {
  const PromptCase& c = GetParam();
  qv.term.PromptContext = c.from;
  // The added text begins with a blank, so the seven-letter case "Command" reaches the terminal as
  // "Command and the rest", with the same first eight characters as "Command ".
  Feed(std::string(c.line) + " and the rest of the prompt\r\n");
  EXPECT_EQ(qv.term.PromptContext, c.to) << "from " << c.from << " on \"" << c.line << "\"";
}

// The same words can lead elsewhere from another menu: "Citadel " goes from 2 to 6 but leaves 0
// alone. Rows with equal ends mostly pin down words that must not switch, such as "command " in 8,
// where case matters.
INSTANTIATE_TEST_SUITE_P(
    Transitions, PromptTableTest,
    ::testing::Values(
        PromptCase{0, "Command ", 1}, PromptCase{0, "Computer", 2}, PromptCase{0, "Planet c", 3},
        PromptCase{0, "<StarDoc", 4}, PromptCase{0, "Corporat", 5}, PromptCase{0, "Citadel ", 0},
        PromptCase{1, "Command ", 1}, PromptCase{1, "Computer", 2}, PromptCase{1, "Planet #", 3},
        PromptCase{1, "Planet c", 1}, PromptCase{1, "<StarDoc", 4}, PromptCase{1, "Corporat", 5},
        PromptCase{2, "Command ", 1}, PromptCase{2, "Citadel ", 6}, PromptCase{5, "Command ", 1},
        PromptCase{5, "Citadel ", 6}, PromptCase{3, "Command ", 1}, PromptCase{3, "<Enter C", 6},
        PromptCase{4, "Command ", 1}, PromptCase{4, "<Hardwar", 7}, PromptCase{4, "<Tavern>", 8},
        PromptCase{4, "<Shipyar", 7}, PromptCase{4, "<StarDoc", 4}, PromptCase{6, "Planet c", 3},
        PromptCase{6, "Corporat", 5}, PromptCase{6, "Computer", 2}, PromptCase{6, "Command ", 6},
        PromptCase{7, "<StarDoc", 4}, PromptCase{8, "<StarDoc", 4}, PromptCase{7, "Command ", 1},
        PromptCase{8, "Command ", 1}, PromptCase{8, "command ", 8}, PromptCase{1, "Command", 1}),
    // "From1_Planet_c_To3": the case's own words, the same in every build.
    [](const ::testing::TestParamInfo<PromptCase>& info) {
      std::string name = "From" + std::to_string(info.param.from) + "_";
      for (const char* c = info.param.line; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      // The index keeps names unique even when different signs become the same underscores: {1,
      // "Planet #", 3} gives "From1_Planet__To3_8".
      return name + "To" + std::to_string(info.param.to) + "_" + std::to_string(info.index);
    });

struct Drawn {
  int x, y, fg, bg;
  std::string text;
};

class PromptTest : public TerminalTest {
 protected:
  PromptTest() {
    platform->display.textLog = [this](int x, int y, int fg, int bg, std::string_view text) {
      if (y >= 200) drawn.push_back({x, y, fg, bg, std::string(text)});  // the panel, not the terminal
    };
  }
  // Finds an exact match anywhere in the record; extra or repeated texts go unnoticed, which is
  // why tests also check the size of drawn.
  bool Has(int x, int y, int fg, int bg, const std::string& text) const {
    for (const Drawn& d : drawn)
      if (d.x == x && d.y == y && d.fg == fg && d.bg == bg && d.text == text) return true;
    return false;
  }
  // Grows with each Feed, so a test clears it before checking what the next prompt alone draws.
  std::vector<Drawn> drawn;
};

TEST_F(PromptTest, MainPromptShowsMainMenuHelp) {
  // No line end follows: a prompt must be recognised while its line is still unfinished.
  Feed("Command [TL=00:00:00]:[2142] (?=Help)? : ");
  EXPECT_EQ(qv.term.PromptContext, 1);
  EXPECT_EQ(Pixel(285, 205), 7);
  EXPECT_EQ(Pixel(636, 293), 7);
  EXPECT_TRUE(Has(290, 206, 0, 7, "( ) Main Menu Help"));
  // The key goes into the blank between the brackets, one 7-pixel step right of its label: 290 + 7
  // = 297.
  EXPECT_TRUE(Has(297, 206, 4, 7, "!"));
  EXPECT_TRUE(Has(290, 286, 0, 7, "( ) Re-Display Sector"));
  EXPECT_TRUE(Has(496, 206, 0, 7, "( ) Tow Spacecraft"));
  EXPECT_TRUE(Has(503, 286, 4, 7, "X"));
  EXPECT_TRUE(Has(432, 214, 0, 7, "( ) Port"));
  EXPECT_TRUE(Has(439, 230, 4, 7, "S"));
  EXPECT_EQ(drawn.size(), 50u);  // 25 labels, 25 keys
  // The cursor is where the prompt left it.
  EXPECT_EQ(Row(), 1);
  // The prompt is 41 characters long, so the next free column is 42.
  EXPECT_EQ(Col(), 42);

  // Text is set 7 pixels apart, so labels fit the narrow columns.
  Display reference;
  reference.FillBox(285, 205, 636, 293, 7);
  reference.DrawText("( ) Main Menu Help", 290, 206, 0, 7, 7);
  reference.DrawText("!", 297, 206, 4, 7, 7);
  // The label ends at 290 + 18 * 7 = 416, so the rest of this row up to the third column must be
  // plain background.
  for (int y = 206; y < 214; ++y)
    for (int x = 290; x < 496; ++x) ASSERT_EQ(Pixel(x, y), reference.GetPixel(x, y)) << x << "," << y;

  // Another main prompt changes nothing and draws nothing.
  drawn.clear();
  Feed("\r\nCommand [TL=00:00:00]:[2142] (?=Help)? : ");
  EXPECT_TRUE(drawn.empty());
}

TEST_F(PromptTest, ListsUseTheirColumns) {
  qv.term.PromptContext = 1;
  Feed("Computer command [TL=00:00:00]:[2142] (?=Help)? ");
  EXPECT_TRUE(Has(290, 206, 0, 7, "( ) Evil Ranks"));
  EXPECT_TRUE(Has(412, 238, 0, 7, "( ) Traders"));
  EXPECT_TRUE(Has(419, 238, 4, 7, "L"));
  drawn.clear();
  // From 0 "Planet c" leads to 3, whereas from 1 it would change nothing.
  qv.term.PromptContext = 0;
  Feed("\r\nPlanet command (?=help) [D] ");
  EXPECT_TRUE(Has(338, 206, 0, 7, "( ) Take All Products"));
  EXPECT_TRUE(Has(338, 286, 0, 7, "( ) Leave Planet"));
  // Rows 206 to 286, 8 pixels apart, make 11; less the empty one, 10 labels and 10 keys.
  EXPECT_EQ(drawn.size(), 20u);  // one empty row, no second column
}

TEST_F(PromptTest, OtherStarDockAreaCoversTheHelpWithThePanelPattern) {
  qv.term.PromptContext = 4;
  Feed("<Shipyards> Your option (?) ");
  EXPECT_EQ(qv.term.PromptContext, 7);
  EXPECT_EQ(Pixel(285, 205), 8);
  EXPECT_EQ(Pixel(636, 293), 8);
  bool patterned = false;
  // One pixel unlike the first is enough to rule out a plain fill.
  for (int x = 290; x < 298; ++x) patterned |= Pixel(x, 210) != Pixel(290, 210);
  EXPECT_TRUE(patterned);
  EXPECT_TRUE(drawn.empty());
  Feed("\r\n<StarDock> Where to? (?=Help) ");
  EXPECT_EQ(qv.term.PromptContext, 4);
  EXPECT_TRUE(Has(338, 206, 0, 7, "( ) The Starbase Alpha Library"));
}

TEST_F(PromptTest, FullLayoutChangesContextWithoutDrawing) {
  qv.screen.TerminalBottomRow = 40;
  Feed("Command [TL=00:00:00]:[2142] (?=Help)? : ");
  EXPECT_EQ(qv.term.PromptContext, 1);
  EXPECT_TRUE(drawn.empty());
  // This point lies inside the box that the help list would have filled.
  EXPECT_EQ(Pixel(400, 250), 0);
}

TEST_F(PromptTest, SectorDisplayFromCommandPromptUpdatesSectorAndLastMove) {
  qv.term.PromptContext = 1;
  qv.term.PromptTable[18] = "  12";
  Feed("Sector  : 345 in uncharted space.\r\n");
  Feed("Warps to Sector(s) :  12 - 678\r\n");
  EXPECT_EQ(Entry(18), " 345");
  EXPECT_EQ(Entry(15), "  12 >  345");
  EXPECT_TRUE(Has(183, 272, 14, 3, "  12 >  345"));
  // The same sector again is no move.
  Feed("Warps to Sector(s) :  12 - 678\r\n");
  // A repeat taken as a move would read " 345 >  345".
  EXPECT_EQ(Entry(15), "  12 >  345");
  // A sector kept with a trailing blank is only trimmed.
  qv.term.PromptTable[18] = "99 ";
  Feed("Warps to Sector(s) :  12 - 678\r\n");
  // The 345 displayed earlier must not be written back over it.
  EXPECT_EQ(Entry(18), "99");
}

}  // namespace
