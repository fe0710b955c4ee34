#include "app/key_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "dispatch_fixture.h"
#include "menus/configuration.h"
#include "platform/memory_line.h"
#include "terminal/clipboard.h"
#include "terminal/terminal.h"
#include "ui/keys.h"

namespace {

TEST_F(Dispatch, OnlyOrdinaryKeysThatAreNotCommandsReachTheGame) {
  struct Case {
    std::string key, sent;
  } cases[] = {
      {"M", "M"},       {"\r", "\r"},     {"\x1b", "\x1b"},
      {"\x08", "\x08"}, {"\xe9", "\xe9"}, {"\x10", ""},  // Ctrl-P printer menu
      {"\x03", ""},                                      // Ctrl-C universe scan
      {"\x12", "\x12"},                                  // Ctrl-R: the game's while it is there
      {"\x18", ""},                                      // Ctrl-X belongs to the main loop
  };
  for (const auto& c : cases) {
    if (c.key == "\x10") Keys({"\r"});  // the printer menu closes on an empty file name
    OrdinaryKeyDispatch(qv(), c.key);
    EXPECT_EQ(peer->TakeSent(), c.sent) << int(static_cast<unsigned char>(c.key[0]));
  }
  // No extended key is ever sent as it is: function keys start screens, the rest belong to macros.
  for (int scan : {59, 60, 62, 63, 64, 65, 67, 68, 16, 30, 72, 84, 120, 127}) {
    if (scan == 65) Keys({"\r"});  // the macro menu waits for its key
    // The library, the ship control centre, the data menu and the utility
    // menu wait for a key to close; the mapper's panel for its level choice.
    if (scan == 59 || scan == 60 || scan == 62 || scan == 64 || scan == 68) Keys({"\x1b"});
    std::string key = Ext(scan);
    ExtendedKeyDispatch(qv(), key);
    EXPECT_TRUE(key.empty());
    // The shell (F9) has no terminal here and is refused: nothing goes to the game.
    EXPECT_EQ(peer->TakeSent(), "") << scan;
  }
}

TEST_F(Dispatch, F3AndCtrlBReachCaptureAndRecording) {
  Keys({"c", "a", "p", "\r"});
  std::string f3 = Ext(61);
  ExtendedKeyDispatch(qv(), f3);
  EXPECT_EQ(qv().term.CaptureState, "ON");
  f3 = Ext(61);
  ExtendedKeyDispatch(qv(), f3);
  EXPECT_EQ(qv().term.CaptureState, "OFF");
  // Online, Ctrl-B records the session and stops recording.
  OrdinaryKeyDispatch(qv(), "\x02");
  EXPECT_EQ(qv().term.RecordState, 2);
  OrdinaryKeyDispatch(qv(), "\x02");
  EXPECT_EQ(qv().term.RecordState, 0);
  EXPECT_EQ(peer->TakeSent(), "");
}

TEST_F(Dispatch, NoCarriageReturnAfterTheShellWhileOffline) {
  peer->HangUp();
  while (platform().line.BytesWaiting()) platform().line.ReadByte();
  ShellFramed(qv(), [](Qelvar&) { return true; });
  EXPECT_EQ(peer->TakeSent(), "");
}

// With no terminal to run a shell in, F9 is refused: the screen was not
// taken, so the game is not asked to redraw its prompt either.
TEST_F(Dispatch, ARefusedShellSendsNothingToTheGame) {
  std::string f9 = Ext(67);
  ExtendedKeyDispatch(qv(), f9);
  EXPECT_TRUE(Drew("144 337 14 9 There is no terminal here to run a shell in."));
  EXPECT_EQ(peer->TakeSent(), "");
}

TEST_F(Dispatch, CtrlZTogglesTheLayoutBothWays) {
  OrdinaryKeyDispatch(qv(), "\x1a");
  EXPECT_EQ(qv().screen.TerminalBottomRow, 40);
  OrdinaryKeyDispatch(qv(), "\x1a");
  EXPECT_EQ(qv().screen.TerminalBottomRow, 24);
  EXPECT_EQ(peer->TakeSent(), "");
}

// The full layout has no panel, so a menu reached there draws no help; back
// in the split layout the help of that menu is shown at once, not at the next
// prompt change. A StarDock area without help keeps the fill pattern.
TEST_F(Dispatch, BackInTheSplitLayoutTheHelpOfTheMenuShows) {
  OrdinaryKeyDispatch(qv(), "\x1a");
  TerminalFeed(qv(), "\r\nCommand [TL=00:00:00]:[1] (?=Help)? : ");
  EXPECT_EQ(qv().term.PromptContext, 1);
  EXPECT_FALSE(Drew("290 206 0 7 ( ) Main Menu Help"));
  OrdinaryKeyDispatch(qv(), "\x1a");
  EXPECT_TRUE(Drew("290 206 0 7 ( ) Main Menu Help"));

  TerminalFeed(qv(), "\r\n<StarDock> Where to? ");
  TerminalFeed(qv(), "\r\n<Shipyards> Your option? ");
  EXPECT_EQ(qv().term.PromptContext, 7);
  const std::vector<uint8_t> tiled = Rect(285, 205, 636, 293);
  OrdinaryKeyDispatch(qv(), "\x1a");
  drawn.clear();
  OrdinaryKeyDispatch(qv(), "\x1a");
  EXPECT_TRUE(Rect(285, 205, 636, 293) == tiled);
  EXPECT_FALSE(Drew("290 222 0 7 ( ) Atomic Detonaters"));
}

TEST_F(Dispatch, ExitQuestionPassesEveryOtherKeyOn) {
  Keys({"n"});
  EXPECT_EQ(ExitConfirmation(qv()), "N");
  EXPECT_TRUE(Drew("164 337 14 9 Do you really want to exit QELVAR?  Y/N"));
  EXPECT_TRUE(qv().core.running);
  // An extended key comes back unchanged: its scan code is not a letter to upper-case.
  Keys({Ext(120)});
  EXPECT_EQ(ExitConfirmation(qv()), Ext(120));
  // In the main loop the answer is dispatched like a typed key.
  Keys({"\x18", "n"});
  MainLoopPass(qv());
  EXPECT_EQ(peer->TakeSent(), "N");
  // A key a screen gave back (it ended the screen's last message) is the
  // main loop's next key.
  GiveBackKey(qv(), "\x18");
  Keys({"n"});
  MainLoopPass(qv());
  EXPECT_EQ(peer->TakeSent(), "N");
  Keys({"\x18", "y"});
  MainLoopPass(qv());
  EXPECT_FALSE(qv().core.running);
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(peer->TakeSent(), "");
}

TEST_F(Dispatch, ConfigurationMenuEditsWritesAndPutsTheScreenBack) {
  Display& d = platform().display;
  d.Locate(12, 30);
  auto before = Rect(77, 0, 563, 140);
  // a: a letter is item 0 (space graphics); Esc and the space bar do nothing; 6 and 7 step; Enter leaves.
  Keys({"a", "\x1b", " ", "6", "7", "\r"});
  std::string f8 = Ext(66);
  ExtendedKeyDispatch(qv(), f8);
  EXPECT_FALSE(qv().screen.spaceGraphics);
  EXPECT_EQ(qv().cfg.UniverseSize, 1500);
  EXPECT_EQ(qv().cfg.portAlert1, "Class 1");
  EXPECT_TRUE(Drew("464 16 0 7    ALPHA"));
  EXPECT_TRUE(Drew("488 43 4 7  1500"));
  EXPECT_EQ(Rect(77, 0, 563, 140), before);
  EXPECT_EQ(d.CursorRow(), 12);
  EXPECT_EQ(d.CursorCol(), 30);
  std::ifstream in("ALPHA.cfg", std::ios::binary);
  std::string cfg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(cfg.substr(0, 12), " 1  0 LPT1\r\n");
  EXPECT_NE(cfg.find("\r\n 3  2400  1500 \r\n"), std::string::npos);
  EXPECT_EQ(peer->TakeSent(), "");
}

TEST_F(Dispatch, BustedPortsSurviveTheMenu) {
  // Busts seen live and not yet saved stay when the size is left alone...
  qv().db.BustedFlags[33] = 1;
  Keys({"9", "\r"});
  ConfigurationFramed(qv());
  EXPECT_EQ(qv().db.BustedFlags[33], 1);
  // ...and are saved before the size changes, then read back at the new size.
  qv().db.BustedFlags[700] = 1;
  Keys({"6", "6", "\r"});
  ConfigurationFramed(qv());
  ASSERT_EQ(qv().db.BustedFlags.size(), 2001u);
  EXPECT_EQ(qv().db.BustedFlags[33], 1);
  EXPECT_EQ(qv().db.BustedFlags[700], 1);
}

TEST_F(Dispatch, ReloadMenuWaitsForCDOrA) {
  struct Case {
    std::string answer;
    bool configRead, databaseLoaded;
  } cases[] = {{"c", true, false}, {"D", false, true}, {"a", true, true}};
  std::string sectors;
  for (int s = 1; s <= 10; ++s)
    sectors += (s < 10 ? "   " : "  ") + std::to_string(s) + "    2    0    0    0    0    0\r\n";
  WriteFile("ALPHA.SCT", sectors);
  for (const auto& c : cases) {
    WriteFile("ALPHA.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\nYES\r\n");
    qv().term.PromptTable[22].clear();
    qv().db.DatabaseLoaded = 0;
    drawn.clear();
    // Other keys, either case and extended ones, are ignored until an answer comes.
    Keys({"x", "\x1b", "\r", Ext(59), c.answer});
    platform().display.Locate(12, 30);
    OrdinaryKeyDispatch(qv(), "\x19");
    // The game's next text goes on where it stood, not beside the percentage.
    EXPECT_EQ(platform().display.CursorRow(), 12) << c.answer;
    EXPECT_EQ(platform().display.CursorCol(), 30) << c.answer;
    EXPECT_TRUE(Drew("62 337 14 9 Reload:"));
    EXPECT_TRUE(Drew("132 337 15 9 Configuration (.CFG)   Database (.SCT/.PRT)   All Files"));
    EXPECT_TRUE(Drew("131 337 12 9 C") && Drew("315 337 12 9 D") && Drew("500 337 12 9 A"));
    EXPECT_TRUE(TestKeys(platform()).Empty()) << c.answer;
    EXPECT_EQ(qv().term.PromptTable[22] == "YES", c.configRead) << c.answer;
    EXPECT_EQ(qv().db.DatabaseLoaded == 1, c.databaseLoaded) << c.answer;
    if (c.databaseLoaded) {
      EXPECT_EQ(qv().db.KnownPercent, 1);
      EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                              [](const std::string& t) { return t.find("   1%") != std::string::npos; }));
    } else if (qv().db.KnownPercent == 0) {
      // Unlike the panel's own redraw, the reload menu shows a percentage of 0.
      EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                              [](const std::string& t) { return t.find("   0%") != std::string::npos; }));
    }
  }
  EXPECT_EQ(peer->TakeSent(), "");
}

// A sector file laid out for the other universe size is no empty universe:
// the reload says once that it was refused, and not "0 % complete".
TEST_F(Dispatch, AReloadOfARefusedSectorFileSaysSo) {
  WriteFile("ALPHA.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  20000 \r\n\r\n");
  WriteFile("ALPHA.SCT", "   1    2\r\n   2    1\r\n");
  drawn.clear();
  Keys({"a"});
  OrdinaryKeyDispatch(qv(), "\x19");
  EXPECT_EQ(qv().cfg.UniverseSize, 20000);
  EXPECT_EQ(qv().db.DatabaseLoaded, 0);
  auto count = [&](const std::string& text) {
    return std::count_if(drawn.begin(), drawn.end(), [&](const std::string& t) { return t.ends_with(text); });
  };
  EXPECT_EQ(count(" ALPHA.SCT holds 4-digit sectors; set the universe size to the game's"), 1);
  EXPECT_EQ(count(" ALPHA.SCT refused - no sectors loaded"), 1);
  EXPECT_EQ(count("% with some warps"), 0);
}

// A paste is typed: its keys reach the game in order, through the main loop,
// as typed keys do.
TEST_F(Dispatch, APasteOfSeveralLinesAsksFirstThenTypesItsKeysInOrder) {
  const std::string shiftIns = Ext(Scan::ShiftIns);
  auto typeAll = [&] {
    for (int i = 0;
         i < 100 && (!TestKeys(platform()).Empty() || qv().core.pasteNext < qv().core.pasteKeys.size()); ++i)
      MainLoopPass(qv());
  };
  // Three lines, a tab, an escape sequence and a bell: the controls never go.
  platform().SetClipboardUtf8("M 3\r\nD\x1b[0m\a\n\tI caf\xC3\xA9 \xE2\x82\xAC");
  for (const char* answer : {"n", "y"}) {
    drawn.clear();
    Keys({shiftIns, answer});
    typeAll();
    EXPECT_TRUE(Drew("220 337 14 9 Paste 3 lines \"M 3\"?  Y/N")) << answer;
    EXPECT_TRUE(Drew("396 337 12 9 Y") && Drew("412 337 12 9 N")) << answer;
    EXPECT_EQ(peer->TakeSent(), answer[0] == 'y' ? "M 3\rD[0m\r\tI caf\x82 " : "") << answer;
  }
  // One line goes without a question; a long first line is cut on the bar.
  platform().SetClipboard("1234");
  drawn.clear();
  Keys({shiftIns});
  typeAll();
  EXPECT_EQ(peer->TakeSent(), "1234");
  EXPECT_TRUE(std::none_of(drawn.begin(), drawn.end(),
                           [](const std::string& t) { return t.find("Paste") != std::string::npos; }));
  platform().SetClipboard(std::string(100, 'x') + "\ny");
  drawn.clear();
  Keys({shiftIns, "\x1b"});
  typeAll();
  EXPECT_TRUE(Drew("8 337 14 9 Paste 2 lines \"" + std::string(53, 'x') + "...\"?  Y/N"));
  EXPECT_EQ(peer->TakeSent(), "");
}

TEST_F(Dispatch, APasteWithNothingToTypeSaysSo) {
  struct Case {
    std::string clipboard, message;
  } cases[] = {
      {"", "Nothing to paste: the clipboard holds no text"},
      {"\x07\x1b", "Nothing to paste: the clipboard holds no text"},
      {std::string(kMostPastedKeys + 1, 'a'), "Not pasted: 32769 characters, more than 32768 at once"},
  };
  for (const Case& c : cases) {
    platform().SetClipboard(c.clipboard);
    drawn.clear();
    Keys({Ext(Scan::ShiftIns)});
    MainLoopPass(qv());
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const std::string& t) {
      return t.ends_with(" 337 14 9 " + c.message);
    })) << c.message;
    EXPECT_EQ(qv().core.pasteKeys, "");
  }
  peer->HangUp();
  for (int i = 0; i < 3; ++i) MainLoopPass(qv());
  platform().SetClipboard("D");
  drawn.clear();
  Keys({Ext(Scan::ShiftIns)});
  MainLoopPass(qv());
  EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const std::string& t) {
    return t.ends_with(" 337 14 9 Not pasted: the line is not connected");
  }));
}

// While a run drives the game its key reads never see a paste: it waits, and
// is asked about once the run is over.
TEST_F(Dispatch, APasteDuringARunWaitsForItsEndAndAsks) {
  platform().SetClipboard("L 1");
  ++qv().core.gameDriven;
  Keys({Ext(Scan::ShiftIns), "x"});
  EXPECT_EQ(ReadKeyNow(qv()), "");  // the run reads no key for it
  EXPECT_EQ(ReadKeyNow(qv()), "x");
  --qv().core.gameDriven;
  drawn.clear();
  Keys({"", "y"});  // a pass without a key, then the answer to its question
  MainLoopPass(qv());
  EXPECT_TRUE(Drew("180 337 14 9 Paste held back, 1 line \"L 1\"?  Y/N"));
  for (int i = 0; i < 5; ++i) MainLoopPass(qv());
  EXPECT_EQ(peer->TakeSent(), "L 1");
  // Outside a run, Shift-Insert is Insert to a screen that reads keys, as the BIOS gave it.
  Keys({Ext(Scan::ShiftIns)});
  EXPECT_EQ(ReadKeyNow(qv()), Ext(Scan::Ins));
}

}  // namespace
