#include "database/library.h"

#include "database/log_scanner.h"
#include "menus/menus_fixture.h"
#include "terminal/terminal.h"

namespace {

namespace fs = std::filesystem;

using Library = MenusTest;

std::string Fixture(const std::string& name) {
  return MenusTest::Read(QV_TEST_DATA_DIR "/database/fixtures/" + name);
}

// The text of a text-log entry "x y fg bg text".
std::string TextOf(const std::string& entry) {
  size_t at = 0;
  for (int i = 0; i < 4; ++i) at = entry.find(' ', at) + 1;
  return entry.substr(at);
}

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// The viewer's paging, from the first page of a list: where it stands after
// the keys, how often it beeped, and the text it drew last.
TEST_F(Library, ViewerPagingRules) {
  struct Case {
    const char* name;
    int lines;  // the list holds "line 1".."line N"
    int count;  // the last line that may be scrolled to
    const char* keys;
    int first, last, beeps;
    const char* lastDrawn;  // "" when nothing may be drawn
  } cases[] = {
      {"a short list is shown whole and cannot move", 10, 10, "<Down><PgDn><Up><PgUp>", 1, 22, 4, ""},
      {"page down starts at the old last line", 850, 850, "<PgDn>", 22, 43, 0, "line 43"},
      {"down after a page down shows the next line", 850, 850, "<PgDn><Down>", 23, 44, 0, "line 44"},
      {"up after a page down shows the line before", 850, 850, "<PgDn><Up>", 21, 42, 0, "line 21"},
      {"page up goes back to the top", 850, 850, "<PgDn><PgDn><PgUp><PgUp>", 1, 22, 0, "line 22"},
      // Shift held with them changes nothing here: only the terminal has a
      // scroll-back of its own.
      {"shifted page keys page as the plain ones", 850, 850, "<Shift-PgDn><Shift-PgDn><Shift-PgUp>", 22, 43,
       0, "line 43"},
      {"up at the first line beeps", 850, 850, "<Up>", 1, 22, 1, ""},
      {"page down stops at the last line", 850, 850,
       "<PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn>"
       "<PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn>"
       "<PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn>"
       "<PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn>"
       "<PgDn><Down>",
       829, 850, 2, "line 850"},
      // A section shows its closing dashes but never scrolls past them.
      {"a section of one window is at its end", 22, 21, "<Down><PgDn>", 1, 22, 2, ""},
      {"a section one line longer scrolls once", 24, 23, "<Down><Down>", 2, 23, 1, "line 23"},
      {"other extended keys are ignored", 850, 850, "<Home><End><F1>", 1, 22, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qv().screen.textLines = Numbered(c.lines);
    sound->events.clear();
    texts.clear();
    Keys(std::string(c.keys) + "q");
    int first = 1, last = std::min(22, c.lines), count = c.count;
    ViewTextLines(qv(), first, last, count, true);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(Beeps(), c.beeps);
    if (*c.lastDrawn)
      EXPECT_EQ(texts.empty() ? "" : TextOf(texts.back()), c.lastDrawn);
    else
      EXPECT_TRUE(texts.empty()) << texts.back();
    EXPECT_TRUE(TestKeys(platform()).Empty());
  }
  // With the sound off the ends are silent.
  qv().screen.textLines = Numbered(10);
  sound->events.clear();
  Keys("<Down>q");
  int first = 1, last = 10, count = 10;
  ViewTextLines(qv(), first, last, count, false);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(Library, FilesAreReadUpToTheirCapWithTabsSpreadAndLongLinesCut) {
  std::string big;
  for (const std::string& line : Numbered(1000)) big += line + "\r\n";
  Write("BIG.TXT", big);
  EXPECT_EQ(LoadLibraryFile(qv(), "big.txt"), 850);
  EXPECT_EQ(qv().screen.textLines.back(), "line 850");

  // Written elsewhere: a tab, a line longer than the window, control bytes,
  // LF line ends, and a last line without its line end.
  Write("ODD.TXT", "a\tb\r\n" + std::string(100, 'x') + "\n\x01\xff\nlast");
  ASSERT_EQ(LoadLibraryFile(qv(), "ODD.TXT"), 4);
  const auto& lines = qv().screen.textLines;
  EXPECT_EQ(lines[0], "a       b");
  EXPECT_EQ(lines[1], std::string(76, 'x'));
  EXPECT_EQ(lines[2], "\x01\xff");
  EXPECT_EQ(lines[3], "last");

  Write("EMPTY.TXT", "");
  EXPECT_EQ(LoadLibraryFile(qv(), "EMPTY.TXT"), 0);
  EXPECT_EQ(LoadLibraryFile(qv(), "NONE.TXT"), -1);
}

// The sections of a statistics file the log scanner wrote, each from its
// header down to the dashes that close it (or the end of the file).
TEST_F(Library, SectionsOfAStatisticsFileTheScannerWrote) {
  Write("ALPHA.LOG", Fixture("SCAN.LOG"));
  Write("ALPHA.DAT", Fixture("SCAN.DAT"));
  qv().db.BustedFlags.assign(1001, 0);
  ScanCaptureLog(qv(), "ALPHA");
  const std::string dashes(76, '-');
  struct Case {
    const char* key;
    int maximum;
    const char* header;
    size_t lines;
    std::string lastLine;
  } cases[] = {
      {"e Ports:", 50, "** You Have Been Busted At These Ports:", 6, ""},
      {"ventory:", 25, "** Ship Inventory:", 6, dashes},
      {"Planets:", 200, "** You Have These Planets:", 13, dashes},
      {"ocation:", 50, "** Fleet Location:", 6, dashes},
      {"ighters:", 300, "** You Have These Deployed Fighters:", 8, dashes},
      // Both mine sections: no dashes stand between them.
      {"d Mines:", 300, "** You Have These Deployed Armid Mines:", 11, dashes},
      {"ighters:", 4, "** You Have These Deployed Fighters:", 4, " 300           1       Personal Offensive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(LoadStatisticsSection(qv(), c.key, c.maximum), SectionResult::Found);
    const auto& lines = qv().screen.textLines;
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines.front(), c.header);
    EXPECT_EQ(lines.back(), c.lastLine);
  }
  EXPECT_EQ(qv().screen.textLines[2], "  77         500       Personal Defensive");

  Write("ALPHA.DAT", "** Fleet Location:\r\n\r\n   1   77  Speedy\r\n");
  EXPECT_EQ(LoadStatisticsSection(qv(), "e Ports:", 50), SectionResult::NotFound);
  fs::remove("ALPHA.DAT");
  EXPECT_EQ(LoadStatisticsSection(qv(), "e Ports:", 50), SectionResult::NoFile);
}

TEST_F(Library, MissingDataIsReportedAndTheMenuStays) {
  Keys("F<Esc>");
  ShipsLibrary(qv());
  EXPECT_TRUE(DrewPart("DATA NOT FOUND!  Use F4 and run SCAN A LOG FILE first."));
  texts.clear();
  Write("ALPHA.DAT", "** Fleet Location:\r\n\r\n   1   77  Speedy\r\n");
  Keys("fG<Esc>");
  ShipsLibrary(qv());
  EXPECT_TRUE(DrewPart("Data Not Found In .DAT File!"));
  EXPECT_TRUE(DrewPart("Use F4 first, to create this data!"));
  EXPECT_TRUE(TestKeys(platform()).Empty());
}

TEST_F(Library, ScrollbackStartsWithTheNewestLinesAndWalksBackToTheOldest) {
  for (int i = 1; i <= 130; ++i) HistoryAdd(qv(), "history " + std::to_string(i - 30));
  std::string ups;
  for (int i = 0; i < 79; ++i) ups += "<Up>";
  Keys("B" + ups + "q<Esc>");
  ShipsLibrary(qv());
  EXPECT_TRUE(Drew("17 16 8 7 history 79"));
  EXPECT_TRUE(Drew("17 184 8 7 history 100"));
  EXPECT_TRUE(Drew("17 16 8 7 history 1"));
  EXPECT_EQ(Beeps(), 1);  // the 79th Up is at the oldest line
}

// A catalogue in the game's folder is used in place of the one we ship; a
// report file of the game is found whatever the case of its name.
TEST_F(Library, CataloguesAndReportsAreShownFromTheirFiles) {
  Write("qvship.lib", "Our own fleet notes\r\n");
  Write("alpha.one", "  12 =>   13\r\n");
  Keys("D<shot ship.png>qH<shot one.png>q<Esc>");
  ShipsLibrary(qv());
  EXPECT_TRUE(Drew("17 16 8 7 Our own fleet notes"));
  EXPECT_TRUE(Drew("17 16 8 7   12 =>   13"));
}

// Entry L asks for any file by name; the name may carry a path.
TEST_F(Library, OtherFilesAreChosenByName) {
  fs::create_directory("notes");
  Write("notes/plan.txt", "Buy holds first\r\n");
  Keys("Lnotes/plan.txt<Enter>q<Esc>");
  ShipsLibrary(qv());
  EXPECT_TRUE(Drew("25 337 14 9 Enter name of file to view:"));
  EXPECT_TRUE(Drew("17 16 8 7 Buy holds first"));
  texts.clear();
  Keys("L*.txt<Enter><Esc>");
  ShipsLibrary(qv());
  EXPECT_TRUE(DrewPart("Use F4 first, to create this data!")) << "a wildcard names no file";
}

TEST_F(Library, LeavingPutsTheScreenBackExactly) {
  const std::vector<uint8_t> before = Page(0);
  const int row = platform().display.CursorRow(), col = platform().display.CursorCol();
  Keys("A x E x K<Enter>");
  ShipsLibrary(qv());
  // The lamps turn while the library waits; everything else is as it was.
  std::vector<uint8_t> after = Page(0);
  for (int y = 204; y <= 231; ++y)
    for (int x = 120; x <= 232; ++x) after[y * 640 + x] = before[y * 640 + x];
  EXPECT_TRUE(before == after);
  EXPECT_EQ(platform().display.CursorRow(), row);
  EXPECT_EQ(platform().display.CursorCol(), col);
  EXPECT_TRUE(qv().screen.textLines.empty());
}

TEST_F(Library, ScreensMatchTheirPictures) {
  Keys("<shot menu.png>A<shot icons.png>xE<shot ports.png>xL<shot other.png><Enter><Esc>");
  ShipsLibrary(qv());
  EXPECT_TRUE(PngMatchesGolden("menu.png", "database/golden/library-menu.png"));
  EXPECT_TRUE(PngMatchesGolden("icons.png", "database/golden/library-icons.png"));
  EXPECT_TRUE(PngMatchesGolden("ports.png", "database/golden/library-port-classes.png"));
  EXPECT_TRUE(PngMatchesGolden("other.png", "database/golden/library-other-files.png"));
}

// Every text of the menu and of entry L keeps to its place: no entry runs
// into the next column's letter, and the hint of entry L ends inside the
// window instead of on its frame.
TEST_F(Library, EveryTextFitsItsPlace) {
  std::vector<uint8_t> hint;
  TestKeys(platform()).shot = [&](const std::string&) { hint = Page(0); };
  Keys("L<shot x><Enter><Esc>");
  ShipsLibrary(qv());
  ASSERT_FALSE(hint.empty());
  for (int y = 185; y <= 192; ++y)
    for (int x = 630; x < 640; ++x) EXPECT_NE(hint[y * 640 + x], 4) << x << "," << y;
  // The menu's entries in 8-pixel steps end before the letters to their right.
  for (const char* entry : {"198 135 0 7 Other Files in Directory", "398 135 4 7 R>", "178 83 4 7 H>"})
    EXPECT_TRUE(Drew(entry)) << entry;
}

}  // namespace
