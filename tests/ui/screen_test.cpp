#include "ui/screen.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "ui/keys.h"
#include "ui/sound.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;

class ScreenTest : public UiTest {};

TEST_F(ScreenTest, PanelBoxHasBorderShadowFillAndOptionalFrame) {
  // Width and height are offsets to the far edges, so this box covers x 10 to 40 and y 20 to 30
  // inclusive. The shadow colour wins the top right corner at (40,20), and the frame runs one
  // pixel outside, from (9,19) to (41,31).
  DrawPanelBox(qv, 10, 20, 30, 10, 15, 8, 3, 1);
  Display& d = display();
  EXPECT_EQ(d.GetPixel(10, 20), 15);  // top-left: border
  EXPECT_EQ(d.GetPixel(25, 20), 15);  // top edge
  EXPECT_EQ(d.GetPixel(10, 25), 15);  // left edge
  EXPECT_EQ(d.GetPixel(25, 30), 8);   // bottom edge in the shadow colour
  EXPECT_EQ(d.GetPixel(40, 25), 8);   // right edge too
  EXPECT_EQ(d.GetPixel(40, 20), 8);
  EXPECT_EQ(d.GetPixel(25, 25), 3);  // inside
  EXPECT_EQ(d.GetPixel(9, 19), 8);   // the outer frame one pixel out
  EXPECT_EQ(d.GetPixel(41, 31), 8);
  EXPECT_EQ(d.GetPixel(8, 18), 0);
  // With a last argument of 0 the outer frame is left out, so the pixel diagonally outside the
  // corner keeps the background.
  DrawPanelBox(qv, 100, 20, 30, 10, 15, 8, 3, 0);
  EXPECT_EQ(d.GetPixel(99, 19), 0);
}

TEST_F(ScreenTest, FrameHasThreeShadowLinesBottomAndRight) {
  DrawFrame(qv, 10, 10, 40, 20, 4, 8, 2);
  Display& d = display();
  EXPECT_EQ(d.GetPixel(11, 11), 4);  // outer band
  EXPECT_EQ(d.GetPixel(20, 20), 2);  // inner face
  // The lines stack inwards from the far corner (50,30): y 30, 29, 28 along the bottom and x 50,
  // 49, 48 on the right. The face therefore resumes at y 27.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.GetPixel(30, 30 - i), 8) << i;
    EXPECT_EQ(d.GetPixel(50 - i, 20), 8) << i;
  }
  EXPECT_EQ(d.GetPixel(30, 27), 2);
  // Each line further in starts one pixel later, which gives a mitred corner: y 30 starts at x 10,
  // y 29 at x 11, so (10,29) still shows the outer band.
  EXPECT_EQ(d.GetPixel(10 + 0, 30), 8);  // the bottom lines start at x + i
  EXPECT_EQ(d.GetPixel(11, 29), 8);
  EXPECT_EQ(d.GetPixel(10, 29), 4);
}

// A pressed button's face sinks one pixel; released it rises back.
TEST_F(ScreenTest, PressButtonMovesTheFaceDownAndBackUp) {
  struct Where {
    int button, x, y;
  };
  // These are the top left corners PressButton has to use for each button number; a box drawn
  // elsewhere would not move.
  const Where buttons[] = {{1, 4, 302},   {10, 499, 302}, {11, 4, 241},
                           {12, 59, 241}, {13, 4, 268},   {14, 59, 268}};
  for (const Where& b : buttons) {
    SCOPED_TRACE(b.button);
    DrawPanelBox(qv, b.x, b.y, 52, 25, 15, 8, 7, 1);
    // A pixel in a colour the box does not use shows whether the existing face was shifted: it has
    // to turn up at y + 11 after the press and at y + 10 after the release.
    display().SetPixel(b.x + 20, b.y + 10, 12);  // a mark on the face
    PressButton(qv, b.button, 8, 15);
    EXPECT_EQ(display().GetPixel(b.x + 20, b.y + 11), 12);
    EXPECT_EQ(display().GetPixel(b.x, b.y), 8);
    // Swapping the two colours releases the button, so the corner goes from the shadow colour 8
    // back to the highlight 15.
    PressButton(qv, b.button, 15, 8);
    EXPECT_EQ(display().GetPixel(b.x + 20, b.y + 10), 12);
    EXPECT_EQ(display().GetPixel(b.x, b.y), 15);
  }
}

TEST_F(ScreenTest, StarsOnlyWithSpaceGraphicsInTheirBandAndColours) {
  // With space graphics off the call has to leave all 640 x 350 pixels at the background colour.
  qv.screen.spaceGraphics = false;
  DrawStars(qv, 640, 100, 50, 500);
  EXPECT_EQ(Count(0, 0, 0, 639, 349), 640 * 350);

  qv.screen.spaceGraphics = true;
  DrawStars(qv, 640, 100, 50, 500);
  std::set<int> colours;
  int lit = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x)
      if (int c = display().GetPixel(x, y)) {
        // Lit pixels are counted, not stars, so stars sharing a pixel count once; the bound of 400
        // below leaves room for that out of the 500 asked for.
        ++lit;
        colours.insert(c);
        EXPECT_TRUE(y >= 50 && y < 150) << y;
      }
  EXPECT_GT(lit, 400);
  // The strong colours become greys, cyan and white.
  for (int c : colours) EXPECT_TRUE(c == 3 || c == 6 || c == 7 || c == 8 || c == 11 || c == 15) << c;
}

TEST_F(ScreenTest, XorTextShowsColourAOnBackgroundB) {
  display().FillBox(0, 0, 639, 7, 9);
  // Column 5 starts at x (5 - 1) * 8 = 32, so the two letters cover x 32 to 47 in the row just
  // filled with colour 9.
  display().Locate(1, 5);
  XorText(qv, "AB", 14, 9);
  EXPECT_EQ(display().CursorCol(), 6);  // on the last character
  // The two counts must add up to the full 16 x 8 cells, which proves that no third colour
  // appears. The next check makes sure that some of those pixels really are letter strokes.
  EXPECT_EQ(Count(14, 32, 0, 47, 7) + Count(9, 32, 0, 47, 7), 16 * 8);
  EXPECT_GT(Count(14, 32, 0, 47, 7), 10);
}

TEST_F(ScreenTest, ShowMessageCentresTheTextAndClearsTheBar) {
  DrawMessageBar(qv);
  const std::string longest(79, 'x');
  struct Case {
    std::string text;
    int x;
  };
  // The start is (640 - 8 * length) / 2: 79 characters take 632 pixels and start at 4, two start
  // at 312, and an empty text is still logged, at 320.
  const Case cases[] = {{longest, 4}, {"Hi", 312}, {"", 320}};
  for (const Case& c : cases) {
    texts.clear();
    ShowMessage(qv, c.text, 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].x, c.x);
    EXPECT_EQ(texts[0].y, 337);
    EXPECT_EQ(texts[0].fg, 14);
    EXPECT_EQ(texts[0].bg, 9);
    EXPECT_EQ(texts[0].text, c.text);
  }
  // The bar's inside is x 4 to 634 by y 336 to 344, or 631 x 9 pixels. All of them being colour 9
  // means the message was wiped before the call returned.
  EXPECT_EQ(Count(9, 4, 336, 634, 344), 631 * 9);  // cleared afterwards
}

TEST_F(ScreenTest, SoundFollowsTheSwitchUnlessForced) {
  qv.cfg.sound = 0;
  Beep(qv);
  ShowMessage(qv, "quiet", 0);
  EXPECT_TRUE(sound->events.empty());
  // A last argument of 1 here, or true for PlayTone, sounds even while the switch is off; the
  // silent calls before it left no events.
  ShowMessage(qv, "loud", 1);
  PlayTone(qv, 440, 2, true);
  EXPECT_EQ(sound->events, (std::vector<std::string>{"play l16 b g", "tone 440 2"}));
  qv.cfg.sound = 1;
  sound->events.clear();
  Beep(qv);
  ShowMessage(qv, "on", 0);
  EXPECT_EQ(sound->events, (std::vector<std::string>{"tone 800 4", "play l16 b g"}));
  // This destroys the recorder that `sound` points to, so nothing may read `sound->events` after
  // this line.
  platform->speaker.reset();  // no speaker at all: nothing happens
  Beep(qv);
}

TEST_F(ScreenTest, EditFieldTakesAtMostItsLengthAndBeepsOtherwise) {
  DrawMessageBar(qv);
  struct Case {
    const char* script;
    const char* answer;
    int beeps;
  };
  const Case cases[] = {
      {"abcdefghi<Enter>", "abcdefgh", 1},            // the ninth printable key
      {"<Backspace>ab<Backspace>c<Enter>", "ac", 0},  // Backspace on empty: nothing
      {"<F1><Ctrl-A>x<Enter>", "x", 2},               // extended and control keys
      {"<Enter>", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    sound->events.clear();
    Keys(c.script);
    // The arguments are the maximum length, row, column, colour and the x from which the field is
    // cleared. Keys that cannot be taken beep and leave the answer as it was.
    EXPECT_EQ(EditField(qv, 8, 43, 63, 137, 490), c.answer);
    EXPECT_EQ(Beeps(), c.beeps);
    EXPECT_EQ(display().CursorRow(), 43);
    // The cursor ends just after the answer: eight letters from column 63 leave it at 71.
    EXPECT_EQ(display().CursorCol(), 63 + static_cast<int>(std::string(c.answer).size()));
  }
  // The answer shows in colour 0 (137 over the bar's 9) and nothing is left
  // of the longer text it replaced.
  Keys("abc<Backspace><Enter>");
  EXPECT_EQ(EditField(qv, 8, 43, 63, 137, 490), "ab");
  // Column 63 starts at x 496, so "ab" fills 496 to 511. The erased c stood from 512 on, where no
  // text colour may remain.
  EXPECT_GT(Count(0, 496, 336, 511, 343), 0);
  EXPECT_EQ(Count(0, 512, 336, 634, 343), 0);
  // Clear-from 456 is the panel field.
  display().FillBox(456, 302, 480, 312, 7);
  Keys("z<Enter>");
  EditField(qv, 3, 39, 58, 141, 456);
  EXPECT_GT(Count(3, 456, 302, 480, 312), 0);
}

TEST_F(ScreenTest, ChooseLineTakesOnlyItsDigitsAndErasesTheNumbers) {
  Keys("0a5<Esc>3");
  EXPECT_EQ(ChooseLine(qv, 4), 5);  // the digit 3 is row 5
  EXPECT_EQ(Count(0, 0, 0, 639, 349), 640 * 350);
}

// Back from the full layout with the cursor on row 35: rows 12..35 become
// the split window's rows 1..24, the panel comes back from page 1.
TEST_F(ScreenTest, ToggleLayoutKeepsTheRowsEndingAtTheCursor) {
  Display& d = display();
  // Page 1 needs its own copy of the panel, because the first toggle wipes the visible one and the
  // second brings it back from there.
  d.SetDrawPage(1);
  d.FillBox(0, 200, 639, 349, 5);  // the panel copy
  d.SetDrawPage(0);
  d.FillBox(0, 200, 639, 349, 5);  // the panel on the screen
  ToggleLayout(qv);
  EXPECT_EQ(qv.screen.TerminalBottomRow, 40);
  EXPECT_EQ(Count(5, 0, 200, 639, 330), 0);  // the terminal's now, with a few stars
  // Pixel rows 200 to 330 make 131 rows, nearly all blank; the allowance of 50 pixels is for
  // stars. From y 312 down not even stars are allowed.
  EXPECT_GE(Count(0, 0, 200, 639, 330), 640 * 131 - 50);
  EXPECT_EQ(Count(0, 0, 312, 639, 330), 640 * 19);
  EXPECT_EQ(Count(5, 0, 331, 639, 349), 640 * 19);  // the message bar stays
  // Painting the left cell of every row in colour row % 16 lets the later check tell which row
  // ended up where.
  for (int row = 1; row <= 40; ++row) d.FillBox(0, 8 * (row - 1), 7, 8 * row - 1, row % 16);
  d.Locate(35, 10);
  ToggleLayout(qv);
  EXPECT_EQ(qv.screen.TerminalBottomRow, 24);
  // Row 35 has to land on row 24, a shift of 11: row 1 now shows old row 12, and its colour is (1
  // + 11) % 16 = 12.
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(d.GetPixel(0, 8 * (row - 1)), (row + 11) % 16) << row;
  EXPECT_EQ(d.GetPixel(0, 300), 5);
  EXPECT_EQ(d.CursorRow(), 24);
  EXPECT_EQ(d.CursorCol(), 10);

  ToggleLayout(qv);
  // Row 7 already fits in the 24-row window, so nothing needs to shift and the cursor keeps its
  // row.
  d.Locate(7, 3);
  ToggleLayout(qv);
  EXPECT_EQ(d.CursorRow(), 7);
}

TEST_F(ScreenTest, RedrawStatusOnlyInTheSplitLayout) {
  qv.core.GameName = "ABCDEFGH";
  qv.term.PromptTable[16] = "99";
  qv.db.KnownPercent = 7;
  qv.term.CaptureState = "ON";
  RedrawStatus(qv);
  // Gives the position of the first logged text that matches exactly, or (-1, -1) when it was
  // never drawn, so a missing text fails the comparison.
  auto find = [&](const std::string& text) {
    for (auto& t : texts)
      if (t.text == text) return std::make_pair(t.x, t.y);
    return std::make_pair(-1, -1);
  };
  EXPECT_EQ(find("ABCDEFGH"), std::make_pair(140, 244));
  EXPECT_EQ(find("99"), std::make_pair(237, 244));
  // The percentage is right-aligned in four characters before the sign, so 7 is logged with three
  // leading blanks.
  EXPECT_EQ(find("   7%"), std::make_pair(120, 272));
  EXPECT_EQ(display().GetPixel(114, 302), 8);  // button 3 pressed

  // A shorter last path leaves nothing of the longer one.
  qv.term.PromptTable[15] = "12345";
  RedrawStatus(qv);
  qv.term.PromptTable[15] = "6";
  RedrawStatus(qv);
  // The single digit fills x 183 to 190. Any text colour from 191 on would be left over from
  // "12345".
  EXPECT_EQ(Count(14, 191, 270, 272, 280), 0);
  EXPECT_GT(Count(14, 183, 272, 190, 279), 0);

  texts.clear();
  // Row 40 is the full layout, which has no panel, so not even one text may be drawn.
  qv.screen.TerminalBottomRow = 40;
  RedrawStatus(qv);
  EXPECT_TRUE(texts.empty());
}

// Gives each test an empty current directory, as the file helpers search there. The process number
// in the name keeps test programs running side by side apart.
class FilesTest : public ScreenTest {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("qv-files-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leaves the directory before deleting it, so the process never stands in a removed one.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void Make(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
  fs::path old_, dir_;
};

TEST_F(FilesTest, ListFilesStoresAtMost88AndShowsFourColumns) {
  // Numbering from 1000 keeps the names equally long, so alphabetical order is also numeric order.
  for (int i = 0; i < 100; ++i) Make("f" + std::to_string(1000 + i) + ".txt");
  ListFiles(qv);
  const auto& list = qv.screen.textLines;
  ASSERT_EQ(list.size(), 88u);
  EXPECT_EQ(list.front(), "f1000.txt");
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  std::vector<std::pair<int, int>> places;
  for (auto& t : texts) {
    places.push_back({t.x / 8 + 1, t.y / 8 + 1});
    EXPECT_EQ(t.fg, 143);
  }
  // Four columns of 19 rows show 76 of the 88 stored names. Rows run from 3 to 21 and columns
  // start 18 apart, at 6, 24, 42 and 60.
  ASSERT_EQ(places.size(), 76u);
  EXPECT_EQ(places.front(), std::make_pair(6, 3));
  EXPECT_EQ(places[18], std::make_pair(6, 21));
  EXPECT_EQ(places[19], std::make_pair(24, 3));
  EXPECT_EQ(places.back(), std::make_pair(60, 21));
  EXPECT_EQ(texts.back().text, "f1075.txt");
}

TEST_F(FilesTest, ListFilesFirstColumnFollowsTheCount) {
  // The empty entry that ends the search sorts first and keeps its place.
  struct Case {
    int files, firstColumn;
  };
  // The empty entry counts too: 18 files make 19 entries and one column, 19 files make 20 and need
  // two, 38 need three and 57 need four. Fewer columns start further right.
  const Case cases[] = {{18, 34}, {19, 24}, {37, 24}, {38, 16}, {57, 6}};
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    // Files pile up from case to case, so the counts in the table have to ascend.
    for (; made < c.files; ++made) Make("A_VERY_LONG_NAME" + std::to_string(100 + made));
    texts.clear();
    ListFiles(qv);
    ASSERT_EQ(qv.screen.textLines.size(), static_cast<size_t>(c.files + 1));
    EXPECT_EQ(qv.screen.textLines.front(), "");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].x / 8 + 1, c.firstColumn);
    EXPECT_EQ(texts[0].y / 8 + 1, 4);  // row 3 is the empty entry's
    // Only the first 12 characters of a long name are shown.
    EXPECT_EQ(texts[0].text, "A_VERY_LONG_");
  }
}

TEST_F(FilesTest, FileServicesMatchNamesWithoutCase) {
  Make("Game.Cfg");
  EXPECT_TRUE(FileExists(qv, "GAME.CFG"));
  EXPECT_TRUE(FileExists(qv, "*.cfg"));
  EXPECT_FALSE(FileExists(qv, "other.cfg"));
  // The name comes back as spelled on disk, not as in the pattern.
  EXPECT_EQ(FindFile(qv, "*.CFG"), "Game.Cfg");
  EXPECT_EQ(FindFile(qv, ""), "");
  EXPECT_EQ(CurrentDirectory(qv).substr(1, 2), ":\\");
}

// The notice goes when the line comes back: what was under it returns, and
// text drawn over it since is left as it is. Once per drop.
TEST_F(ScreenTest, NoCarrierGoesWhenTheLineComesBackUnlessDrawnOver) {
  Display& d = platform->display;
  for (bool drawnOver : {false, true}) {
    d.FillBox(0, 0, 639, 349, 0);
    d.FillBox(0, 192, 639, 199, 1);  // something under the notice on row 25
    d.Locate(24, 1);
    const Image before = d.GetImage(0, 0, 639, 349);
    qv.core.noCarrierShown = false;
    NoCarrierNotice(qv);
    ASSERT_NE(d.GetImage(0, 0, 639, 349), before);
    if (drawnOver) d.DrawText("Sector", 0, 192, 7, 0);
    const Image shown = d.GetImage(0, 0, 639, 349);
    ClearNoCarrierNotice(qv);
    EXPECT_EQ(d.GetImage(0, 0, 639, 349), drawnOver ? shown : before) << drawnOver;
    ClearNoCarrierNotice(qv);  // a second time takes nothing more away
    EXPECT_EQ(d.GetImage(0, 0, 639, 349), drawnOver ? shown : before) << drawnOver;
  }
}

TEST_F(ScreenTest, TimedWaitUnderTheFastClockReadsNoKey) {
  Keys("q");
  EXPECT_FALSE(TimedWait(qv, 5));
  // The key is still queued after the timed wait, which must not have swallowed it.
  EXPECT_EQ(WaitKey(qv), "q");
}

TEST_F(ScreenTest, StatusLightsWalkTwoRowsOfFiveLamps) {
  std::vector<std::pair<int, int>> lamps;
  for (int i = 0; i < 11; ++i) {
    StatusLights(qv);
    lamps.push_back({qv.core.statusLightX, qv.core.statusLightY});
    EXPECT_NE(display().GetPixel(qv.core.statusLightX + 5, qv.core.statusLightY + 5), 7);
    EXPECT_EQ(display().GetPixel(qv.core.statusLightX, qv.core.statusLightY), 15);
  }
  // Lamps lie 11 pixels apart, five at y 209 and then five at y 220; the eleventh call wraps to
  // the first.
  const std::vector<std::pair<int, int>> expected = {{121, 209}, {132, 209}, {143, 209}, {154, 209},
                                                     {165, 209}, {121, 220}, {132, 220}, {143, 220},
                                                     {154, 220}, {165, 220}, {121, 209}};
  EXPECT_EQ(lamps, expected);
}

TEST_F(ScreenTest, AKeyWaitSleepsBetweenTheLampsSteps) {
  // While the screen is seen, a wait with no key coming wakes for the lamps
  // alone: one step a clock tick, on the tick, without ending the wait
  // before its bound; once the panel is covered it sleeps to its bound.
  platform->clock.fast = false;
  platform->seenHeadless = true;
  qv.screen.lastLightTick = -1;
  AdvanceStatusLights(qv);
  const uint64_t steps0 = qv.screen.lampSteps;
  const double tick0 = platform->clock.Ticks();
  EXPECT_EQ(PollKey(qv, 550), "");
  const double ticks = platform->clock.Ticks() - tick0;
  EXPECT_GE(ticks, 0.54 * 18.2);
  const auto steps = double(qv.screen.lampSteps - steps0);
  EXPECT_LE(steps, ticks + 1);  // never more than one a tick
  EXPECT_GE(steps, 3);
  qv.screen.panelCovered = true;
  EXPECT_EQ(MsUntilLamps(qv), -1);
  const auto t1 = std::chrono::steady_clock::now();
  EXPECT_EQ(PollKey(qv, 200), "");
  EXPECT_GE(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(150));
}

// Headless nobody sees the lamps while the program waits: the wait lasts to
// its own end, and the steps of that time are made when it ends.
TEST_F(ScreenTest, AnUnseenWaitMakesTheLampsStepsWhenItEnds) {
  platform->clock.fast = false;
  ASSERT_FALSE(platform->ScreenSeen());
  qv.screen.lastLightTick = -1;
  AdvanceStatusLights(qv);
  const uint64_t steps0 = qv.screen.lampSteps;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(PollKey(qv, 300), "");
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(290)) << "woken for a lamp";
  EXPECT_GE(qv.screen.lampSteps - steps0, 5u);  // 300 ms are 5.46 ticks
  EXPECT_LT(qv.platform.clock.Ticks() - qv.screen.lastLightTick, 1.0);
}

// The steps made after a rest are the steps a wait that woke for each would
// have made: the same lamps in the same colours, the counter where it would
// be, and the random numbers after them the same, however long the rest.
TEST_F(ScreenTest, LampsCaughtUpAfterARestAreTheLampsOfEveryStepInTurn) {
  Display& d = display();
  for (uint64_t steps : {1, 4, 10, 11, 23, 5000}) {
    SCOPED_TRACE(steps);
    const Image before = d.GetImage(100, 200, 200, 240);
    const Clock clock = platform->clock;
    const CoreState core = qv.core;
    const uint64_t steps0 = qv.screen.lampSteps;
    StatusLightsSteps(qv, steps);
    EXPECT_EQ(qv.screen.lampSteps - steps0, steps);
    const Image caughtUp = d.GetImage(100, 200, 200, 240);
    const int count = qv.core.statusLightCount, x = qv.core.statusLightX, y = qv.core.statusLightY;
    const double next = platform->clock.Random();

    d.PutImage(100, 200, before);
    platform->clock = clock;
    qv.core = core;
    for (uint64_t i = 0; i < steps; ++i) StatusLights(qv);
    EXPECT_EQ(d.GetImage(100, 200, 200, 240), caughtUp);
    EXPECT_EQ(qv.core.statusLightCount, count);
    EXPECT_EQ(qv.core.statusLightX, x);
    EXPECT_EQ(qv.core.statusLightY, y);
    EXPECT_EQ(platform->clock.Random(), next);
  }
}

TEST_F(ScreenTest, AShutDownRequestRunsTheShutDownOnceFromAKeyWait) {
  int runs = 0;
  qv.core.shutdown = [&](Qelvar& q) {
    ++runs;
    // The shut-down may itself wait (a message); that must not start it again.
    ShowMessage(q, "Saving", 0);
  };
  platform->RequestShutdown();
  // Both calls return an empty key instead of blocking, though no key was queued. The request
  // stays unanswered by a second run, even from the wait inside the callback.
  EXPECT_EQ(WaitKey(qv), "");
  EXPECT_EQ(PollKey(qv), "");
  EXPECT_EQ(runs, 1);
}

}  // namespace
