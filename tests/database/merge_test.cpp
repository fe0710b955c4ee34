#include "database/merge.h"

#include "database/universe.h"
#include "db_fixture.h"

namespace {

using MergeTest = DbTest;

TEST_F(MergeTest, WarpsAppendedInOrderAndSectorFileRewritten) {
  Write("G.SCT", Crlf({SectorLine(10, {11, 15}), SectorLine(12, {1, 15}), SectorLine(20, {21})}));
  Write("G.PRT", Crlf({PortLine(10, '-', '-', ' ')}));
  Write("MAP.WRP", Crlf({"mapper output", SectorLine(10, {11, 12}),
                         // Warp 1 is new even though " 15" holds its digit; 9999 is not a sector.
                         SectorLine(12, {15, 1, 9999}), SectorLine(30, {31, 32}), SectorLine(4000, {1})}));
  MergeDatabase(*qv, "map.wrp", "G");
  EXPECT_EQ(qv->db.DatabaseLoaded, 1);
  EXPECT_EQ(Read("G.SCT"), Crlf({"  10   11   15   12", "  12    1   15", "  20   21", "  30   31   32"}));
  // The table holds the merge; the sector's class is gone until the next load.
  EXPECT_EQ(qv->db.SectorTable[10], "  11   15   12" + std::string(18, ' '));
}

TEST_F(MergeTest, WarpAppendedBehindAZeroSlotIsNotHidden) {
  // A record holding a zero slot before more text, as the mapper or an old
  // table may leave it: the new warp must come right after the real ones.
  qv->db.DatabaseLoaded = 1;
  qv->db.SectorTable.assign(1001, "   0" + std::string(28, ' '));
  qv->db.SectorTable[10] = "  11    0   15" + std::string(18, ' ');
  Write("M.WRP", Crlf({SectorLine(10, {12})}));
  MergeDatabase(*qv, "M.WRP", "G");
  EXPECT_EQ(Read("G.SCT"), Crlf({"  10   11   12"}));
}

TEST_F(MergeTest, IntoAGameWithoutSectorFile) {
  Write("OTHER.SCT", Crlf({SectorLine(3, {4, 5}) + "  ", SectorLine(8, {9})}) + SectorLine(9, {8}));
  MergeDatabase(*qv, "OTHER.SCT", "NEW");
  EXPECT_EQ(Read("NEW.SCT"), Crlf({"   3    4    5", "   8    9", "   9    8"}));
}

// A sector beyond the universe (the size set lower than the game's, or a
// line the game should not have sent) is no sector of the table, but it is
// never deleted: the rewrite keeps its line as it was.
TEST_F(MergeTest, SectorLinesBeyondTheUniverseAreKeptAsTheyWere) {
  Write("G.SCT", Crlf({SectorLine(10, {11}), SectorLine(1500, {2})}));
  Write("M.WRP", Crlf({SectorLine(10, {12})}));
  MergeDatabase(*qv, "M.WRP", "G");
  EXPECT_EQ(Read("G.SCT"), Crlf({"  10   11   12", "1500    2"}));
}

TEST_F(MergeTest, UniverseSizeChangedSinceTheLoad) {
  Write("G.SCT", Crlf({SectorLine(10, {11}), SectorLine(3000, {2})}));
  qv->cfg.UniverseSize = 5000;
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  ASSERT_EQ(qv->db.DatabaseLoaded, 1);

  // Made smaller: the merge loads the file again at the new size; sector
  // 3000 is no longer in the universe and keeps its line.
  qv->cfg.UniverseSize = 1000;
  Write("M.WRP", Crlf({SectorLine(10, {12})}));
  MergeDatabase(*qv, "M.WRP", "G");
  EXPECT_EQ(exitStatus, -1);
  EXPECT_EQ(Read("G.SCT"), Crlf({"  10   11   12", "3000    2"}));

  // Made larger: the merge reaches the new sectors.
  Write("G.SCT", Crlf({SectorLine(10, {11})}));
  LoadUniverseDatabase(*qv, "G", percent);
  qv->cfg.UniverseSize = 5000;
  Write("M.WRP", Crlf({SectorLine(4000, {10})}));
  MergeDatabase(*qv, "M.WRP", "G");
  EXPECT_EQ(exitStatus, -1);
  EXPECT_EQ(Read("G.SCT"), Crlf({"  10   11", "4000   10"}));
}

// A sector file edited elsewhere (LF line ends, the last line without one)
// loses no sector when a merge rewrites it.
TEST_F(MergeTest, FileWithOtherLineEndsKeepsEverySector) {
  Write("G.SCT", SectorLine(3, {4}) + "\n" + SectorLine(4, {3}) + "\n" + SectorLine(5, {4}));
  Write("M.WRP", SectorLine(4, {5}) + "\r" + SectorLine(6, {5}));
  MergeDatabase(*qv, "M.WRP", "G");
  EXPECT_EQ(Read("G.SCT"), Crlf({"   3    4", "   4    3    5", "   5    4", "   6    5"}));
}

TEST_F(MergeTest, NeverRewritesFromATableThatHoldsLessThanTheFile) {
  Write("G.SCT", Crlf({SectorLine(3, {4}), SectorLine(4, {3})}));
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  // The file gained sectors since the table was loaded (another run, a scan).
  std::string grown = Crlf({SectorLine(3, {4}), SectorLine(4, {3}), SectorLine(8, {9}), SectorLine(9, {8})});
  Write("G.SCT", grown);
  std::vector<std::string> shown;
  qv->platform.display.textLog = [&](int, int y, int, int, std::string_view t) {
    if (y == 337) shown.emplace_back(t);
  };
  Write("M.WRP", Crlf({SectorLine(3, {5})}));
  MergeDatabase(*qv, "M.WRP", "G");
  EXPECT_EQ(Read("G.SCT"), grown);
  EXPECT_NE(
      std::find(shown.begin(), shown.end(), "G.SCT holds sectors that were not loaded - file left as it is"),
      shown.end());
  // Loaded again, the merge goes through.
  EXPECT_EQ(qv->db.DatabaseLoaded, 0);
  MergeDatabase(*qv, "M.WRP", "G");
  EXPECT_EQ(Read("G.SCT"), Crlf({"   3    4    5", "   4    3", "   8    9", "   9    8"}));
}

// A universe size set lower than the game's: warps beyond it are not used,
// but they are the game's, and the files keep them.
TEST_F(MergeTest, WarpsBeyondTheUniverseAreKeptInTheFile) {
  Write("G.SCT", Crlf({SectorLine(10, {11, 1500}), SectorLine(20, {2000, 21}), SectorLine(30, {31}) + " 4000",
                       SectorLine(40, {41})}));
  Write("M.WRP", Crlf({SectorLine(10, {12, 1500, 1600}), SectorLine(40, {42}), SectorLine(50, {3000, 51})}));
  MergeDatabase(*qv, "M.WRP", "G");
  EXPECT_EQ(Read("G.SCT"), Crlf({"  10   11 1500   12", "  20 2000   21", "  30   31 4000", "  40   41   42",
                                 "  50 3000   51"}));
  // The table holds only warps of this universe.
  EXPECT_EQ(qv->db.SectorTable[10].substr(0, 14), "  11   12     ");
  EXPECT_EQ(qv->db.SectorTable[20].substr(0, 9), "  21     ");
  EXPECT_EQ(qv->db.SectorTable[50].substr(0, 9), "  51     ");
}

TEST_F(MergeTest, AZeroFirstWarpLeavesASectorUnexplored) {
  Write("G.SCT", Crlf({SectorLine(7, {8})}));
  Write("M.WRP", Crlf({"  50    0", SectorLine(51, {0, 9}), SectorLine(7, {0})}));
  MergeDatabase(*qv, "M.WRP", "G");
  EXPECT_EQ(Read("G.SCT"), Crlf({"   7    8"}));
  EXPECT_EQ(qv->db.SectorTable[50].substr(0, 4), "   0");
}

TEST_F(MergeTest, PortsMergedBySectorKeepingTheGamesLine) {
  std::string game40 = PortLine(40, '-', '-', '-');
  std::string their40 = PortLine(40, ' ', ' ', ' ');
  Write("G.PRT",
        Crlf({PortLine(5, '-', ' ', ' '), PortLine(20, ' ', '-', ' '), game40, PortLine(90, '-', '-', ' ')}));
  Write("THEIRS.PRT",
        Crlf({PortLine(3, ' ', ' ', '-'), PortLine(20, '-', '-', '-'), their40, PortLine(60, '-', ' ', '-'),
              PortLine(95, ' ', '-', '-'), PortLine(99, '-', ' ', '-')}));
  MergeDatabase(*qv, "theirs.prt", "G");
  EXPECT_EQ(Read("G.PRT"),
            Crlf({PortLine(3, ' ', ' ', '-'), PortLine(5, '-', ' ', ' '), PortLine(20, ' ', '-', ' '), game40,
                  PortLine(60, '-', ' ', '-'), PortLine(90, '-', '-', ' '), PortLine(95, ' ', '-', '-'),
                  PortLine(99, '-', ' ', '-')}));
}

TEST_F(MergeTest, PortMergeCases) {
  // Without a game port file the merge file becomes it, line for line.
  Write("A.PRT", Crlf({PortLine(7, '-', '-', '-')}));
  MergeDatabase(*qv, "A.PRT", "G");
  EXPECT_EQ(Read("G.PRT"), Crlf({PortLine(7, '-', '-', '-')}));

  // A merge file without a single port line changes nothing.
  Write("EMPTY.PRT", Crlf({"", "no ports here"}));
  MergeDatabase(*qv, "EMPTY.PRT", "G");
  EXPECT_EQ(Read("G.PRT"), Crlf({PortLine(7, '-', '-', '-')}));

  // Lines without a sector go out where they stand; nothing is lost.
  Write("B.PRT", Crlf({"header", PortLine(2, ' ', ' ', ' '), PortLine(9, ' ', ' ', ' ')}) +
                     PortLine(12, '-', ' ', ' '));
  MergeDatabase(*qv, "B.PRT", "G");
  EXPECT_EQ(Read("G.PRT"), Crlf({"header", PortLine(2, ' ', ' ', ' '), PortLine(7, '-', '-', '-'),
                                 PortLine(9, ' ', ' ', ' '), PortLine(12, '-', ' ', ' ')}));
}

TEST_F(MergeTest, FileNamesAndKinds) {
  Write("G.PRT", Crlf({PortLine(7, '-', '-', '-')}));
  std::string before = Read("G.PRT");
  for (const char* name : {"NODOT", "X.TXT", "X.PR"}) {
    Write(name, Crlf({PortLine(3, '-', '-', '-')}));
    MergeDatabase(*qv, name, "G");
    EXPECT_EQ(Read("G.PRT"), before) << name;
  }
  Write("low.Prt", Crlf({PortLine(3, '-', '-', '-')}));
  MergeDatabase(*qv, "low.Prt", "G");
  EXPECT_NE(Read("G.PRT"), before);
  EXPECT_FALSE(Exists("G.SCT"));
}

TEST_F(MergeTest, WhatThePlayerIsShown) {
  struct Shown {
    int x, fg, bg;
    std::string text;
  };
  std::vector<Shown> shown;
  qv->platform.display.textLog = [&](int x, int y, int fg, int bg, std::string_view text) {
    if (y == 337) shown.push_back({x, fg, bg, std::string(text)});
  };
  auto saw = [&](const std::string& text) {
    for (const Shown& s : shown)
      if (s.text == text) return true;
    return false;
  };
  MergeDatabase(*qv, "NODOT", "G");
  EXPECT_TRUE(saw("Need to specify a .SCT, .PRT, or .WRP file extension"));

  shown.clear();
  Write("M.WRP", Crlf({SectorLine(10, {11})}));
  MergeDatabase(*qv, "M.WRP", "G");
  ASSERT_TRUE(saw("Data Now Being Merged - Please wait..."));
  for (const Shown& s : shown) {
    if (s.text != "Data Now Being Merged - Please wait...") continue;
    EXPECT_EQ(s.x, 171);
    EXPECT_EQ(s.fg, 15);
    EXPECT_EQ(s.bg, 9);
  }

  // A game port file with no port line in it cannot take a merge.
  shown.clear();
  Write("G.PRT", Crlf({"", "text only"}));
  Write("M.PRT", Crlf({PortLine(3, '-', '-', '-')}));
  MergeDatabase(*qv, "M.PRT", "G");
  EXPECT_TRUE(saw("Corrupted Data Files"));
  EXPECT_EQ(Read("G.PRT"), Crlf({"", "text only"}));
}

TEST_F(MergeTest, EveryMergeEndsBySayingWhatItDid) {
  std::vector<std::string> shown;
  qv->platform.display.textLog = [&](int, int y, int, int, std::string_view text) {
    if (y == 337) shown.emplace_back(text);
  };
  // One merge after another, each with the last text it leaves on the bar.
  struct Step {
    std::string file, lines, said;
  } steps[] = {
      {"M.WRP", Crlf({SectorLine(10, {11}), SectorLine(11, {0})}),
       "M.WRP merged into G.SCT: 1 new sector, 0 with new warps"},
      {"N.WRP", Crlf({SectorLine(10, {11, 12}), SectorLine(12, {10})}),
       "N.WRP merged into G.SCT: 1 new sector, 1 with new warps"},
      {"N.WRP", Crlf({SectorLine(10, {11, 12}), SectorLine(12, {10})}),
       "N.WRP merged into G.SCT: nothing new, 2 sectors known"},
      {"A.PRT", Crlf({"header", PortLine(7, '-', '-', '-')}), "G.PRT made from A.PRT: 1 port"},
      {"B.PRT", Crlf({PortLine(3, ' ', ' ', ' '), PortLine(7, ' ', ' ', ' '), PortLine(9, ' ', ' ', ' ')}),
       "B.PRT merged into G.PRT: 2 ports added, 1 already there"},
      {"X.TXT", Crlf({PortLine(3, '-', '-', '-')}), "X.TXT - only .SCT, .PRT and .WRP files can be merged"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.file);
    Write(step.file, step.lines);
    shown.clear();
    MergeDatabase(*qv, step.file, "G");
    std::vector<std::string> texts;
    for (const std::string& t : shown)
      if (t.find_first_not_of(' ') != std::string::npos) texts.push_back(t);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), step.said);
  }
  EXPECT_EQ(Read("G.SCT"), Crlf({"  10   11   12", "  12   10"}));
}

}  // namespace
