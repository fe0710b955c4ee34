#include "database/universe.h"

#include "db_fixture.h"

namespace {

using UniverseTest = DbTest;

std::string Record(const std::string& warps, const std::string& cls = "  ") {
  std::string r = warps;
  r.resize(30, ' ');
  return r + cls;
}

std::string Join(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += t + "\n";
  return all;
}

TEST_F(UniverseTest, SectorWarpsAndPortClass) {
  Write("G.SCT", Crlf({(SectorLine(7, {1, 8, 12}) + std::string(30, ' ')).substr(0, 35) + "P5", "",
                       "text line", SectorLine(9, {7})}));
  Write("G.PRT", Crlf({PortLine(7, '-', ' ', '-')}));
  int percent = -1;
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(qv->db.DatabaseLoaded, 1);
  ASSERT_EQ(qv->db.SectorTable.size(), 1001u);
  EXPECT_EQ(qv->db.SectorTable[7], Record("   1    8   12", "P2"));  // the class comes from the port file
  EXPECT_EQ(qv->db.SectorTable[9], Record("   7"));
  EXPECT_EQ(qv->db.SectorTable[2], Record("   0"));
  EXPECT_EQ(qv->db.SectorTable[1], Record("   0", "P0"));  // sector 1 always holds a Class 0 port
  EXPECT_EQ(percent, 0);                                   // 2 of 1000 rounds to 0
}

TEST_F(UniverseTest, ClassFromSigns) {
  struct Case {
    char ore, org, equ;
    const char* cls;
  } cases[] = {{'-', '-', '-', "P8"}, {'-', '-', ' ', "P1"}, {'-', ' ', '-', "P2"}, {'-', ' ', ' ', "P6"},
               {' ', '-', '-', "P3"}, {' ', '-', ' ', "P5"}, {' ', ' ', '-', "P4"}, {' ', ' ', ' ', "P7"},
               {'x', '-', '-', "  "}, {' ', 'x', '?', "P7"}};
  std::vector<std::string> sectors, ports;
  int sector = 10;
  for (const auto& c : cases) {
    sectors.push_back(SectorLine(sector, {1}));
    ports.push_back(PortLine(sector++, c.ore, c.org, c.equ));
  }
  Write("G.SCT", Crlf(sectors));
  Write("G.PRT", Crlf(ports));
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  sector = 10;
  for (const auto& c : cases)
    EXPECT_EQ(qv->db.SectorTable[sector++].substr(30), c.cls) << c.ore << c.org << c.equ;
}

TEST_F(UniverseTest, KnownPercentCountsEveryAcceptedLine) {
  std::vector<std::string> lines;
  for (int s = 1; s <= 499; ++s) lines.push_back(SectorLine(s, {s + 1}));
  lines.push_back(SectorLine(5, {99}));  // a second line for sector 5: counted, and it wins
  Write("G.SCT", Crlf(lines));
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(percent, 50);
  EXPECT_EQ(qv->db.KnownPercent, 50);
  EXPECT_EQ(qv->db.SectorTable[5], Record("  99"));
}

TEST_F(UniverseTest, EmptySectorFileAndMissingSectorFile) {
  // Before any load the table is the placeholder, not an empty table.
  EXPECT_EQ(qv->db.DatabaseLoaded, 0);
  ASSERT_EQ(qv->db.SectorTable.size(), 2u);
  EXPECT_EQ(qv->db.SectorTable[1], Record("   0"));

  Write("G.SCT", "");
  int percent = 7;
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(qv->db.DatabaseLoaded, 1);
  EXPECT_EQ(percent, 0);
  EXPECT_EQ(qv->db.SectorTable[1], Record("   0", "P0"));
  EXPECT_EQ(qv->db.SectorTable[1000], Record("   0"));

  percent = 7;
  LoadUniverseDatabase(*qv, "NONE", percent);
  EXPECT_EQ(qv->db.DatabaseLoaded, 0);
  EXPECT_EQ(percent, 0);
  EXPECT_EQ(qv->db.SectorTable.size(), 2u);  // the placeholder
}

// A scanned report is the game's text: a line whose sector is none of this
// universe (above its size, wider than its columns, far too large) never ends
// the program. Such lines are skipped with one message; the rest loads, and
// what the player captures goes on being captured.
TEST_F(UniverseTest, SectorsBeyondTheUniverseAreSkippedWithOneMessage) {
  std::vector<std::string> printed;
  qv->platform.display.textLog = [&](int, int, int, int, std::string_view text) {
    printed.emplace_back(text);
  };
  qv->term.captureFile.reset(std::fopen("G.LOG", "wb"));
  qv->term.CaptureState = "ON";
  Write("G.SCT", Crlf({SectorLine(2, {3}), SectorLine(1001, {3}), "65536    2", SectorLine(3, {2}),
                       "4294967297    1", SectorLine(4, {2, 3})}));
  Write("G.PRT",
        Crlf({PortLine(3, '-', ' ', '-'), PortLine(1001, '-', '-', '-'), PortLine(4, ' ', ' ', ' ')}));
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(exitStatus, -1);
  EXPECT_EQ(qv->term.CaptureState, "ON");
  ASSERT_EQ(qv->db.DatabaseLoaded, 1);
  EXPECT_EQ(qv->db.SectorTable[2], Record("   3"));
  EXPECT_EQ(qv->db.SectorTable[3], Record("   2", "P2"));
  EXPECT_EQ(qv->db.SectorTable[4], Record("   2    3", "P7"));
  EXPECT_EQ(qv->db.SectorTable[1], Record("   0", "P0"));  // 4294967297 is no sector 1 in disguise
  EXPECT_EQ(percent, 0);                                   // 3 of 1000
  EXPECT_EQ(Count(Join(printed), "G.SCT: 3 lines skipped - sector 1001 is beyond 1000"), 1);
  EXPECT_EQ(Count(Join(printed), "G.PRT: 1 line skipped - sector 1001 is beyond 1000"), 1);
}

TEST_F(UniverseTest, DamagedLinesAreAbsentNotIndexes) {
  // A line of blanks, a negative sector, warps beyond the universe or
  // negative, a number cut by text: none may reach the table as an index.
  Write("G.SCT", Crlf({"    ", "  -4    5", "  12 9999    4 -300   13", " 3x7    9", "\x01\xff\x80 garbage",
                       // Nothing after the first empty or zero slot is a warp.
                       "  14    2    0 9999", "  15    3 abc     4   5x"}) +
                     "  20    1");  // the last line has lost its CR LF and is loaded all the same
  Write("G.PRT", Crlf({PortLine(4000, '-', '-', '-'), PortLine(-2, '-', '-', '-'), "    -  ", "junk"}));
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(exitStatus, -1);
  EXPECT_EQ(qv->db.SectorTable[32], Record("   0"));  // "    " is not sector 32
  EXPECT_EQ(qv->db.SectorTable[12], Record("   4   13"));
  EXPECT_EQ(qv->db.SectorTable[3], Record("   9"));  // " 3x7" reads as sector 3
  EXPECT_EQ(qv->db.SectorTable[20], Record("   1"));
  EXPECT_EQ(qv->db.SectorTable[14], Record("   2"));
  EXPECT_EQ(qv->db.SectorTable[15], Record("   3"));
}

// Files edited elsewhere: LF or CR line ends, a last line without its line
// end, a tab before a number. Each loads as the same file with CR LF would.
TEST_F(UniverseTest, FilesEditedElsewhereLoadWhole) {
  std::vector<std::string> sectors = {SectorLine(7, {8}), SectorLine(8, {7, 9}), SectorLine(9, {8})};
  std::vector<std::string> stats = {"** You Found These Planets And Ports:",
                                    " ",
                                    " 468 : Stardock, Class 9           :  No warps found",
                                    " 488 : Beta, Class 0 (Special)         : 3",
                                    std::string(78, '-'),
                                    "** You Have Been Busted At These Ports:",
                                    "",
                                    "         7         9"};
  auto join = [](const std::vector<std::string>& lines, const std::string& end, bool lastEnded) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
      out += lines[i] + (i + 1 < lines.size() || lastEnded ? end : "");
    return out;
  };
  for (const char* end : {"\n", "\r", "\r\n"}) {
    for (bool lastEnded : {true, false}) {
      SCOPED_TRACE(std::to_string(end[0]) + (lastEnded ? " ended" : " last line unended"));
      Write("G.SCT", join(sectors, end, lastEnded));
      Write("G.DAT", join(stats, end, lastEnded));
      Write("G.PRT", join({PortLine(8, '-', ' ', '-'), "\t  9 -           -           -"}, end, lastEnded));
      int percent = 0;
      LoadUniverseDatabase(*qv, "G", percent);
      EXPECT_EQ(qv->db.SectorLinesAccepted, 3);
      EXPECT_EQ(qv->db.SectorTable[8], Record("   7    9", "P2"));
      EXPECT_EQ(qv->db.SectorTable[9], Record("   8", "P8"));  // the tab before the sector is a blank
      EXPECT_EQ(qv->term.PromptTable[16], " 468");
      EXPECT_EQ(qv->db.ClassZeroSectors[1], 488);
      EXPECT_EQ(qv->db.BustedFlags[7], 1);
      EXPECT_EQ(qv->db.BustedFlags[9], 1);
    }
  }
  // A tab in the sector field: the number is read as ParseInt would read it.
  Write("G.SCT", Crlf({"\t 12   13", "\t\t14   15"}));
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(qv->db.SectorTable[12], Record("  13"));
  EXPECT_EQ(qv->db.SectorTable[14], Record("  15"));
}

TEST_F(UniverseTest, AZeroFirstWarpIsAnUnexploredSector) {
  Write("G.SCT", Crlf({"  50    0", "  51", SectorLine(52, {0, 7})}));
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(qv->db.SectorTable[50], Record("   0"));
  EXPECT_EQ(qv->db.SectorTable[52], Record("   0"));
  EXPECT_EQ(qv->db.SectorTable[51], Record(""));  // known, without warps
  EXPECT_EQ(qv->db.SectorLinesAccepted, 3);
}

TEST_F(UniverseTest, StatisticsFileGivesStardockClassZeroAndBusts) {
  Write("G.SCT", Crlf({SectorLine(23, {1}), SectorLine(488, {1}), SectorLine(600, {1})}));
  Write("G.PRT", Crlf({PortLine(23, ' ', ' ', '-')}));
  Write("G.DAT",
        Crlf({"        header", "** You Found These Planets And Ports:", " ",
              "   1 : Sol, Class 0 (Special)          :  No warps found",
              " 512 : Stardock, Class 9           :  No warps found",
              "  23 : Alpha, Class 0 (Special)        : 1 - 2", " 488 : Beta, Class 0 (Special)         : 3",
              " 600 : Gamma, Class 0 (Special)        : 4", "", std::string(78, '-'),
              "** You Have Been Busted At These Ports:", "", "        12        45       789",
              "      9999    33"}));
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(qv->term.PromptTable[16], " 512");
  EXPECT_EQ(qv->db.ClassZeroSectors[1], 1);
  EXPECT_EQ(qv->db.ClassZeroSectors[2], 23);
  EXPECT_EQ(qv->db.ClassZeroSectors[3], 488);
  EXPECT_EQ(qv->db.SectorTable[488].substr(30), "P0");
  EXPECT_EQ(qv->db.SectorTable[600].substr(30), "  ");  // the fourth is not marked
  EXPECT_EQ(qv->db.SectorTable[23].substr(30), "P4");   // the port file is read after the marking
  for (int s : {12, 45, 789, 33}) EXPECT_EQ(qv->db.BustedFlags[s], 1) << s;
  EXPECT_EQ(std::count(qv->db.BustedFlags.begin(), qv->db.BustedFlags.end(), 1), 4);
}

TEST_F(UniverseTest, StartupReadSkipsTheLineAfterTheBustHeader) {
  Write("G.DAT", Crlf({"** You Found These Planets And Ports:", " ",
                       " 512 : Stardock, Class 9           :  No warps found", "---",
                       "** You Have Been Busted At These Ports:", "      7", "      12        45"}));
  qv->db.SectorTable.assign(2, "x");
  ReadStartupStatistics(*qv, "g");
  EXPECT_EQ(qv->term.PromptTable[16], " 512");
  EXPECT_EQ(qv->db.BustedFlags[7], 0);
  EXPECT_EQ(qv->db.BustedFlags[12], 1);
  EXPECT_EQ(qv->db.BustedFlags[45], 1);
  EXPECT_EQ(qv->db.SectorTable[0], "x");  // the sector table is not touched
}

TEST_F(UniverseTest, ProgressBarOnlyInTheSplitLayout) {
  std::vector<std::string> lines;
  for (int s = 1; s <= 300; ++s) lines.push_back(SectorLine(s, {s % 999 + 1, 5, 6}));
  Write("G.SCT", Crlf(lines));
  Display& d = qv->platform.display;
  d.FillBox(185, 212, 267, 222, 0);
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);  // full layout
  EXPECT_EQ(d.GetPixel(200, 215), 0);

  // In the split layout the bar runs and is wiped with the panel colour at the end.
  qv->screen.TerminalBottomRow = 24;
  ProgressBar bar;
  StartLoadProgressBar(*qv, bar, 81 * 10);
  for (int i = 0; i < 100; ++i) AdvanceLoadProgressBar(*qv, bar, std::string(25, 'x'));
  EXPECT_GT(bar.counter, 60);
  EXPECT_EQ(d.GetPixel(185, 215), 12);
  FinishLoadProgressBar(*qv, bar);
  EXPECT_EQ(d.GetPixel(185, 215), 3);
  EXPECT_EQ(d.GetPixel(267, 222), 3);
}

}  // namespace
