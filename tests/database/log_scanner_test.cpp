#include "database/log_scanner.h"

#include <sys/stat.h>

#include "analysis/path_finder.h"
#include "core/text.h"
#include "database/universe.h"
#include "db_fixture.h"
#include "support/ordinary_user.h"

namespace {

using ScannerTest = DbTest;

// Read gives an empty string for a file it cannot open, so a missing fixture shows up as a text
// mismatch, not as an open error.
std::string Fixture(const std::string& name) {
  return DbTest::Read(QV_TEST_DATA_DIR "/database/fixtures/" + name);
}

TEST_F(ScannerTest, StatisticsAndAssetListingOfAWholeLog) {
  Write("SCAN.LOG", Fixture("SCAN.LOG"));
  Write("SCAN.DAT", Fixture("SCAN.DAT"));  // the previous statistics file
  ScanCaptureLog(*qv, "SCAN");
  // With this variable set, the goldens in the test data directory are overwritten by this run's
  // output before the comparison, so the two file checks then compare the output with itself. Read
  // the changed goldens before keeping them.
  if (getenv("QV_WRITE_GOLDEN")) {
    std::ofstream(QV_TEST_DATA_DIR "/database/fixtures/SCAN.DAT.golden", std::ios::binary)
        << Read("SCAN.DAT");
    std::ofstream(QV_TEST_DATA_DIR "/database/fixtures/SCAN.AST.golden", std::ios::binary)
        << Read("SCAN.AST");
  }
  EXPECT_EQ(Read("SCAN.DAT"), Fixture("SCAN.DAT.golden"));
  EXPECT_EQ(Read("SCAN.AST"), Fixture("SCAN.AST.golden"));
  for (int s : {12, 45, 600, 789}) EXPECT_EQ(qv->db.BustedFlags[s], 1) << s;
  // The loop proves that the four sectors are flagged; the count proves that no other sector is.
  EXPECT_EQ(std::count(qv->db.BustedFlags.begin(), qv->db.BustedFlags.end(), 1), 4);
}

// The whole layout for a log that holds nothing the scanner knows.
TEST_F(ScannerTest, EmptyLogWritesEveryEmptySection) {
  // The second line opens like a bust message, but no "Sector  :" line comes before it. It must
  // set no flag and add no busted section to the expected text.
  Write("E.LOG", Crlf({"nothing here", "The port Guards have no sector to bust"}));
  ScanCaptureLog(*qv, "E");
  std::string dashes(78, '-');
  EXPECT_EQ(Read("E.DAT"), Crlf({"        ",
                                 " ",
                                 dashes,
                                 " ",
                                 "     Planets in the game: Not Found",
                                 "    Fighters in the game: Not Found",
                                 "       Mines in the game: Not Found",
                                 "  Credits on hand to rob: Not Found",
                                 " ",
                                 dashes,
                                 "** You Found These Planets And Ports:",
                                 " ",
                                 "   None Found",
                                 " ",
                                 dashes,
                                 "** You Have These Planets:",
                                 " ",
                                 "   No Personal Planets Found",
                                 "",
                                 "   No Corporate Planets Found",
                                 "",
                                 dashes,
                                 "** Fleet Location:",
                                 "",
                                 "   No Ships Found",
                                 "",
                                 dashes,
                                 "** Ship Inventory:",
                                 "",
                                 "   Ship Inventory Not Found",
                                 "",
                                 dashes,
                                 "** You Have These Deployed Fighters:",
                                 "",
                                 "   No Fighters Found",
                                 "",
                                 dashes,
                                 "** You Have These Deployed Armid Mines:",
                                 "",
                                 "   No Mines Found",
                                 "",
                                 "** You Have These Deployed Limpet Mines:",
                                 "",
                                 "   No Mines Found",
                                 "",
                                 dashes,
                                 "",
                                 ""}));
  EXPECT_EQ(std::count(qv->db.BustedFlags.begin(), qv->db.BustedFlags.end(), 1), 0);
  // The asset listing then holds only its head and tail.
  std::string down(46, '='), up(46, '=');
  // The columns count from 1, hence c - 1. Each of the seven marks falls under one heading of the
  // 46-character head: column 2 under "Sec", 8 under "Port", 43 under "LMine".
  for (int c : {2, 8, 13, 20, 30, 37, 43}) down[c - 1] = 25, up[c - 1] = 24;
  std::string head = "Sec  Port #Plnts  Ship    Fghtrs  AMine  LMine";
  EXPECT_EQ(Read("E.AST"), Crlf({head, down, up, head}));
}

TEST_F(ScannerTest, ScanEndingsAndFoundEntryRules) {
  std::string fighterLine = "    77           5" + std::string(10, ' ') + "rson";  // "rson" at 28-31
  // The fighter line is followed by "No fighters deployed", and the section must then report none
  // found. Sector 40 comes twice, with warps only the first time. Sector 41 gets both a planet and
  // a port, the port from an unfinished last line that must still be scanned.
  Write("F.LOG",
        Crlf({std::string(9, ' ') + "  Fighters  ", fighterLine, "No fighters deployed",
              // A planet seen first with warps keeps them when seen again without.
              "Sector  : 40", "Planets : (H) Keep", "Warps to Sector(s) :  41", "", "Sector  : 40 in space",
              "Planets : (H) Keep", "", "Sector  : 41", "Planets : (U) Open"}) +
            "Ports   : Odd, Class 0 (Special)");  // the last line has no CR LF
  ScanCaptureLog(*qv, "F");
  std::string dat = Read("F.DAT");
  // sector, " :", the 29-character name, ":", then the warps, in 71 columns.
  auto entry = [](std::string sector, std::string name, std::string warps) {
    // The fixed parts take 4 + 2 + 29 + 1 = 36 columns, so the warps start in column 37 and blanks
    // fill the rest up to 71. The CR LF on both sides makes the search match a whole line only.
    name.resize(29, ' ');
    std::string e = sector + " :" + name + ":" + warps;
    e.resize(71, ' ');
    return "\r\n" + e + "\r\n";
  };
  EXPECT_NE(dat.find("\r\n   No Fighters Found\r\n"), std::string::npos);
  EXPECT_NE(dat.find(entry("  40", " (H) Keep", " 41")), std::string::npos);
  // Planets put two blanks before "No warps found", ports one.
  EXPECT_NE(dat.find(entry("  41", " (U) Open", "  No warps found")), std::string::npos);
  EXPECT_NE(dat.find(entry("  41", " Odd, Class 0 (Special)", " No warps found")), std::string::npos);
}

// The lines of the section that follows `header` in a statistics file, up to
// the next dashes line.
std::vector<std::string> Section(const std::string& dat, const std::string& header) {
  std::vector<std::string> lines;
  // A missing header gives an empty list, so callers check the size before they index. Text after
  // the last CR LF is not returned.
  size_t at = dat.find(header + "\r\n");
  if (at == std::string::npos) return lines;
  at += header.size() + 2;
  for (size_t cr; (cr = dat.find("\r\n", at)) != std::string::npos; at = cr + 2) {
    std::string line = dat.substr(at, cr - at);
    if (line == std::string(78, '-')) break;
    lines.push_back(line);
  }
  return lines;
}

// A line with `text` placed at 1-based column `column`.
std::string At(std::string base, int column, const std::string& text) {
  // A base longer than column - 1 is cut, a shorter one is filled with blanks: At("", 20, "Total")
  // puts 19 blanks before the T.
  base.resize(column - 1, ' ');
  return base + text;
}

TEST_F(ScannerTest, ListsKeepToTheirSizeAndBlankLinesEndNothing) {
  std::vector<std::string> log;
  // Two deployed-fighter scans of 299 lines each: the list holds 300 lines.
  for (int scan = 0; scan < 2; ++scan) {
    log.push_back(std::string(9, ' ') + "  Fighters  Deployed");
    for (int k = 1; k <= 299; ++k) log.push_back(At("  " + Pad(k) + "        1500", 28, "rsonal Defensive"));
    log.push_back(At("", 20, "Total     30000"));
  }
  // A planet scan with a line of one blank between its planets.
  log.push_back(At("", 37, "Planet Scan"));
  log.push_back("  12  Alpha");
  log.push_back(" ");
  log.push_back("  13  Beta");
  log.push_back(At("", 52, "Total"));
  Write("G.LOG", Crlf(log));
  ScanCaptureLog(*qv, "G");
  std::string dat = Read("G.DAT");
  std::vector<std::string> fighters = Section(dat, "** You Have These Deployed Fighters:");
  // Of the 598 fighter lines logged, 300 are kept. One scan alone has only 299, so the second must
  // add to the first scan's list and stop at the limit.
  EXPECT_EQ(fighters.size(), 1u + 300);  // the empty line after the header, then the full list
  std::vector<std::string> planets = Section(dat, "** You Have These Planets:");
  ASSERT_GE(planets.size(), 5u);  // a blank line, the scan's heading, the planets, its total
  // The planets stand next to each other, so the blank line between them was dropped without
  // ending the scan. Each line also loses its first column: "  12  Alpha" becomes " 12  Alpha".
  EXPECT_EQ(planets[2], " 12  Alpha");
  EXPECT_EQ(planets[3], " 13  Beta");
}

// A game of 20,000 sectors: the found entries and the busted list stand in
// five columns, the deployments keep their five-digit sectors, and what the
// scan wrote reads back: the load, the asset listing and the path finder's
// fighter sectors.
TEST_F(ScannerTest, FiveDigitSectorsOfAGameOfTwentyThousand) {
  qv->cfg.UniverseSize = 20000;
  qv->db.BustedFlags.assign(20001, 0);
  Write("G.LOG",
        Crlf({"Sector  : 12345 in uncharted space.", "Ports   : Rylos, Class 0 (Special)",
              "Warps to Sector(s) :  9999 - 12346", "", "The port Guards arrest you!",
              "Sector  : 17000 in uncharted space.", "Ports   : Stargate Alpha I, Class 9 (StarDock)",
              "Warps to Sector(s) :  12345", "", std::string(9, ' ') + "  Fighters  Deployed",
              At(" 12345         100", 26, "Personal  Defensive"),
              At("   999          40", 26, "  Corp    Toll"), At("           140", 20, "Total")}));
  ScanCaptureLog(*qv, "G");
  const std::string dat = Read("G.DAT");
  auto entry = [](std::string sector, std::string name, std::string warps) {
    name.resize(29, ' ');
    std::string e = sector + " :" + name + ":" + warps;
    e.resize(72, ' ');
    return "\r\n" + e + "\r\n";
  };
  EXPECT_NE(dat.find(entry("12345", " Rylos, Class 0 (Special)", " 9999 - 12346")), std::string::npos) << dat;
  EXPECT_NE(dat.find(entry("17000", " Stardock, Class 9           ", " 12345")), std::string::npos) << dat;
  std::vector<std::string> fighters = Section(dat, "** You Have These Deployed Fighters:");
  ASSERT_GE(fighters.size(), 3u);
  EXPECT_EQ(Left(fighters[1], 5), "12345");
  EXPECT_EQ(Left(fighters[2], 5), "  999");
  EXPECT_NE(dat.find("** You Have Been Busted At These Ports:\r\n\r\n      12345\r\n"), std::string::npos);
  // The asset listing: the sector in five columns, the others one further on.
  const std::string ast = Read("G.AST");
  EXPECT_NE(ast.find("\r\n  999 :   :    :          :    40 :     :     :\r\n"), std::string::npos) << ast;
  EXPECT_NE(ast.find("\r\n12345 : 0 :    :          :   100 :     :     :\r\n"), std::string::npos) << ast;
  EXPECT_NE(ast.find("\r\n17000 : 9 :"), std::string::npos) << ast;
  // Read back.
  Write("G.SCT", Crlf({SectorLine(12345, {12346}, 5)}));
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(qv->term.PromptTable[16], "17000");
  EXPECT_EQ(qv->db.ClassZeroSectors[1], 12345);
  EXPECT_EQ(qv->db.BustedFlags[12345], 1);
  EXPECT_EQ(ReadDeployedFighters(*qv, "G"), (std::vector<int>{12345, 999}));
}

TEST_F(ScannerTest, BustsOfOlderAndOfTodaysServers) {
  // A bust counts for the sector named last before it: 12 for the older message, 34 for the newer
  // one. Sector 56 stays clear because "not busted" is no bust.
  Write("G.LOG", Crlf({"The port Guards arrest you!",  // no sector known yet: nothing
                       "Sector  : 12 in space", "", "The port Guards arrest you!", "Sector  : 34 in space",
                       "", "Suddenly you're Busted! The port's guards seize your cargo.",
                       "Sector  : 56 in space", "", "Suddenly you're not busted"}));
  ScanCaptureLog(*qv, "G");
  EXPECT_EQ(qv->db.BustedFlags[12], 1);
  EXPECT_EQ(qv->db.BustedFlags[34], 1);
  EXPECT_EQ(std::count(qv->db.BustedFlags.begin(), qv->db.BustedFlags.end(), 1), 2);
  // Busted sectors are listed in 10 columns each, right-aligned.
  EXPECT_NE(Read("G.DAT").find("\r\n        12        34\r\n"), std::string::npos);
}

TEST_F(ScannerTest, SectorsBeyondTheUniverseAreCarriedOver) {
  std::string entry = "1500 : Far, Class 0 (Special)          :  No warps found";
  // The flags cover sectors 0 to 1000, so 1500 and 2000 have no slot there. 1500 comes from the
  // old statistics and 2000 from the log, and both must reach the new file.
  Write("G.DAT", Crlf({"** You Found These Planets And Ports:", " ", entry, "", std::string(78, '-'),
                       "** You Have Been Busted At These Ports:", "", "        12      1500"}));
  Write("G.LOG", Crlf({"Sector  : 2000 in the far reaches", "", "The port Guards arrest you!"}));
  ScanCaptureLog(*qv, "G");
  std::string dat = Read("G.DAT");
  EXPECT_NE(dat.find("\r\n" + PadRight(entry, 71) + "\r\n"), std::string::npos) << dat;
  // The old file's sectors and the log's new one end up in a single ascending list.
  EXPECT_NE(dat.find("\r\n        12      1500      2000\r\n"), std::string::npos) << dat;
}

// A log full of planets fills the found list; the StarDock and the Class 0
// port the previous file holds (where the learning put them) are kept all
// the same, through a second scan of the same log and a learned entry added
// to the full list.
TEST_F(ScannerTest, AFullListKeepsWhatTheLogDidNotShowAgain) {
  const std::string stardock = PadRight("  30 : Stardock, Class 9           : 29 - 31", 71);
  const std::string sol = PadRight("   1 : Sol, Class 0 (Special)      : 2 - 3", 71);
  Write("G.DAT", Crlf({"        ", " ", std::string(78, '-'), "** You Found These Planets And Ports:", " ",
                       sol, stardock, "", std::string(78, '-'), "** You Have Been Busted At These Ports:", "",
                       "        12", "", ""}));
  std::vector<std::string> log;
  for (int s = 101; s <= 160; ++s)
    for (const std::string& line : {"Sector  : " + std::to_string(s) + " in uncharted space.",
                                    "Planets : (M) Home " + std::to_string(s),
                                    "Warps to Sector(s) :  " + std::to_string(s + 1), std::string()})
      log.push_back(line);
  Write("G.LOG", Crlf(log));
  auto entries = [&] {
    std::vector<std::string> found = Section(Read("G.DAT"), "** You Found These Planets And Ports:");
    return std::vector<std::string>(found.begin() + 1, found.end());  // after the blank line
  };
  for (int scan = 1; scan <= 2; ++scan) {
    SCOPED_TRACE(scan);
    ASSERT_TRUE(ScanCaptureLog(*qv, "G"));
    std::vector<std::string> found = entries();
    ASSERT_EQ(found.size(), 52u);  // the log's 50, no empty line after a full list
    EXPECT_EQ(found[0], sol);
    EXPECT_EQ(found[1], stardock);
    EXPECT_EQ(found[51].substr(0, 23), " 150 : (M) Home 150    ");
  }
  EXPECT_EQ(qv->db.BustedFlags[12], 1);
  ReadStartupStatistics(*qv, "G");
  EXPECT_EQ(qv->term.PromptTable[16], "  30");

  const std::string learned = PadRight("  70 : Alpha Centauri, Class 0 (Sp : 71", 71);
  ASSERT_TRUE(StoreFoundEntries(*qv, "G", {learned}));
  std::vector<std::string> found = entries();
  ASSERT_EQ(found.size(), 53u);
  EXPECT_EQ(found[2], learned);
  EXPECT_EQ(found[1], stardock);
}

TEST_F(ScannerTest, AFileThatCannotBeReadIsNotAnEmptyOne) {
  std::string stats = Crlf({"        old stats", "** You Found These Planets And Ports:", " ",
                            "   1 : Sol, Class 0 (Special)          :  No warps found"});
  Write("G.DAT", stats);
  Write("G.LOG", Crlf({"Sector  : 5 in space", "The port Guards arrest you!"}));
  // Root can read a file whatever its mode, so the scan runs inside the AsOrdinaryUser scope.
  chmod("G.DAT", 0);
  {
    AsOrdinaryUser player(dir_);
    ScanCaptureLog(*qv, "G");
  }
  // The mode is restored before Read, which would otherwise return an empty string for an
  // unreadable file.
  chmod("G.DAT", 0644);
  EXPECT_EQ(Read("G.DAT"), stats);
  EXPECT_FALSE(Exists("G.AST"));
  // An unreadable log writes nothing either.
  chmod("G.LOG", 0);
  {
    // G.DAT is readable again, so only the log fails this time. Taken for an empty log, it would
    // have produced a new statistics file.
    AsOrdinaryUser player(dir_);
    ScanCaptureLog(*qv, "G");
  }
  EXPECT_EQ(Read("G.DAT"), stats);
}

// A screen dump of the real game (lines padded with blanks, LF line ends).
TEST_F(ScannerTest, RealShipInfoScreen) {
  // Read returns an empty string when the dump is not there, and the test is then skipped instead
  // of failing.
  std::string dump = Read(QV_GAMETEXT_DIR "/Nebuspace-tw2002-aiclient_tests-fixtures_ship_info_screen.txt");
  if (dump.empty()) GTEST_SKIP() << "no game text";
  std::string log;
  for (char c : dump) log += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Write("G.LOG", log);
  ScanCaptureLog(*qv, "G");
  std::string dat = Read("G.DAT");
  size_t inventory = dat.find("** Ship Inventory:\r\n\r\nTrader Name    : Private Surveyor");
  // This has to stop the test: a search starting from npos finds nothing, so the last check, that
  // no command prompt follows, would pass without testing anything.
  ASSERT_NE(inventory, std::string::npos) << dat;
  size_t credits = dat.find("Credits        : 100,000", inventory);
  ASSERT_NE(credits, std::string::npos);
  // The inventory ends at the padded blank line after the credits.
  EXPECT_EQ(dat.find("Command [TL", inventory), std::string::npos);
}

}  // namespace
