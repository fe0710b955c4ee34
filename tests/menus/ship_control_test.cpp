#include "menus/ship_control.h"

#include "core/text.h"
#include "database/log_scanner.h"
#include "menus/configuration.h"
#include "menus/menus_fixture.h"

namespace {

using ShipControl = MenusTest;

TEST_F(ShipControl, FleetListFromTheStatisticsFile) {
  // No statistics file at all.
  FleetList fleet = ReadFleetList(qv());
  EXPECT_EQ(fleet.count, 0);
  EXPECT_EQ(fleet.lines[0], "NO INFORMATION AVAILABLE!");
  EXPECT_EQ(fleet.lines[2], "You need to create a .DAT file. Go to F4, then run");

  // The one the log scanner wrote.
  Write("ALPHA.LOG", Read(QV_TEST_DATA_DIR "/database/fixtures/SCAN.LOG"));
  qv().db.BustedFlags.assign(1001, 0);
  ScanCaptureLog(qv(), "ALPHA");
  fleet = ReadFleetList(qv());
  ASSERT_EQ(fleet.count, 2);
  EXPECT_EQ(fleet.lines[0].substr(0, 9), "   1   77");
  EXPECT_EQ(fleet.lines[1].substr(0, 9), "   2   88");
  EXPECT_EQ(fleet.lines[2], "");

  // Twenty ships: the first fifteen. Lines around them that are no ship
  // (blank ones, headings, a ship number 0) are passed over.
  std::vector<std::string> dat = {"** Fleet Location:", "", "    ", " Ship Sect Name", "   0   5  none"};
  for (int i = 1; i <= 20; ++i)
    dat.push_back("  " + std::to_string(i) + "  " + std::to_string(100 + i) + "  ship");
  dat.push_back("");
  dat.push_back(std::string(78, '-'));
  Write("ALPHA.DAT", Crlf(dat));
  fleet = ReadFleetList(qv());
  EXPECT_EQ(fleet.count, 15);
  EXPECT_EQ(fleet.lines[14].substr(0, 9), "  15  115");

  // A section without ships says so.
  Write("ALPHA.DAT", Crlf({"** Fleet Location:", "", "   No Ships Found", "", std::string(78, '-'),
                           "   3   30  not in the fleet section"}));
  fleet = ReadFleetList(qv());
  EXPECT_EQ(fleet.count, 0);
  EXPECT_EQ(fleet.lines[2], "When you ran `SCAN A LOG' there was no data found on");
}

// A game of 20,000 sectors: the list shows each ship's sector whole, where
// the active ship scan printed it out to column 10 or 11.
TEST_F(ShipControl, FiveDigitShipSectorsAreShownWhole) {
  qv().cfg.UniverseSize = 20000;
  Write("ALPHA.DAT", Crlf({"** Fleet Location:", "",
                           "   28 13576 Practice 28               2500       0    0 Merchant Cruiser",
                           "   1 13577  Scout", "   2   706  Frigate", "", std::string(78, '-')}));
  Keys("<Esc>");
  ShipControlCenter(qv());
  for (const char* shown : {"92 47 8 7   28 13576 ", "92 55 8 7    1 13577 ", "92 63 8 7    2   706 "})
    EXPECT_TRUE(DrewPart(shown)) << shown;
}

TEST_F(ShipControl, AnswersToggleBetweenYesAndNo) {
  EXPECT_EQ(ToggledAnswer(""), "YES");
  EXPECT_EQ(ToggledAnswer("YES"), "NO ");
  EXPECT_EQ(ToggledAnswer("NO "), "YES");
  EXPECT_EQ(ToggledAnswer("maybe"), "YES");
}

// The settings are kept in memory at once, written to the settings file
// (readable by its owner only) when the screen closes, and read back at the
// next start. The password is never drawn: only as many stars.
TEST_F(ShipControl, SettingsAreSavedAndThePasswordIsNeverShown) {
  chmod("ALPHA.cfg", 0644);
  Keys("Pc0rsair,7<Enter>TSsS<Esc>");
  ShipControlCenter(qv());
  EXPECT_EQ(qv().term.PromptTable[20], "c0rsair,7");
  EXPECT_EQ(qv().term.PromptTable[21], "YES");
  EXPECT_EQ(qv().term.PromptTable[22], "YES");
  EXPECT_TRUE(Drew("430 16 1 7 *********"));
  EXPECT_TRUE(Drew("34 337 14 9 Enter Ships Password (max of 15 characters) :"));
  EXPECT_FALSE(DrewPart("c0rsair")) << "the password was drawn";
  EXPECT_FALSE(DrewPart("c0r"));
  EXPECT_EQ(Mode("ALPHA.cfg"), 0600);
  const std::string cfg = Read("ALPHA.cfg");
  EXPECT_NE(
      cfg.find(std::string("YES") + std::string(11, ' ') + "YES" + std::string(11, ' ') + "c0rsair,7\r\n"),
      std::string::npos)
      << cfg;

  // A fresh start reads them back.
  qv().term.PromptTable[20].clear();
  qv().term.PromptTable[21].clear();
  qv().term.PromptTable[22].clear();
  ASSERT_TRUE(ReadConfigurationFile(qv()));
  EXPECT_EQ(qv().term.PromptTable[20], "c0rsair,7");
  EXPECT_EQ(qv().term.PromptTable[21], "YES");
  EXPECT_EQ(qv().term.PromptTable[22], "YES");
}

// A settings file that could not be read is not written over from the
// defaults that stand in for it; the player is told.
TEST_F(ShipControl, ASettingsFileThatCouldNotBeReadIsLeftAlone) {
  Write("ALPHA.cfg", "what the player had\r\n");
  qv().cfg.fileNotRead = true;
  Keys("T<Esc>");
  ShipControlCenter(qv());
  EXPECT_EQ(Read("ALPHA.cfg"), "what the player had\r\n");
  EXPECT_TRUE(DrewPart("could not be read - the ship settings are not saved"));
}

// Two passwords of the same length draw the same pixels.
TEST_F(ShipControl, ThePasswordLeavesNoTraceOnTheScreen) {
  auto shot = [&](const std::string& password, const std::string& file) {
    qv().term.PromptTable[20].clear();
    Keys("P" + password + "<Enter><shot " + file + "><Esc>");
    ShipControlCenter(qv());
  };
  shot("alpha12", "one.png");
  shot("zzzzzzz", "two.png");
  EXPECT_TRUE(PngMatchesGolden("one.png", (dir() / "two.png").string()));
}

// N asks for a sector and writes each ship's distance in warps beside it,
// loading the database first; the settings changed before stand.
TEST_F(ShipControl, NearbyShipsShowEachShipsDistance) {
  Write("ALPHA.LOG", Read(QV_TEST_DATA_DIR "/database/fixtures/SCAN.LOG"));
  qv().db.BustedFlags.assign(1001, 0);
  ScanCaptureLog(qv(), "ALPHA");  // ships in 77 and 88
  auto sector = [](int n, std::vector<int> warps) {
    std::string line = PadLeft(std::to_string(n), 4);
    for (int w : warps) line += " " + PadLeft(std::to_string(w), 4);
    return line;
  };
  Write("ALPHA.SCT", Crlf({sector(77, {78}), sector(78, {77, 79}), sector(79, {78, 88}), sector(88, {79})}));
  Write("ALPHA.PRT", "");
  qv().db.DatabaseLoaded = 0;
  Keys("TN0<Enter>78<Enter><Esc>");
  ShipControlCenter(qv());
  EXPECT_TRUE(Drew("172 337 14 9 Please enter a sector number:"));
  EXPECT_TRUE(Drew("518 46 1 7  1"));
  EXPECT_TRUE(Drew("518 54 1 7  2"));
  EXPECT_EQ(qv().term.PromptTable[21], "YES") << "the game load must not take back the change";
  EXPECT_NE(Read("ALPHA.cfg").find("YES"), std::string::npos);
  EXPECT_TRUE(qv().screen.textLines.empty());
  EXPECT_TRUE(TestKeys(platform()).Empty());
}

TEST_F(ShipControl, NearbyShipsWithoutShipsDoesNothing) {
  const std::vector<uint8_t> before = Page(0);
  Keys("N<Enter>");
  ShipControlCenter(qv());
  EXPECT_TRUE(TestKeys(platform()).Empty());
  EXPECT_FALSE(DrewPart("Please enter a sector number:"));
  // The screen comes back as it was (but for the panel lamps that turn while it waits).
  std::vector<uint8_t> after = Page(0);
  for (int y = 204; y <= 231; ++y)
    for (int x = 120; x <= 232; ++x) after[y * 640 + x] = before[y * 640 + x];
  EXPECT_TRUE(before == after);
}

TEST_F(ShipControl, ScreenMatchesItsPicture) {
  Write("ALPHA.LOG", Read(QV_TEST_DATA_DIR "/database/fixtures/SCAN.LOG"));
  qv().db.BustedFlags.assign(1001, 0);
  ScanCaptureLog(qv(), "ALPHA");
  qv().term.PromptTable[20] = "secret";
  qv().term.PromptTable[21] = "NO ";
  qv().term.PromptTable[22] = "YES";
  Keys("<shot centre.png><Esc>");
  ShipControlCenter(qv());
  EXPECT_TRUE(PngMatchesGolden("centre.png", "menus/golden/ship-control.png"));
}

}  // namespace
