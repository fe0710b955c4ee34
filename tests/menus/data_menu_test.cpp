#include "menus/data_menu.h"

#include <chrono>
#include <filesystem>

#include "core/settings.h"
#include "database/db_fixture.h"
#include "learning/learning.h"
#include "menus/configuration.h"
#include "support/image_compare.h"
#include "terminal/capture.h"
#include "terminal/terminal.h"

namespace {

class DataMenuTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    platform_->display.textLog = [this](int x, int y, int, int, std::string_view text) {
      drawn.push_back({x, y, std::string(text)});
    };
    qv->core.GameName = "G";
    qv->cfg.sound = 0;
    qv->screen.TerminalBottomRow = 24;
  }
  void TearDown() override {
    platform_->display.textLog = nullptr;
    DbTest::TearDown();
  }
  void Keys(const std::string& script) { ASSERT_TRUE(TestKeys(*platform_).PushScript(script)); }
  static void KnownGame(const std::string& name, const std::string& extra = "") {
    Write(name + ".cfg", " 0  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n" + extra);
  }
  int Shown(const std::string& text) const {
    int n = 0;
    for (const auto& d : drawn) n += d.text == text;
    return n;
  }
  struct Text {
    int x, y;
    std::string text;
  };
  std::vector<Text> drawn;
};

TEST_F(DataMenuTest, TheMenuAndItsKeys) {
  QueueKeyboard& keys = TestKeys(*platform_);
  keys.shot = [this](const std::string& path) { WritePng(platform_->display, 0, path); };
  qv->screen.TerminalBottomRow = 40;  // no panel fields to repaint
  const Image before = platform_->display.GetImage(0, 128, 639, 329);
  // A blank, a key of no item and a lower-case letter: only the prompt again.
  Keys("<shot menu.png> x<Esc>");
  DataMenu(*qv);
  EXPECT_TRUE(PngMatchesGolden("menu.png", "menus/golden/data-menu.png"));
  EXPECT_EQ(Shown("Choose An Option..."), 3);
  EXPECT_EQ(platform_->display.GetImage(0, 128, 639, 329), before);
  EXPECT_EQ(qv->screen.TerminalBottomRow, 40);
}

TEST_F(DataMenuTest, AnalysesWithoutASectorFileSaySo) {
  KnownGame("G");
  Keys("NPRUEHWnbdv<Enter><Enter>");
  DataMenu(*qv);
  EXPECT_EQ(Shown("Sector and/or Port info not found. Unable to run feature!"), 9);
  // D needs no sector table: the busted list is deleted; nor does the list
  // of avoided sectors.
  EXPECT_EQ(Shown("G.DAT - Was not found. Only those in memory erased."), 1);
  EXPECT_EQ(Shown("Avoided sectors (0):  A)dd  R)emove  L)ist  C)lear   <ENTER> to return"), 1);
}

// A sector file of the other width is there but does not load: an analysis
// says that it was refused, once, and never that no file was found.
TEST_F(DataMenuTest, AnAnalysisOverARefusedSectorFileSaysItWasRefused) {
  Write("G.cfg", " 0  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  20000 \r\n\r\n");
  Write("G.SCT", Crlf({SectorLine(1, {2}), SectorLine(2, {1})}));
  int flag = 0;
  RunDataItem(*qv, 10, flag);
  EXPECT_EQ(Shown("G.SCT holds 4-digit sectors; set the universe size to the game's"), 1);
  EXPECT_EQ(Shown("G.SCT refused - unable to run feature!"), 1);
  EXPECT_EQ(Shown("Sector and/or Port info not found. Unable to run feature!"), 0);
}

TEST_F(DataMenuTest, AnAnalysisLoadsTheDatabaseFirst) {
  KnownGame("G");
  Write("G.SCT", Crlf({SectorLine(1, {2}), SectorLine(2, {1, 3}), SectorLine(3, {2})}));
  Keys("H 1<Enter>3<Enter><Enter>");
  DataMenu(*qv);
  EXPECT_EQ(qv->db.DatabaseLoaded, 1);
  bool route = false;
  for (const auto& d : drawn) route = route || d.text == "1> 2> 3";
  EXPECT_TRUE(route);
}

TEST_F(DataMenuTest, LogScansWithoutALog) {
  Keys("S<Enter>F<Enter>");
  DataMenu(*qv);
  // Without any log the game's own is offered.
  EXPECT_EQ(Shown("Log file to scan (Enter for G.LOG): "), 1);
  EXPECT_EQ(Shown("Unable to find  G.LOG  in the current directory"), 1);
  EXPECT_EQ(Shown("G.LOG - cannot be found to scan."), 1);
}

TEST_F(DataMenuTest, MergingTwiceShowsTheFileListOnce) {
  KnownGame("G");
  Write("OTHER.SCT", Crlf({SectorLine(5, {6}), SectorLine(6, {5})}));
  qv->screen.spaceGraphics = false;
  Keys("MOTHER.SCT<Enter>mnothing.sct<Enter><Enter>");
  DataMenu(*qv);
  int listed = 0;
  for (const auto& d : drawn) listed += d.text == "OTHER.SCT" && d.y < 200;
  EXPECT_EQ(listed, 1);  // the file list
  EXPECT_EQ(Shown("nothing.sct - does not exist in current directory."), 1);
  EXPECT_EQ(qv->db.DatabaseLoaded, 1);
  EXPECT_EQ(qv->db.SectorTable[5].substr(0, 4), "   6");
  // Leaving: the upper screen is blanked; without space graphics no stars.
  EXPECT_EQ(platform_->display.GetPixel(320, 60), 0);
}

TEST_F(DataMenuTest, WhatWasLearnedGoesToTheGameItWasLearnedIn) {
  KnownGame("BETA");
  qv->core.GameName = "ALPHA";
  qv->term.completedLine = [](Qelvar& q) { LearnLine(q); };
  qv->db.beforeLoad = [](Qelvar& q) { SaveLearned(q); };
  for (char c : std::string("\r\nSector  : 5 in uncharted space.\r\nWarps to Sector(s) :  3 - 12\r\n"))
    TerminalFeed(*qv, std::string_view(&c, 1));
  Keys("Cbeta<Enter><Enter>");
  DataMenu(*qv);
  EXPECT_EQ(qv->core.GameName, "BETA");
  EXPECT_EQ(Read("ALPHA.SCT"), "   5    3   12\r\n");
  EXPECT_FALSE(std::filesystem::exists("BETA.SCT"));
}

TEST_F(DataMenuTest, ChangingToANewGameOpensTheConfigurationMenuAndForgetsTheOldSettings) {
  // The old game's ship: a planet scanner, a Trans-Warp drive and a password.
  Write("OLD.cfg",
        " 0  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\nYES           YES           secret\r\n"
        "tail0=old tail\r\nprinter1=file:old.prn\r\nline=telnet:old.example:23\r\n");
  qv->core.GameName = "OLD";
  qv->core.commandLineLine = "telnet:127.0.0.1:2002";
  ASSERT_TRUE(ReadConfigurationFile(*qv));
  EXPECT_EQ(qv->term.PromptTable[0], "old tail");
  EXPECT_EQ(qv->term.PromptTable[20], "secret");
  // The name is asked again while empty; the new game has no settings file.
  Keys("C<Enter>new<Enter><Enter><Enter>");
  DataMenu(*qv);
  EXPECT_EQ(qv->core.GameName, "NEW");
  EXPECT_EQ(Shown("Game Name :"), 1);  // the configuration menu
  EXPECT_EQ(qv->term.PromptTable[0], "p)? :");
  EXPECT_EQ(qv->platform.host.printer[0], "");
  std::string settings = Read("NEW.cfg");
  EXPECT_EQ(settings.find("line="), std::string::npos);
  EXPECT_EQ(settings.find("tail0="), std::string::npos);
  // Another game's ship is not this one's: no password, no drive, no scanner.
  EXPECT_EQ(qv->term.PromptTable[20], "");
  EXPECT_EQ(settings.find("secret"), std::string::npos);
  EXPECT_EQ(settings.find("YES"), std::string::npos);
  // The old game remembers the line it was started with.
  EXPECT_NE(Read("OLD.cfg").find("line=telnet:127.0.0.1:2002"), std::string::npos);
}

TEST_F(DataMenuTest, ChangingToAKnownGameLoadsItsSettingsAndDatabase) {
  KnownGame("OTHER", "tail0=other\r\n");
  Write("OTHER.SCT", Crlf({SectorLine(1, {2}), SectorLine(2, {1})}));
  qv->db.BustedFlags[7] = 1;
  Keys("C../other<Enter><Enter>");
  DataMenu(*qv);
  EXPECT_EQ(qv->core.GameName, "OTHER");
  EXPECT_EQ(qv->term.PromptTable[0], "other");
  EXPECT_EQ(qv->db.DatabaseLoaded, 1);
  EXPECT_EQ(qv->db.KnownPercent, 0);  // 2 of 1000 sectors
  EXPECT_EQ(Shown("Game Name :"), 0);
  // The old game's busts were saved before the change.
  EXPECT_NE(Read("G.DAT").find("       7"), std::string::npos);
}

TEST_F(DataMenuTest, TheLogScanOffersTheCaptureWrittenLast) {
  // A capture may have any name: the log written last is offered, Enter
  // takes it; a typed name without an extension gets ".LOG".
  const std::string scan = Read(QV_TEST_DATA_DIR "/database/fixtures/SCAN.LOG");
  Write("G.LOG", Crlf({"an old log"}));
  Write("trylog.LOG", scan);
  Write("OTHER.LOG", Crlf({"Planet Scan nowhere"}));
  auto age = [](const char* name, int hours) {
    std::filesystem::last_write_time(
        name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(hours));
  };
  age("G.LOG", 3);
  age("OTHER.LOG", 2);
  age("trylog.LOG", 1);
  int flag = 0;
  Keys("<Enter>");
  RunDataItem(*qv, 3, flag);
  EXPECT_EQ(Shown("Log file to scan (Enter for trylog.LOG): "), 1);
  EXPECT_EQ(Shown("trylog.LOG scanned into G.DAT and G.AST"), 1);
  EXPECT_NE(Read("G.DAT").find("Credits on hand to rob:  1,250,000"), std::string::npos);

  Keys("g<Enter>");
  RunDataItem(*qv, 3, flag);
  EXPECT_EQ(Shown("G.LOG scanned into G.DAT and G.AST"), 1);
  EXPECT_NE(Read("G.DAT").find("Credits on hand to rob: Not Found"), std::string::npos);

  Keys("none<Enter>");
  RunDataItem(*qv, 3, flag);
  EXPECT_EQ(Shown("Unable to find  none.LOG  in the current directory"), 1);
}

// The program's text log (--text-log t5.log) is newer than any capture, and
// is no capture: the capture is offered. Once the program has opened a
// capture itself, that one is offered, remembered in the game's settings.
TEST_F(DataMenuTest, TheLogScanOffersOnlyCapturesOfTheGame) {
  auto age = [](const char* name, int hours) {
    std::filesystem::last_write_time(
        name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(hours));
  };
  Write("trip.LOG", Crlf({"Command [TL=00:00:00]:[1] (?=Help)? : 2", "Sector  : 2 in The Federation."}));
  age("trip.LOG", 2);
  Write("t5.log", Crlf({"0 0 7 0 Sector  : 2 in The Federation.", "120 272 141 -1    2%"}));
  int flag = 0;
  Keys("<Enter>");
  RunDataItem(*qv, 3, flag);
  EXPECT_EQ(Shown("Log file to scan (Enter for trip.LOG): "), 1);

  Keys("mine<Enter>");
  CaptureToggle(*qv);
  CaptureToggle(*qv);
  age("mine.LOG", 3);
  EXPECT_EQ(ConfigSetting(*qv, "capture"), "mine.LOG");
  Keys("<Enter>");
  RunDataItem(*qv, 3, flag);
  EXPECT_EQ(Shown("Log file to scan (Enter for mine.LOG): "), 1);
  // Kept in GAME.cfg for the next run.
  ASSERT_TRUE(WriteConfigurationFile(*qv));
  EXPECT_NE(Read("G.cfg").find("\r\ncapture=mine.LOG\r\n"), std::string::npos);
}

TEST_F(DataMenuTest, NearbyShipsShareOneSearchPerSector) {
  KnownGame("G");
  Write("G.SCT", Crlf({SectorLine(1, {2}), SectorLine(2, {1, 3}), SectorLine(3, {2, 4}), SectorLine(4, {3}),
                       SectorLine(9, {1})}));
  // Fleet lines: the ship's sector in characters 6-9.
  std::vector<std::string> fleet = {"  1     4  Merchant", "  2     1  Scout",   "  3     4  Cruiser",
                                    "  4     4  Frigate",  "  5 9999  Lost",     "  6     9  Stranded",
                                    "  7     9  Stranded", "  8     1  Flagship"};
  Keys("0<Enter>1<Enter>");
  NearbyShips(*qv, fleet);
  EXPECT_EQ(qv->db.DatabaseLoaded, 1);
  std::vector<std::string> distances;
  for (const auto& d : drawn)
    if (d.x == 518) distances.push_back(d.text);
  // The third ship is in the sector searched for the first: no new search,
  // and its distance is that sector's, not the line's before. A ship no
  // route reaches (no sector at all, or no warp into 9) shows "-", never the
  // 0 of a ship in the sector itself.
  EXPECT_EQ(distances, (std::vector<std::string>{" 3", " 0", " 3", " 3", " -", " -", " -", " 0"}));
  EXPECT_EQ(Shown("Please enter a sector number:"), 2);
}

// In a universe of 20,000 sectors a ship's sector is read whole, four
// digits or five, where the active ship scan prints it: from column 6, out
// to column 10 or 11.
TEST_F(DataMenuTest, NearbyShipsInFiveDigitSectors) {
  Write("G.cfg", " 0  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  20000 \r\n\r\n");
  qv->cfg.UniverseSize = 20000;
  Write("G.SCT", Crlf({SectorLine(3, {7006, 13576}, 5), SectorLine(7006, {3}, 5),
                       SectorLine(13576, {3, 13577}, 5), SectorLine(13577, {13576}, 5)}));
  const std::vector<std::string> fleet = {
      "   28 13576 Practice 28               2500       0    0 Merchant Cruiser", "   1 13577  Scout",
      "   2  7006  Frigate", "   3 13576  Cruiser"};
  Keys("3<Enter>");
  NearbyShips(*qv, fleet);
  std::vector<std::string> distances;
  for (const auto& d : drawn)
    if (d.x == 518) distances.push_back(d.text);
  EXPECT_EQ(distances, (std::vector<std::string>{" 1", " 2", " 1", " 1"}));
}

TEST_F(DataMenuTest, NearbyShipsThroughTheDispatcher) {
  KnownGame("G");
  Write("G.SCT", Crlf({SectorLine(1, {2}), SectorLine(2, {1})}));
  qv->screen.textLines = {"  1     2  Merchant", "  2     2  Scout", "  3     1  unused"};
  int count = 2;
  Keys("1<Enter>");
  RunDataItem(*qv, 15, count);
  std::vector<std::string> distances;
  for (const auto& d : drawn)
    if (d.x == 518) distances.push_back(d.text);
  EXPECT_EQ(distances, (std::vector<std::string>{" 1", " 1"}));
}

}  // namespace
