// The database learning from the game's text as the terminal takes it in:
// what reaches the tables at once, and what the game's files hold after the
// learning has written them.
#include "learning/learning.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "analysis/dead_ends.h"
#include "analysis/nearest_unexplored.h"
#include "analysis/one_way_warps.h"
#include "core/settings.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/db_fixture.h"
#include "database/universe.h"
#include "database/warp_lists.h"
#include "menus/configuration.h"
#include "support/ordinary_user.h"
#include "terminal/gametext.h"
#include "terminal/terminal.h"

namespace {

class LearningTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    qv->cfg.UniverseSize = 100;
    qv->db.BustedFlags.assign(101, 0);
    qv->core.GameName = "G";
    qv->term.completedLine = [](Qelvar& q) { LearnLine(q); };
    qv->db.beforeLoad = [](Qelvar& q) { SaveLearned(q); };
    qv->screen.messageShown = [this](std::string_view text) { shown.emplace_back(text); };
  }
  // The game's lines as the line brings them, each ended by CR LF.
  void Game(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      std::string text = line + "\r\n";
      for (char c : text) TerminalFeed(*qv, std::string_view(&c, 1));
    }
  }
  // A sector display after a move from the command prompt.
  void Display(int sector, const std::string& ports, const std::string& warps) {
    std::vector<std::string> lines = {"Command [TL=00:00:00]:[1] (?=Help)? : " + std::to_string(sector), "",
                                      "Sector  : " + std::to_string(sector) + " in uncharted space."};
    if (!ports.empty()) lines.push_back("Ports   : " + ports);
    lines.push_back("Warps to Sector(s) :  " + warps);
    lines.push_back("");
    Game(lines);
  }
  void Plot(const std::string& header, const std::string& route) {
    Game({"Computer command [TL=00:00:00]:[1] (?=Help)? F", header, route, ""});
  }
  void Dock(int sector, const std::string& name, const std::vector<std::string>& products) {
    std::vector<std::string> lines = {"Command [TL=00:00:00]:[" + std::to_string(sector) + "] (?=Help)? : P",
                                      "Commerce report for " + name + ": 10:02:07 PM Sun Aug 17, 2053",
                                      "",
                                      "-=-=-        Docking Log        -=-=-",
                                      "No current ship docking log on file.",
                                      "",
                                      " Items     Status  Trading % of max OnBoard",
                                      " -----     ------  ------- -------- -------"};
    lines.insert(lines.end(), products.begin(), products.end());
    Game(lines);
  }
  // A statistics file's found entry: 71 characters.
  static std::string Entry(const std::string& text) { return text + std::string(71 - text.size(), ' '); }
  std::string Record(int sector) const { return qv->db.SectorTable.at(static_cast<size_t>(sector)); }
  bool Saw(const std::string& text) const {
    return std::find(shown.begin(), shown.end(), text) != shown.end();
  }

  std::vector<std::string> shown;
};

TEST_F(LearningTest, ADisplayTeachesTheWholeListAndThePortAtOnce) {
  Display(5, "Aachen, Class 2 (BSB)", "3 - (8) - 12");
  // In memory at once; in the files at the next save.
  ASSERT_EQ(qv->db.DatabaseLoaded, 1);
  EXPECT_EQ(Record(5), "   3    8   12                P2");
  EXPECT_TRUE(WarpListComplete(*qv, 5));
  EXPECT_EQ(qv->db.KnownPercent, 1);
  EXPECT_FALSE(Exists("G.SCT"));
  SaveLearned(*qv);
  EXPECT_EQ(Read("G.SCT"), "   5    3    8   12                P2\r\n");
  // The class's signs, the amounts blank until a commerce report is seen.
  EXPECT_EQ(Read("G.PRT"), "   5 -                       -           \r\n");
  EXPECT_FALSE(Exists("G.SCX"));

  // Loaded again, the files give the same.
  LoadUniverseDatabase(*qv, "G", qv->db.KnownPercent);
  EXPECT_EQ(Record(5), "   3    8   12                P2");
  EXPECT_EQ(qv->db.KnownPercent, 1);
}

// A sector file of 16 complete lists in 1000 sectors: KNOWN shows its 2 %
// at the first display the learning loads it for, though the displays seen
// change nothing of it.
TEST_F(LearningTest, KnownShowsAsSoonAsTheLearningHasTheDatabase) {
  qv->cfg.UniverseSize = 1000;
  qv->db.BustedFlags.assign(1001, 0);
  qv->screen.TerminalBottomRow = 24;
  std::vector<std::string> lines;
  for (int s = 1; s <= 16; ++s) lines.push_back(SectorLine(s, {s % 16 + 1}));
  Write("G.SCT", Crlf(lines));
  std::vector<std::string> drawn;
  platform_->display.textLog = [&](int x, int y, int fg, int bg, std::string_view text) {
    drawn.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(fg) + " " +
                    std::to_string(bg) + " " + std::string(text));
  };
  Display(2, "", "3");
  Display(9, "", "10");
  EXPECT_EQ(qv->db.KnownPercent, 2);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "120 272 141 -1    2%"), 1);
}

TEST_F(LearningTest, CoursesOnlyAddAndNeverMakeACompleteListPartial) {
  Plot("The shortest path (3 hops, 9 turns) from sector 20 to sector 23 is:", "20 > (21) > 22 > 23");
  EXPECT_FALSE(WarpListComplete(*qv, 20));
  EXPECT_EQ(qv->db.KnownPercent, 0);
  EXPECT_EQ(CountKnownSectors(*qv).known, 3);
  Display(21, "", "20 - 22 - 24");
  Plot("The shortest path (2 hops, 6 turns) from sector 24 to sector 20 is:", "24 > 21 > 20");
  EXPECT_TRUE(WarpListComplete(*qv, 21));
  EXPECT_EQ(Record(21), "  20   22   24                  ");
  EXPECT_EQ(Record(24), "  21                            ");
  SaveLearned(*qv);
  EXPECT_EQ(Read("G.SCT"), Crlf({"  20   21", "  21   20   22   24", "  22   23", "  24   21"}));
  EXPECT_EQ(Read("G.SCX"), Crlf({"Sectors whose warp lists came from course plots and may lack warps:",
                                 "  20   21", "  22   23", "  24   21"}));
  // A complete list replaces what the courses gave.
  Display(22, "", "21 - 25");
  SaveLearned(*qv);
  EXPECT_EQ(Read("G.SCX"), Crlf({"Sectors whose warp lists came from course plots and may lack warps:",
                                 "  20   21", "  24   21"}));
  LoadUniverseDatabase(*qv, "G", qv->db.KnownPercent);
  EXPECT_EQ(qv->db.KnownPercent, 2);
  EXPECT_EQ(qv->db.SomeWarpsPercent, 4);
  EXPECT_TRUE(WarpListComplete(*qv, 22));
  EXPECT_FALSE(WarpListComplete(*qv, 24));
}

TEST_F(LearningTest, CommerceReportsFillThePortsLine) {
  Write("G.PRT",
        Crlf({"   2   1000 100% - 2000  50%   3000  75% ", "  90 -  100  10% - 200  20% -  300  30% "}));
  Display(5, "Aachen, Class 2 (BSB)", "3 - 12");
  const std::vector<std::string> stock = {"Fuel Ore   Buying    2780    100%       0",
                                          "Organics   Selling    790     45%       0",
                                          "Equipment  Buying    1100     98%       0"};
  Dock(5, "Aachen", stock);
  // The same class shown again keeps what the report gave.
  Display(5, "Aachen, Class 2 (BSB)", "3 - 12");
  // A report the prompt put in a sector whose port has another name is not taken.
  Dock(5, "Grav",
       {"Fuel Ore   Selling   2500    100%       0", "Organics   Selling   1180    100%       0",
        "Equipment  Selling   1180    100%       0"});
  SaveLearned(*qv);
  EXPECT_EQ(Read("G.PRT"),
            Crlf({"   2   1000 100% - 2000  50%   3000  75% ", "   5 - 2780 100%    790  45% - 1100  98% ",
                  "  90 -  100  10% - 200  20% -  300  30% "}));
  EXPECT_EQ(Mid(Record(5), 31, 2), "P2");

  // A whole display without a Ports line: the port is gone.
  Display(90, "", "91");
  SaveLearned(*qv);
  EXPECT_EQ(Read("G.PRT"),
            Crlf({"   2   1000 100% - 2000  50%   3000  75% ", "   5 - 2780 100%    790  45% - 1100  98% "}));
  EXPECT_EQ(Mid(Record(90), 31, 2), "  ");
}

TEST_F(LearningTest, StarDockAndClassZeroAreKeptWhereTheStatisticsFileKeepsThem) {
  // A statistics file of the log scanner's, with a busted port to keep.
  Write("G.DAT", Crlf({"        ", " ", std::string(78, '-'), "** You Found These Planets And Ports:", " ",
                       "  40 :(M) Homestead                  : 41", "", std::string(78, '-'),
                       "** You Have Been Busted At These Ports:", "", "        12", "", ""}));
  Display(30, "Stargate Alpha I, Class 9 (Special) (StarDock)", "29 - 31");
  Display(60, "Alpha Centauri, Class 0 (Special)", "61");
  EXPECT_EQ(qv->term.PromptTable[16], "  30");
  EXPECT_EQ(Mid(Record(60), 31, 2), "P0");
  SaveLearned(*qv);
  EXPECT_EQ(Read("G.DAT"),
            Crlf({"        ", " ", std::string(78, '-'), "** You Found These Planets And Ports:", " ",
                  Entry("  30 : Stardock, Class 9           : 29 - 31"),
                  Entry("  40 :(M) Homestead                  : 41"),
                  Entry("  60 : Alpha Centauri, Class 0 (Sp : 61"), "", std::string(78, '-'),
                  "** You Have Been Busted At These Ports:", "", "        12", "", ""}));
  EXPECT_FALSE(Exists("G.PRT"));  // no trading class was seen

  // Across a restart: the start-up read and the load take them back.
  qv->term.PromptTable[16].clear();
  ReadStartupStatistics(*qv, "G");
  EXPECT_EQ(qv->term.PromptTable[16], "  30");
  LoadUniverseDatabase(*qv, "G", qv->db.KnownPercent);
  EXPECT_EQ(Mid(Record(60), 31, 2), "P0");
  EXPECT_EQ(Mid(Record(30), 31, 2), "  ");
  EXPECT_EQ(qv->db.BustedFlags[12], 1);
}

TEST_F(LearningTest, TextThatOnlyLooksLikeADisplayTeachesNothing) {
  Game({"Command [TL=00:00:00]:[5] (?=Help)? : ", "Incoming transmission from Bob on channel 1:",
        "Bob: Sector  : 9 in uncharted space.", "'Warps to Sector(s) :  1 - 2",
        "Sector  : 9 in uncharted space.", "Bob says: Warps to Sector(s) :  1 - 2"});
  // A message written over the prompt line is on the prompt's line.
  std::string over = "Command [TL=00:00:00]:[5] (?=Help)? : \r\x1b[KSector  : 9 in uncharted space.\r\n";
  for (char c : over) TerminalFeed(*qv, std::string_view(&c, 1));
  Game({"Warps to Sector(s) :  1 - 2", ""});
  SaveLearned(*qv);
  EXPECT_EQ(qv->db.DatabaseLoaded, 0);
  EXPECT_FALSE(Exists("G.SCT"));
  EXPECT_FALSE(Exists("G.PRT"));
}

TEST_F(LearningTest, LearnZeroTurnsItOff) {
  SetConfigSetting(*qv, "learn", "0");
  Display(5, "Aachen, Class 2 (BSB)", "3 - 12");
  SaveLearned(*qv);
  EXPECT_EQ(qv->db.DatabaseLoaded, 0);
  EXPECT_FALSE(Exists("G.SCT"));
}

TEST_F(LearningTest, WrittenBeforeTheDatabaseIsLoadedAgain) {
  Write("G.SCT", Crlf({SectorLine(3, {4})}));
  Display(5, "", "3 - 12");
  // The sector file was loaded to learn into; a feature loads it again.
  LoadUniverseDatabase(*qv, "G", qv->db.KnownPercent);
  EXPECT_EQ(Read("G.SCT"), Crlf({SectorLine(3, {4}), SectorLine(5, {3, 12})}));
  EXPECT_EQ(Record(5), "   3   12                       ");
}

TEST_F(LearningTest, ASectorFileWrittenSinceTheLoadIsLoadedAgainFirst) {
  Write("G.SCT", Crlf({SectorLine(3, {4})}));
  Display(5, "", "3 - 12");
  // A scan stores the game's report meanwhile.
  Write("G.SCT", Crlf({SectorLine(3, {4}), SectorLine(4, {3}), SectorLine(7, {8})}));
  SaveLearned(*qv);
  EXPECT_EQ(Read("G.SCT"),
            Crlf({SectorLine(3, {4}), SectorLine(4, {3}), SectorLine(5, {3, 12}), SectorLine(7, {8})}));
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(LearningTest, NeverWrittenOverAFileThatCouldNotBeRead) {
  const std::string old = Crlf({SectorLine(3, {4}), SectorLine(4, {3})});
  Write("G.SCT", old);
  chmod("G.SCT", 0);
  {
    AsOrdinaryUser player(dir_);
    Display(5, "", "3 - 12");
    SaveLearned(*qv);
    EXPECT_EQ(qv->db.DatabaseLoaded, 0);
  }
  chmod("G.SCT", 0644);
  EXPECT_EQ(Read("G.SCT"), old);
  EXPECT_FALSE(shown.empty());
  // What was learned waited: once the file can be read, it goes in.
  SaveLearned(*qv);
  EXPECT_EQ(Read("G.SCT"), Crlf({SectorLine(3, {4}), SectorLine(4, {3}), SectorLine(5, {3, 12})}));
}

// A game set to 20,000 sectors whose files hold 4-digit sectors: the moves'
// learning loads the database by itself and is refused, which it says once
// however many lines it learns from; each load the player asks for says it
// again. What was learned waits, the files stay as they were.
TEST_F(LearningTest, AFileOfTheOtherWidthIsToldOnceForTheProgramsOwnLoads) {
  qv->cfg.UniverseSize = 20000;
  qv->db.BustedFlags.assign(20001, 0);
  const std::string sct = Crlf({SectorLine(3, {4}), SectorLine(4, {3})});
  const std::string prt = Crlf({PortLine(4, '-', '-', ' ')});
  Write("G.SCT", sct);
  Write("G.PRT", prt);
  auto told = [&](const std::string& file) {
    return std::count(shown.begin(), shown.end(),
                      file + " holds 4-digit sectors; set the universe size to the game's");
  };
  Display(5, "", "3 - 12");
  Display(3, "Sol, Class 1 (BBS)", "4 - 5");
  SaveLearned(*qv);
  SaveLearned(*qv);
  EXPECT_EQ(told("G.SCT"), 1);
  EXPECT_EQ(told("G.PRT"), 1);  // the learned port line is not put in either
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(told("G.SCT"), 3);
  EXPECT_EQ(Read("G.SCT"), sct);
  EXPECT_EQ(Read("G.PRT"), prt);
}

TEST_F(LearningTest, AnalysesJudgeOnlyCompleteLists) {
  // 10 is a dead end into 11, which leads to 12, seen whole; 20 and 30 only
  // on courses: each has one warp known, and may have more.
  Display(10, "", "11");
  Display(11, "", "10 - 12");
  Display(12, "", "11 - 13 - 14");
  Plot("The shortest path (2 hops, 6 turns) from sector 20 to sector 12 is:", "20 > 30 > 12");
  int notJudged = -1;
  EXPECT_EQ(TunnelEntries(*qv, &notJudged), (std::vector<std::string>{"2-( )   10"}));
  EXPECT_EQ(notJudged, 2);
  EXPECT_EQ(DeadEndsReport(*qv, TunnelEntries(*qv), notJudged).substr(14, 27),
            " Total: 1  2 not judged\r\n  ");
  // 12 lacks the way back to 30, 30 lacks the way back to 20; only the
  // first is a one-way warp the universe is known to have.
  EXPECT_EQ(OneWayEntries(*qv, &notJudged), (std::vector<std::string>{"  30  ->   12"}));
  EXPECT_EQ(notJudged, 1);
  // Every list complete: nothing is added.
  Display(20, "", "30 - 21");
  Display(30, "", "12 - 20");
  std::vector<std::string> tunnels = TunnelEntries(*qv, &notJudged);
  EXPECT_EQ(notJudged, 0);
  EXPECT_EQ(DeadEndsReport(*qv, tunnels, notJudged).substr(14, 14), " Total: 1 \r\n  ");
}

TEST_F(LearningTest, ASectorKnownFromCoursesIsStillToBeExplored) {
  Display(10, "", "11 - 12");
  Plot("The shortest path (2 hops, 6 turns) from sector 10 to sector 13 is:", "10 > 11 > 13");
  EXPECT_EQ(UnexploredResults(*qv, 10), (std::vector<std::string>{"*  11 (1)", "*  12 (1)"}));
  // A search may start from it all the same.
  EXPECT_EQ(UnexploredResults(*qv, 11), (std::vector<std::string>{"*  13 (1)"}));
}

TEST_F(LearningTest, TheSharedRealCapturesTeachExactlyTheWarpsTheyShow) {
  qv->cfg.UniverseSize = 20000;
  qv->db.BustedFlags.assign(20001, 0);
  bool any = false;
  for (const char* file : {"mrdon-twist_integration-parsing_sector_move.script",
                           "mrdon-twist_integration-parsing_multiple_sectors_data@ff2ed7f.txt",
                           "mrdon-twist_integration-parsing_new_sector_data@ff2ed7f.txt",
                           "mrdon-twist_integration-parsing_info_test.script"}) {
    for (const std::string& chunk : gametext::Chunks(file)) {
      any = true;
      for (char c : chunk) TerminalFeed(*qv, std::string_view(&c, 1));
    }
    Game({""});
  }
  if (!any) GTEST_SKIP() << "the shared captures are not there";
  // The holo scan's display as the mombot source quotes it.
  std::ifstream holo(std::string(QV_GAMETEXT_DIR) +
                     "/TW2002-mombot_mombot5.0-source-modes-cashing-gpm.ts.holo-sector.txt");
  std::vector<std::string> lines;
  bool display = false;
  for (std::string line; std::getline(holo, line);) {
    if (display) lines.push_back(line);
    display = display || line.starts_with("## WITH LEADING");
  }
  Game(lines);
  const std::map<int, std::vector<int>> shown = {{705, {279, 903, 927}},
                                                 {279, {578, 705, 810, 844, 877}},
                                                 {2142, {8247, 18964}},
                                                 {18964, {2142, 10424}},
                                                 {8247, {2142, 13975, 16563, 16589}},
                                                 {13975, {8247}},
                                                 {190, {39, 79, 199, 274, 776, 815}},
                                                 {13893, {951, 1530, 1987, 3550, 8202, 9986}}};
  std::map<int, std::vector<int>> learned;
  for (int s = 1; s <= 20000; ++s)
    if (WarpListComplete(*qv, s)) learned[s] = WarpList(*qv, Record(s));
  EXPECT_EQ(learned, shown);
  EXPECT_EQ(CountKnownSectors(*qv).known, 8);
  EXPECT_EQ(qv->term.PromptTable[16], "  190");
  SaveLearned(*qv);
  // Five columns a sector in a universe of 20,000.
  EXPECT_NE(Read("G.SCT").find("\r\n13975  8247                               P1\r\n18964  2142 10424\r\n"),
            std::string::npos)
      << Read("G.SCT");
}

}  // namespace
