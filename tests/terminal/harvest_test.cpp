#include "terminal/harvest.h"

#include <algorithm>

#include "terminal_fixture.h"

namespace {

class HarvestTest : public TerminalTest {
 protected:
  HarvestTest() {
    // Icons of a known size and colour, so the test can see where they went.
    for (int i = 0; i < kIconCount; ++i) {
      Display sheet;
      sheet.FillBox(0, 0, 15, 15, 1 + i % 14);
      qv.screen.icons.push_back(sheet.GetImage(0, 0, 15, 15));
    }
    qv.term.PromptContext = 1;
    qv.term.PromptTable[18] = "  12";
  }
  void SectorDisplay(const std::string& sector, const std::string& port) {
    Feed("Sector  : " + sector + " in The Federation.\r\n");
    Feed("Beacon  : FedSpace, FedLaw Enforced\r\n");
    Feed("Ports   : " + port + "\r\n");
  }
  bool Heard(const std::string& what) const {
    return std::find(speaker->heard.begin(), speaker->heard.end(), what) != speaker->heard.end();
  }
};

TEST_F(HarvestTest, SectorDisplayKeepsSectorLastMoveAndPortClass) {
  SectorDisplay("1234", "Gorram Primus, Class 8 (SSS)");
  EXPECT_EQ(Entry(19), "Class 8");
  EXPECT_EQ(Entry(18), "1234");
  EXPECT_EQ(Entry(15), "  12 > 1234");
  SectorDisplay("56", "Nerialt Annex, Class 7 (SSS)");
  EXPECT_EQ(Entry(18), "  56");
  EXPECT_EQ(Entry(15), "1234 >   56");
  // A port line without a class keeps the last class.
  Feed("Ports   : <=-DANGER-=> (under construction)\r\n");
  EXPECT_EQ(Entry(19), "Class 7");
}

// In a universe of 20,000 sectors the sector texts are five characters
// wide, and a bust is marked at a five-digit sector.
TEST_F(HarvestTest, FiveDigitSectorsInAUniverseOfTwentyThousand) {
  qv.cfg.UniverseSize = 20000;
  qv.db.BustedFlags.assign(20001, 0);
  SectorDisplay("12345", "Gorram Primus, Class 8 (SSS)");
  EXPECT_EQ(Entry(18), "12345");
  EXPECT_EQ(Entry(15), "  12 > 12345");
  SectorDisplay("56", "Nerialt Annex, Class 7 (SSS)");
  EXPECT_EQ(Entry(18), "   56");
  EXPECT_EQ(Entry(15), "12345 >    56");
  SectorDisplay("19999", "Nerialt Annex, Class 7 (SSS)");
  Feed("The port Guards catch you red-handed!\r\n");
  EXPECT_EQ(qv.db.BustedFlags[19999], 1);
}

TEST_F(HarvestTest, EtherProbeReportIsNoMoveOfTheShip) {
  Feed("Probe entering sector : 274\r\n\r\n");
  SectorDisplay("274", "Nerialt Annex, Class 7 (SSS)");
  EXPECT_EQ(Entry(19), "Class 7");
  EXPECT_EQ(Entry(18), "  12");
  EXPECT_EQ(Entry(15), "");
}

TEST_F(HarvestTest, PortAlertDrawsIconAndPlaysOnlyWithSound) {
  qv.cfg.portAlert1 = "Class 0";
  platform->display.Locate(10, 1);
  SectorDisplay("3", "Sol, Class 0 (Special)");
  // The port line ended on row 12, the cursor is on row 13: y = 8 * 13 - 28.
  const int y = 76;
  EXPECT_EQ(Pixel(616, y - 2), 11);  // the box's border
  EXPECT_EQ(Pixel(617, y - 1), qv.screen.icons[kIconPortAlert].empty() ? 10 : 1 + kIconPortAlert % 14);
  EXPECT_TRUE(Heard("play L4<<T180MN"));
  EXPECT_TRUE(Heard("play MNG8MSB8>D8G8MN<"));

  // Sound off: the same picture, nothing heard. The speaker is silenced by the
  // sound switch, which the tune goes through.
  speaker->heard.clear();
  qv.cfg.sound = 0;
  SectorDisplay("3", "Sol, Class 0 (Special)");
  EXPECT_TRUE(speaker->heard.empty());
  // Port alert 2 counts as well.
  qv.cfg.portAlert2 = "Class 5";
  platform->display.FillBox(616, 0, 639, 190, 0);
  SectorDisplay("9", "Zeta, Class 5 (SBS)");
  EXPECT_NE(Pixel(617, 8 * Row() - 29), 0);
}

TEST_F(HarvestTest, CompanyInTheSectorIsMarked) {
  // The test icons are solid squares of colour 1 + index: ship 1, mine 2,
  // trader 4, planet 5. An icon put by exclusive-or mixes with the box's fill.
  const std::vector<std::string> shipTune = {"play >>", "play O0MST180G8P8.MNA16P32MSB-8.P32G"};
  const std::vector<std::string> planetTones = {"tone 6000 4", "tone 5000 2", "tone 6000 4", "tone 5000 2"};
  struct Case {
    std::string line;
    int x, y;  // a pixel of the box's border, relative to the icon row y
    int colour;
    int iconX, iconY;  // the icon's corner, relative to y
    int iconColour;
    std::vector<std::string> sounds;  // all of them, or the first two of many
    size_t soundCount;
  };
  const Case cases[] = {
      {"Ships   : Merchant Cruiser [Owned by] Lord Vader", 514, -2, 15, 515, -1, 1 ^ 9, shipTune, 2},
      {"Traders : Captain Zyrain, w/ 200 ftrs", 570, -2, 10, 572, 0, 4, shipTune, 2},
      {"Aliens  : Maze the Slayer, w/ 2,000 ftrs", 570, -2, 10, 572, 0, 4, shipTune, 2},
      {"Ferrengi: Krag, w/ 1,000 ftrs", 570, -2, 10, 572, 0, 4, shipTune, 2},
      {"Planets : (M) Ferrengal", 593, -2, 7, 594, -1, 5 ^ 10, planetTones, 4},
      // 700 Hz down to 40 and 40 up to 700, in 67 steps of two tones.
      {"Mines   : 5 (Type 1 Armid) (NOT yours!)",
       547,
       -1,
       15,
       549,
       0,
       2 ^ 4,
       {"tone 700 0.1", "tone 40 0.1"},
       134},
  };
  for (const Case& c : cases) {
    platform->display.FillBox(500, 0, 639, 190, 0);
    speaker->heard.clear();
    platform->display.Locate(10, 1);
    Feed(c.line + "\r\n");
    const int y = 8 * 11 - 28;
    EXPECT_EQ(Pixel(c.x, y + c.y), c.colour) << c.line;
    EXPECT_EQ(Pixel(c.iconX + 8, y + c.iconY + 8), c.iconColour) << c.line;
    ASSERT_EQ(speaker->heard.size(), c.soundCount) << c.line;
    EXPECT_TRUE(std::equal(c.sounds.begin(), c.sounds.end(), speaker->heard.begin())) << c.line;
  }
}

TEST_F(HarvestTest, LinesThatDoNotQualifyShowNothing) {
  const std::pair<std::string, int> cases[] = {
      {"Traders : Captain Zyrain, w/ 200 ftrs", 2},  // outside the main prompt
      {"Mines   : 5 (Type 1 Armid) (yours)", 1},     // the player's own mines
      {"Mines   : 5 (NOT yours!) more", 1},          // the warning must end the line
      {"Shipyards are open", 1},                     // not "Ships  "
  };
  for (const auto& [line, context] : cases) {
    qv.term.PromptContext = context;
    platform->display.Locate(10, 1);
    Feed(line + "\r\n");
    for (int x = 500; x < 640; ++x)
      for (int y = 0; y < 100; ++y) ASSERT_EQ(Pixel(x, y), 0) << line << " at " << x << "," << y;
  }
  EXPECT_TRUE(speaker->heard.empty());
}

TEST_F(HarvestTest, BustedPortIsRememberedAndShownAtTheNextVisit) {
  // The older servers' words and today's.
  for (const char* bust :
       {"The port Guards catch you red-handed!",
        "\x1b[1;31mSuddenly you're Busted!\x1b[0;31m  The port guards seize your cargo."}) {
    SectorDisplay("233", "Sol, Class 2 (BSB)");
    Feed(std::string(bust) + "\r\n");
    EXPECT_EQ(qv.db.BustedFlags[233], 1) << bust;
    qv.db.BustedFlags[233] = 0;
  }
  // A line that merely starts alike is no bust.
  Feed("Sudden death!\r\n");
  EXPECT_EQ(qv.db.BustedFlags[233], 0);
  SectorDisplay("234", "Gorram Primus, Class 8 (SSS)");
  Feed("The port Guards catch you red-handed!\r\n");
  EXPECT_EQ(qv.db.BustedFlags[234], 1);
  std::vector<std::string> printed;
  platform->display.textLog = [&](int x, int y, int, int, std::string_view text) {
    if (text == "<<BUSTED>>") printed.push_back(std::to_string(x) + "," + std::to_string(y));
  };
  platform->display.Locate(5, 1);
  SectorDisplay("234", "Gorram Primus, Class 8 (SSS)");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], "312,48");  // column 40 of the port line's row
  // The warning leaves the cursor where the LF put it: the game's next line
  // starts on a row of its own.
  EXPECT_EQ(Row(), 8);
  EXPECT_EQ(Col(), 1);
  // The yellow box behind the port line (row 7, which ends at y 55).
  EXPECT_EQ(Pixel(309, 8 * 8 - 17), 14);
  EXPECT_EQ(Pixel(392, 8 * 8 - 9), 14);
  // Sector numbers outside the universe are never looked up.
  qv.term.PromptTable[18] = "9999";
  Feed("The port Guards catch you red-handed!\r\n");
  EXPECT_EQ(qv.db.BustedFlags.size(), static_cast<size_t>(qv.cfg.UniverseSize + 1));
  SectorDisplay("30000", "Far, Class 1 (BBS)");
  EXPECT_EQ(printed.size(), 1u);
}

TEST_F(HarvestTest, SoundEffectsFollowTheSwitch) {
  Feed("Blasting off from Terra...\r\n");
  EXPECT_EQ(speaker->heard.size(), 18u * 31u);
  speaker->heard.clear();
  Feed("You lost 5 fighters.\r\n");
  ASSERT_EQ(speaker->heard.size(), 5u * (61u + 30u));
  EXPECT_EQ(speaker->heard.front(), "tone 1000 0.025");
  speaker->heard.clear();
  qv.cfg.sound = 0;
  Feed("Blasting off from Terra...\r\nYou lost 5 fighters.\r\n");
  EXPECT_TRUE(speaker->heard.empty());
}

}  // namespace

TEST_F(HarvestTest, DisruptorLaunchFlashesCirclesThatEndErased) {
  qv.screen.spaceGraphics = false;
  Display& d = platform->display;
  d.FillBox(480, 50, 600, 180, 5);
  platform->display.Locate(10, 1);
  Feed("Disruptor launched into sector 12.\r\n");
  // Both rings of radius 50 were drawn, the last time in black.
  for (const auto& [x, y] : {std::pair{500, 110}, {600, 110}, {490, 120}, {590, 120}, {550, 110}, {540, 120}})
    EXPECT_EQ(d.GetPixel(x, y), 0) << x << "," << y;
  EXPECT_EQ(d.GetPixel(600, 60), 5);  // outside both
  EXPECT_EQ(d.GetPixel(480, 50), 5);
}
