#include <cstdio>
#include <random>

#include "terminal/capture.h"
#include "terminal/prompts.h"
#include "terminal_fixture.h"

namespace {

int CountColour(const Display& d, int row, int col, int colour) {
  int n = 0;
  for (int y = 8 * (row - 1); y < 8 * row; ++y)
    for (int x = 8 * (col - 1); x < 8 * col; ++x) n += d.GetPixel(x, y) == colour;
  return n;
}

struct EscapeCase {
  const char* name;
  int startRow, startCol;
  std::string bytes;
  int row, col, fg, bg;
  std::string line;  // LineBuffer afterwards
};

// Failures name the case, not its bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeTest : public TerminalTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeTest, MovesCursorAndSetsColours) {
  const EscapeCase& c = GetParam();
  platform->display.Locate(c.startRow, c.startCol);
  Feed(c.bytes);
  EXPECT_EQ(Row(), c.row);
  EXPECT_EQ(Col(), c.col);
  EXPECT_EQ(qv.term.fg, c.fg);
  EXPECT_EQ(qv.term.bg, c.bg);
  EXPECT_EQ(qv.term.LineBuffer, c.line);
  EXPECT_FALSE(qv.term.escapeOpen);
}

const std::string E = "\x1b";
INSTANTIATE_TEST_SUITE_P(
    Sequences, EscapeTest,
    ::testing::Values(
        EscapeCase{"ClearScreen", 5, 5, E + "[2J", 1, 1, 7, 0, ""},
        EscapeCase{"ClearScreenNoParameter", 5, 5, E + "[J", 1, 1, 7, 0, ""},
        EscapeCase{"HomeBare", 5, 5, E + "[H", 1, 1, 7, 0, ""},
        EscapeCase{"HomeColumnOnly", 5, 9, E + "[;5H", 1, 5, 7, 0, ""},
        EscapeCase{"Position", 1, 1, E + "[10;20f", 10, 20, 7, 0, ""},
        EscapeCase{"PositionClamped", 1, 1, E + "[99;99H", 25, 80, 7, 0, ""},
        EscapeCase{"DownPastWindowStopsAt25", 10, 1, E + "[99B", 25, 1, 7, 0, ""},
        EscapeCase{"UpDefaultsToOne", 5, 5, E + "[A", 4, 5, 7, 0, ""},
        EscapeCase{"UpStopsAtTop", 2, 5, E + "[9A", 1, 5, 7, 0, ""},
        EscapeCase{"RightStopsAt80", 3, 70, E + "[200C", 3, 80, 7, 0, ""},
        EscapeCase{"LeftZeroCountsAsOne", 3, 10, E + "[0D", 3, 9, 7, 0, ""},
        EscapeCase{"SaveAndRestore", 5, 7, E + "[s" + E + "[20;30H" + E + "[u", 5, 7, 7, 0, ""},
        EscapeCase{"RestoreWithNothingSaved", 5, 7, E + "[u", 5, 7, 7, 0, ""},
        EscapeCase{"EraseToEndOfLineCursorStays", 3, 10, E + "[K", 3, 10, 7, 0, ""},
        EscapeCase{"ModesIgnored", 3, 10, E + "[?25l" + E + "[=7h", 3, 10, 7, 0, ""},
        EscapeCase{"BrightRed", 1, 1, E + "[1;31m", 1, 1, 12, 0, ""},
        EscapeCase{"BrightKeptForGreen", 1, 1, E + "[1;31m" + E + "[32m", 1, 1, 10, 0, ""},
        EscapeCase{"Reset", 1, 1, E + "[1;31;44m" + E + "[0m", 1, 1, 7, 0, ""},
        EscapeCase{"EmptyListChangesNothing", 1, 1, E + "[1;36;41m" + E + "[m", 1, 1, 11, 4, ""},
        EscapeCase{"BlinkCarriedThenColour", 1, 1, E + "[5;33m", 1, 1, 22, 0, ""},
        EscapeCase{"DimDropsBright", 1, 1, E + "[1;35m" + E + "[2m", 1, 1, 5, 0, ""},
        EscapeCase{"Reverse", 1, 1, E + "[7m", 1, 1, 0, 7, ""},
        EscapeCase{"Concealed", 1, 1, E + "[8m", 1, 1, 0, 0, ""},
        EscapeCase{"UnknownIgnored", 1, 1, E + "[4;99m", 1, 1, 7, 0, ""},
        EscapeCase{"UnknownFinalShownAsText", 1, 1, E + "[6n", 1, 3, 7, 0, "[6"},
        EscapeCase{"BlankAbandonsAndIsDropped", 1, 1, E + " x", 1, 2, 7, 0, "x"},
        EscapeCase{"SecondEscAbandonsFirst", 1, 1, E + E + "[1m", 1, 4, 7, 0, "[1m"},
        EscapeCase{"RunawaySequenceAbandoned", 1, 1, E + "[" + std::string(60, '1') + "2m", 1, 2, 7, 0, "m"},
        EscapeCase{"CarriageReturnToColumnOneKeepsTheLine", 4, 1, "abc\r", 4, 1, 7, 0, "abc"},
        EscapeCase{"CrLfToNextRow", 4, 1, "abc\r\n", 5, 1, 7, 0, ""},
        EscapeCase{"Backspace", 4, 1, "ab\b", 4, 2, 7, 0, "a"},
        EscapeCase{"BackspaceAtColumnOne", 4, 1, "\b", 4, 1, 7, 0, ""},
        EscapeCase{"WrapWithoutScroll", 5, 1, std::string(81, 'x'), 6, 2, 7, 0, std::string(81, 'x')}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST_F(TerminalTest, AnsiColoursMapToTheirDisplayColours) {
  // Black, red, green, brown, blue, magenta, cyan, light grey.
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int i = 0; i < 8; ++i) {
    Feed("\x1b[0;1;3" + std::to_string(i) + ";4" + std::to_string(i) + "m");
    EXPECT_EQ(qv.term.fg, 8 | expected[i]) << i;
    EXPECT_EQ(qv.term.bg, expected[i]) << i;
  }
}

TEST_F(TerminalTest, SplitSequenceAcrossCallsStillActs) {
  TerminalFeed(qv, "\x1b");
  TerminalFeed(qv, "[1;3");
  TerminalFeed(qv, "4mA");
  EXPECT_EQ(qv.term.fg, 9);  // bright blue
  EXPECT_EQ(qv.term.LineBuffer, "A");
}

TEST_F(TerminalTest, CharactersDrawnInCurrentColours) {
  Feed("\x1b[1;31;44mX");
  const Display& d = platform->display;
  EXPECT_GT(CountColour(d, 1, 1, 12), 0);
  EXPECT_EQ(CountColour(d, 1, 1, 12) + CountColour(d, 1, 1, 1), 64);  // background painted too
  // Erase to end of line paints blanks in the current background.
  platform->display.Locate(2, 78);
  Feed("\x1b[K");
  EXPECT_EQ(CountColour(d, 2, 78, 1), 64);
  EXPECT_EQ(CountColour(d, 2, 80, 1), 64);
  EXPECT_EQ(CountColour(d, 2, 77, 1), 0);
}

TEST_F(TerminalTest, ClearScreenBlanksTheWindowOnly) {
  qv.screen.spaceGraphics = false;
  Display& d = platform->display;
  d.FillBox(0, 0, 639, 349, 5);
  Feed("\x1b[2J");
  EXPECT_EQ(d.GetPixel(0, 0), 0);
  EXPECT_EQ(d.GetPixel(639, 200), 0);
  EXPECT_EQ(d.GetPixel(639, 201), 5);  // the panel stays
  qv.screen.TerminalBottomRow = 40;
  Feed("\x1b[J");
  EXPECT_EQ(d.GetPixel(100, 330), 0);
  EXPECT_EQ(d.GetPixel(100, 331), 5);  // the message bar stays
}

TEST_F(TerminalTest, LineFeedAtBottomScrollsTheWindow) {
  qv.screen.spaceGraphics = false;
  const Display& d = platform->display;
  for (int bottom : {24, 40}) {
    qv.screen.TerminalBottomRow = bottom;
    platform->display.Locate(bottom, 1);
    Feed("\x1b[0m\x1b[47m ");
    EXPECT_EQ(CountColour(d, bottom, 1, 7), 64);
    Feed("\r\n");
    EXPECT_EQ(Row(), bottom);
    EXPECT_EQ(Col(), 1);
    EXPECT_EQ(CountColour(d, bottom - 1, 1, 7), 64) << "row moved up, layout " << bottom;
    EXPECT_EQ(CountColour(d, bottom, 1, 0), 64) << "freed row is black, layout " << bottom;
  }
}

// The stars a scroll or a clear adds stay in their band: a scroll's five in
// the freed bottom row, a clear's hundred in the window above its last two rows.
TEST_F(TerminalTest, StarsLandInTheirBands) {
  struct Case {
    int bottom;
    const char* bytes;
    int top, last;  // the band's first and last pixel row
    int most;       // stars at most (two may share a pixel)
  };
  const Case cases[] = {{24, "\n", 184, 191, 5},
                        {40, "\n", 312, 319, 5},
                        {24, "\x1b[2J", 1, 184, 100},
                        {40, "\x1b[J", 1, 314, 100}};
  Display& d = platform->display;
  for (const Case& c : cases) {
    qv.screen.TerminalBottomRow = c.bottom;
    d.FillBox(0, 0, 639, 349, 0);
    d.Locate(c.bottom, 1);
    Feed(c.bytes);
    int stars = 0;
    for (int y = 0; y < 350; ++y)
      for (int x = 0; x < 640; ++x) {
        if (d.GetPixel(x, y) == 0) continue;
        ++stars;
        ASSERT_TRUE(y >= c.top && y <= c.last) << c.bytes << " layout " << c.bottom << ": star at y " << y;
      }
    EXPECT_GT(stars, 0) << c.bottom;
    EXPECT_LE(stars, c.most) << c.bottom;
  }
}

TEST_F(TerminalTest, LongLineOnTheBottomRowScrollsAtTheWrap) {
  qv.screen.spaceGraphics = false;
  const Display& d = platform->display;
  platform->display.Locate(24, 1);
  Feed("\x1b[1;33m" + std::string(80, '\xdb'));
  // The line goes on at the start of a fresh bottom row, the 80 above it.
  EXPECT_EQ(Row(), 24);
  EXPECT_EQ(Col(), 1);
  Feed("\xdb");
  EXPECT_EQ(Col(), 2);
  EXPECT_EQ(CountColour(d, 23, 1, 14), 64);
  EXPECT_EQ(CountColour(d, 23, 80, 14), 64);
  EXPECT_EQ(CountColour(d, 24, 1, 14), 64);
  EXPECT_EQ(CountColour(d, 24, 2, 0), 64);
  Feed("\n");
  EXPECT_EQ(Row(), 24);
  EXPECT_EQ(CountColour(d, 22, 80, 14), 64);
  EXPECT_EQ(CountColour(d, 23, 1, 14), 64);
  EXPECT_EQ(CountColour(d, 24, 1, 0), 64);
  EXPECT_EQ(HistoryLine(qv, qv.term.historyCount), std::string(81, '\xdb'));
}

TEST_F(TerminalTest, HistoryKeepsTheLast100Lines) {
  for (int i = 1; i <= 101; ++i) Feed("line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(qv.term.historyCount, 100);
  EXPECT_EQ(HistoryLine(qv, 1), "line 2");
  EXPECT_EQ(HistoryLine(qv, 100), "line 101");
  EXPECT_EQ(HistoryLine(qv, 101), "");
  // Far past the first hundred, the oldest still comes first.
  for (int i = 102; i <= 350; ++i) Feed("line " + std::to_string(i) + "\r\n");
  for (int i = 1; i <= 100; ++i) ASSERT_EQ(HistoryLine(qv, i), "line " + std::to_string(250 + i)) << i;
  EXPECT_EQ(HistoryLine(qv, 0), "");
}

TEST_F(TerminalTest, PlaybackTextDropsEverythingUpToLfCr) {
  TerminalFeed(qv, "junk\n\rHello");
  EXPECT_EQ(qv.term.LineBuffer, "Hello");
  EXPECT_EQ(qv.term.historyCount, 0);
  // Two characters are taken as they are: the LF still ends the line.
  TerminalFeed(qv, "\n\r");
  EXPECT_EQ(HistoryLine(qv, 1), "Hello");
}

TEST_F(TerminalTest, PromptRecognitionRunsOnceAtEightCharacters) {
  Feed("Command");
  EXPECT_EQ(qv.term.PromptContext, 0);
  Feed(" ");
  EXPECT_EQ(qv.term.PromptContext, 1);
  qv.term.PromptContext = 0;
  Feed("[TL=00:00:00]");
  EXPECT_EQ(qv.term.PromptContext, 0);
  Feed("\r\n");
  // Shorter lines never count.
  Feed("Comput\r\n");
  EXPECT_EQ(qv.term.PromptContext, 0);
}

TEST_F(TerminalTest, WatchedTextIsCollectedButNotDrawn) {
  qv.term.WatchMode = 5;
  platform->display.Locate(10, 5);
  Feed("Hello");
  EXPECT_EQ(qv.term.LineBuffer, "Hello");
  EXPECT_EQ(CountColour(platform->display, 10, 5, 0), 64);
  Feed("\r\n");
  EXPECT_EQ(Row(), 10);
  EXPECT_EQ(Col(), 5);
  EXPECT_EQ(qv.term.LineBuffer, "");
  EXPECT_EQ(qv.term.historyCount, 0);
  // The cursor does not move either, so a saved cursor is not taken.
  Feed("\x1b[s");
  EXPECT_EQ(qv.term.savedRow, 0);
}

TEST_F(TerminalTest, UniverseScanHandsOnEachLine) {
  std::vector<std::string> lines;
  qv.term.scanLine = [&](std::string_view line) { lines.emplace_back(line); };
  qv.term.WatchMode = 12;
  Feed("   1    2    3\r\n   2    1\r\n");
  qv.term.scanLine = nullptr;
  EXPECT_EQ(lines, (std::vector<std::string>{"   1    2    3", "   2    1"}));
  EXPECT_EQ(qv.term.historyCount, 0);
  EXPECT_EQ(qv.term.animation.frame, 2);
  // The first frame outlines the area the triangles bounce in.
  for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {0, 201}, {639, 201}, {320, 201}})
    EXPECT_EQ(Pixel(x, y), 7) << x << "," << y;
}

// At the computer prompt a line of more than 80 characters is cut for
// History and the log at its 82nd byte, as it always was; the screen shows it
// whole, 80 characters on one row and the rest on the next.
TEST_F(TerminalTest, LongComputerLineShowsWholeAndIsCutIntoHistory) {
  qv.screen.spaceGraphics = false;
  const Display& d = platform->display;
  ScratchDirectory dir;
  Type("cut");
  CaptureToggle(qv);
  ASSERT_EQ(qv.term.CaptureState, "ON");
  qv.term.PromptContext = 2;
  platform->display.Locate(24, 1);
  Feed("\x1b[1;33m" + std::string(81, '\xdb'));
  EXPECT_EQ(qv.term.historyCount, 0);
  Feed(std::string(3, '\xdb'));
  EXPECT_EQ(Row(), 24);
  EXPECT_EQ(Col(), 5);
  for (int col = 1; col <= 80; ++col) ASSERT_EQ(CountColour(d, 23, col, 14), 64) << col;
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(CountColour(d, 24, col, 14), 64) << col;
  EXPECT_EQ(CountColour(d, 24, 5, 0), 64);
  EXPECT_EQ(CountColour(d, 22, 1, 0), 64);
  EXPECT_EQ(HistoryLine(qv, 1), std::string(81, '\xdb'));
  EXPECT_EQ(qv.term.LineBuffer, " " + std::string(3, '\xdb'));
  Feed("\r\n");
  EXPECT_EQ(HistoryLine(qv, 2), " " + std::string(3, '\xdb'));
  EXPECT_EQ(CountColour(d, 22, 80, 14), 64);
  EXPECT_EQ(CountColour(d, 23, 4, 14), 64);
  // The log is cut at the same byte.
  CaptureToggle(qv);
  const std::string log = ScratchDirectory::Read("cut.LOG");
  EXPECT_TRUE(log.ends_with("\r\n" + std::string(81, '\xdb') + "\r\n " + std::string(3, '\xdb') + "\r\n"))
      << log;
}

// What today's game servers draw over the prompt line: a message after CR and
// erase-to-end-of-line, and the warp animation's bar, drawn with CRs and taken
// away with backspaces and blanks.
TEST_F(TerminalTest, TextWrittenOverTheLineStartsInColumnOne) {
  qv.screen.spaceGraphics = false;
  std::vector<std::pair<int, std::string>> drawn;  // x and text, row 2 only
  platform->display.textLog = [&](int x, int y, int, int, std::string_view text) {
    if (y == 8) drawn.emplace_back(x, std::string(text));
  };
  const Display& d = platform->display;
  Feed("\r\n\x1b[35mCommand [TL=00:00:00]:[705] (?=Help)? : ");
  Feed("\r\x1b[KYou recover \x1b[1;36m9\x1b[0;35m of your turns.\r\x1b[0m\n");
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[drawn.size() - 28], std::make_pair(0, std::string("Y")));
  // The prompt's tail, past the message, was erased.
  for (int col = 30; col <= 80; ++col) ASSERT_EQ(CountColour(d, 2, col, 0), 64) << col;
  // The line the readers see is the whole of what came before the LF.
  EXPECT_EQ(HistoryLine(qv, qv.term.historyCount),
            "Command [TL=00:00:00]:[705] (?=Help)? : You recover 9 of your turns.");

  Feed("\x1b[35mWarping to Sector \x1b[1;33m279 \r\x1b[0m\n\r\n\r\x1b[1;33m\xb3                    \xb3");
  Feed("\r\xb3\xdb\xdb\xdb\xdb\xdb               \xb3\r\xb3" + std::string(15, '\xdb') + "     \xb3");
  const int barRow = Row();
  EXPECT_EQ(Col(), 23);
  EXPECT_GT(CountColour(d, barRow, 2, 14), 0);
  Feed(std::string(22, '\b') + std::string(22, ' ') + "\r\x1b[0m\n");
  for (int col = 1; col <= 80; ++col) ASSERT_EQ(CountColour(d, barRow, col, 14), 0) << col;
  // The sector display comes up over the bar's row, with nothing of the bar beside it.
  Feed("\x1b[3A\r\n\r\n\x1b[1;32mSector  \x1b[33m: \x1b[36m279 \x1b[0;32min \x1b[34muncharted space.\r");
  EXPECT_EQ(Row(), barRow);
  for (int col = 34; col <= 80; ++col) ASSERT_EQ(CountColour(d, barRow, col, 0), 64) << col;
  Feed("\x1b[0m\n");
  EXPECT_EQ(HistoryLine(qv, qv.term.historyCount), "Sector  : 279 in uncharted space.");
}

// A backspace at column 1 has nothing to take back on its row: nothing is
// drawn, the line still loses its last character.
TEST_F(TerminalTest, BackspaceAtColumnOneDrawsNothing) {
  qv.screen.spaceGraphics = false;
  Feed("\x1b[30;47mab\r");
  const Image before = platform->display.GetImage(0, 0, 7, 7);
  Feed("\b");
  EXPECT_EQ(Col(), 1);
  EXPECT_EQ(qv.term.LineBuffer, "a");
  EXPECT_EQ(platform->display.GetImage(0, 0, 7, 7), before) << "the a is still there";
}

TEST_F(TerminalTest, RandomBytesLeaveTheTerminalUsable) {
  std::mt19937 random(20021);
  std::string chunk;
  size_t fed = 0;
  while (fed < (1u << 20)) {
    chunk.resize(1 + random() % 16);
    for (char& c : chunk) c = static_cast<char>(random() & 0xff);
    TerminalFeed(qv, chunk);
    fed += chunk.size();
  }
  Feed(" \x1b[0m\r\nHello\r\n");
  EXPECT_EQ(HistoryLine(qv, qv.term.historyCount), "Hello");
  EXPECT_EQ(qv.term.fg, 7);
  EXPECT_EQ(qv.term.bg, 0);
  EXPECT_LE(Row(), qv.screen.TerminalBottomRow);
  EXPECT_LE(qv.term.escapeBuffer.size(), 61u);
}

}  // namespace
