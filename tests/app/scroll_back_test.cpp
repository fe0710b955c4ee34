// The scroll-back through the main loop: Shift-PgUp and Shift-PgDn, the
// game's text arriving meanwhile, the return to the live screen, the search
// and the mouse's selection, as a player meets them.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "dispatch_fixture.h"
#include "platform/telnet.h"
#include "practice/practice_client.h"
#include "support/image_compare.h"
#include "terminal/terminal.h"

namespace {

// The sector displays of a game as it colours them, one line each, n from `from` to `to`.
std::string SectorLines(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n)
    text +=
        "\x1b[1;32mSector  \x1b[1;33m: \x1b[1;36m" + std::to_string(n) + "\x1b[0;32m in uncharted space.\r\n";
  return text;
}

// What the text log says is on text row `row` of the screen now: the last
// character drawn in each of its cells.
std::string ScreenRow(const std::vector<std::string>& drawn, int row) {
  std::string text(80, ' ');
  for (const std::string& line : drawn) {
    int x = 0, y = 0, fg = 0, bg = 0, used = 0;
    // The text starts after the one blank that follows the colours (it may be a blank itself).
    if (std::sscanf(line.c_str(), "%d %d %d %d%n", &x, &y, &fg, &bg, &used) < 4) continue;
    ++used;
    if (y != 8 * (row - 1) || x % 8 != 0 || x < 0 || x >= 640) continue;
    for (size_t i = size_t(used); i < line.size() && x / 8 + int(i) - used < 80; ++i)
      text[size_t(x / 8) + i - size_t(used)] = line[i];
  }
  return text;
}

// A known game started over the line given, every text drawn kept.
class ScrollBackPractice : public CoreFixture {
 protected:
  bool Start(std::unique_ptr<Transport> transport) {
    WriteFile("qelvar.gfx", "");
    WriteFile("ALPHA.cfg", kDefaultCfg);
    platform().options.gameName = "ALPHA";
    platform().line.SetTransport(std::move(transport));
    if (!StartUp(qv())) return false;
    platform().display.textLog = [this](int x, int y, int fg, int bg, std::string_view text) {
      drawn.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(fg) + " " +
                      std::to_string(bg) + " " + std::string(text));
    };
    return true;
  }
  std::vector<std::string> drawn;
};

class ScrollBackRun : public Dispatch {
 protected:
  // The game sends `text`; the main loop takes all of it.
  void Receive(const std::string& text) {
    peer->Push(text);
    for (int i = 0; i < 100000 && (peer->Pending() > 0 || platform().line.Buffered() > 0); ++i)
      MainLoopPass(qv());
  }
  // Keys typed, one main-loop pass for each.
  void Type(std::initializer_list<std::string> keys) {
    for (const std::string& k : keys) {
      TestKeys(platform()).Push(k);
      MainLoopPass(qv());
    }
  }
  void Mouse(const std::string& script) {
    ASSERT_TRUE(TestKeys(platform()).PushScript(script));
    for (int i = 0; i < 20 && !TestKeys(platform()).Empty(); ++i) MainLoopPass(qv());
    MainLoopPass(qv());
  }
  std::string ScreenRow(int row) { return ::ScreenRow(drawn, row); }
  // The colours the text log last gave cell (row, col).
  std::pair<int, int> CellColours(int row, int col) {
    std::pair<int, int> colours{-1, -1};
    for (const std::string& line : drawn) {
      int x = 0, y = 0, fg = 0, bg = 0;
      if (std::sscanf(line.c_str(), "%d %d %d %d", &x, &y, &fg, &bg) == 4 && y == 8 * (row - 1) &&
          x == 8 * (col - 1))
        colours = {fg, bg};
    }
    return colours;
  }
  std::vector<uint8_t> Band() { return Rect(0, 0, 639, 8 * qv().screen.TerminalBottomRow - 1); }
  const ScrollView& view() { return qv().term.view; }
  const std::string kUp = Ext(Scan::ShiftPgUp), kDown = Ext(Scan::ShiftPgDn), kFind = Ext(Scan::F12);
};

// 15,000 lines of the game through the window: the oldest row kept is the
// 10,000th before the window's top, and the view reaches it, drawn through
// the terminal's text drawing (the text log shows it) with its marker.
TEST_F(ScrollBackRun, FifteenThousandLinesKeepTheNewestTenThousandAndTheViewReachesTheOldest) {
  Receive(SectorLines(1, 15000));
  const ScrollBack& s = qv().term.scrollBack;
  // Rows 1..23 show the last 23 lines, the cursor waits on row 24.
  EXPECT_EQ(s.LiveTop(), 14977u);
  ASSERT_EQ(s.Kept(), 10000);
  EXPECT_EQ(s.Text(s.Oldest(), 1, s.Oldest(), 80), "Sector  : 4978 in uncharted space.");
  EXPECT_EQ(s.Row(s.Oldest()).colour[10], CellColour(11, 0));

  for (int i = 0; i < 440; ++i) Type({kUp});
  EXPECT_TRUE(view().on);
  EXPECT_EQ(view().top, s.Oldest());
  EXPECT_EQ(ScreenRow(1),
            "Sector  : 4978 in uncharted space." + std::string(29, ' ') + " \x18 10000 / 10000 ");
  EXPECT_EQ(ScreenRow(24), "Sector  : 5001 in uncharted space." + std::string(46, ' '));
  EXPECT_EQ(CellColours(1, 11), std::make_pair(11, 0));
  EXPECT_EQ(CellColours(1, 70), std::make_pair(0, 3));  // the marker
  // Shift-PgDn goes forward a window's rows less one at a time; past the
  // newest row the live screen is back.
  Type({kDown});
  EXPECT_EQ(view().top, s.Oldest() + 23);
  for (int i = 0; i < 440 && view().on; ++i) Type({kDown});
  EXPECT_FALSE(view().on);
  EXPECT_EQ(peer->TakeSent(), "");  // none of it went to the game
}

// A session with the practice game over telnet, through the main loop: the
// computer's interrogation mode lists the whole universe of 16,000 sectors,
// a line each, and the scroll-back keeps the newest 10,000 rows of it, the
// oldest the right sector's line, the view reaching it.
TEST_F(ScrollBackPractice, TheInterrogationModesSixteenThousandLinesKeepTheNewestTenThousand) {
  practice_test::PracticeServer game({"--sectors", "16000", "--known", "100", "--seed", "4"});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  std::string why;
  auto telnet = ConnectTelnet("127.0.0.1", game.port(), TelnetOptions{}, &why);
  ASSERT_TRUE(telnet) << why;
  ASSERT_TRUE(Start(std::move(telnet)));
  Qelvar& qv = this->qv();
  // Keys typed one a pass; then passes until `done`, or the deadline.
  auto typeThenAwait = [&](const std::string& keys, const std::function<bool()>& done) {
    for (char k : keys) {
      TestKeys(platform()).Push(std::string(1, k));
      MainLoopPass(qv);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      if (!MainLoopPass(qv)) platform().Idle(10);
    }
    return done();
  };
  auto lineIs = [&](const std::string& text) { return [&qv, text] { return qv.term.LineBuffer == text; }; };
  ASSERT_TRUE(typeThenAwait("\r", [&] { return qv.term.LineBuffer.ends_with("(?=Help)? : "); }));
  // A sector display or two in the game's colours, then the computer.
  ASSERT_TRUE(typeThenAwait(
      "d", [&] { return qv.term.LineBuffer.ends_with("(?=Help)? : ") && qv.term.historyCount > 8; }));
  ASSERT_TRUE(
      typeThenAwait("c", [&] { return qv.term.PromptContext == 2 && qv.term.LineBuffer.ends_with("? "); }));
  ASSERT_TRUE(typeThenAwait("\xed\xf9\xe2\xee\xf7\xeb", lineIs(": ")));
  const std::string last = "16000 ";
  ASSERT_TRUE(typeThenAwait("i", [&] {
    return qv.term.LineBuffer == ": " && HistoryLine(qv, qv.term.historyCount - 1).starts_with(last);
  })) << HistoryLine(qv, qv.term.historyCount);

  const ScrollBack& s = qv.term.scrollBack;
  ASSERT_EQ(s.Kept(), 10000);
  // The report's last line on the window, and every row kept above it: the
  // line of the sector that many before, as the game printed it.
  uint64_t lastRow = 0;
  for (int r = 1; r <= qv.screen.TerminalBottomRow; ++r)
    if (s.Text(s.LiveTop() + uint64_t(r) - 1, 1, s.LiveTop() + uint64_t(r) - 1, 80).starts_with(last))
      lastRow = s.LiveTop() + uint64_t(r) - 1;
  ASSERT_GT(lastRow, 0u);
  for (uint64_t n = s.Oldest(); n <= lastRow; ++n) {
    const std::string sector = std::to_string(16000 - int(lastRow - n));
    const std::string text = s.Text(n, 1, n, 80);
    ASSERT_EQ(text.substr(0, 6), std::string(5 - sector.size(), ' ') + sector + " ") << n;
    ASSERT_GE(text.size(), 11u) << text;  // and its warps
  }
  // The view goes back to that oldest row and shows it through the text drawing.
  for (int i = 0; i < 440 && qv.term.view.top != s.Oldest(); ++i) {
    TestKeys(platform()).Push(Ext(Scan::ShiftPgUp));
    MainLoopPass(qv);
  }
  EXPECT_EQ(qv.term.view.top, s.Oldest());
  const std::string oldest = std::to_string(16000 - int(lastRow - s.Oldest()));
  const std::string oldestText = s.Text(s.Oldest(), 1, s.Oldest(), 80);
  EXPECT_EQ(ScreenRow(drawn, 1).substr(0, oldestText.size()), oldestText);
  EXPECT_EQ(s.Text(s.Oldest(), 1, s.Oldest(), 6), " " + oldest);
}

// While the view shows, the game's text goes on into the live window; a key
// for the game brings that window back exactly as if it had never been
// covered, and History, the lines and the scroll-back are what they would be.
TEST_F(ScrollBackRun, TheGameGoesOnBehindTheViewAndAKeyBringsTheLiveScreenBack) {
  // A second session of the same game, fed the same, never scrolled back.
  // The full layout has no lamps to draw random colours at the pace of the
  // clock, so both draw the same stars.
  std::unique_ptr<Platform> otherPlatform = MakeTestPlatform();
  Qelvar other(*otherPlatform);
  otherPlatform->options.gameName = "ALPHA";
  MemoryLine line = MakeMemoryLine();
  otherPlatform->line.SetTransport(std::move(line.transport));
  ASSERT_TRUE(StartUp(other));
  ToggleTerminalLayout(qv());
  ToggleTerminalLayout(other);
  auto bothReceive = [&](const std::string& text) {
    Receive(text);
    line.peer->Push(text);
    for (int i = 0; i < 100000 && (line.peer->Pending() > 0 || otherPlatform->line.Buffered() > 0); ++i)
      MainLoopPass(other);
  };
  bothReceive(SectorLines(1, 100));
  Type({kUp, kUp});
  const std::vector<uint8_t> shown = Band();
  EXPECT_TRUE(view().on);
  // The game writes on: lines, a clear screen, colours, a line over the prompt.
  bothReceive(SectorLines(101, 130) + "\x1b[2J\x1b[1;31mWarning!\r\n" + SectorLines(131, 140) +
              "Command [TL=00:00:00]:[140] (?=Help)? : \x1b[5DQuit?");
  // The view stays as it was, its marker aside (it counts the new rows).
  const std::vector<uint8_t> now = Band();
  EXPECT_TRUE(std::equal(shown.begin() + 8 * 640, shown.end(), now.begin() + 8 * 640));
  EXPECT_NE(qv().term.LineBuffer, "");

  Type({"D"});
  EXPECT_FALSE(view().on);
  EXPECT_EQ(peer->TakeSent(), "D");
  const uint8_t* a = platform().display.Pixels(0);
  const uint8_t* b = otherPlatform->display.Pixels(0);
  EXPECT_TRUE(std::equal(a, a + 640 * 320, b));
  EXPECT_EQ(qv().term.LineBuffer, other.term.LineBuffer);
  EXPECT_EQ(qv().term.historyCount, other.term.historyCount);
  for (int i = 1; i <= qv().term.historyCount; ++i) EXPECT_EQ(HistoryLine(qv(), i), HistoryLine(other, i));
  EXPECT_EQ(qv().term.scrollBack.LiveTop(), other.term.scrollBack.LiveTop());
  for (int r = 1; r <= 40; ++r)
    EXPECT_TRUE(qv().term.scrollBack.Live(r) == other.term.scrollBack.Live(r)) << r;
}

// A key script's <shot> while the view shows pictures the view, as the
// player sees it, not the live window the terminal draws into behind it.
TEST_F(ScrollBackRun, AShotTakenWhileTheViewShowsPicturesTheView) {
  Receive(SectorLines(1, 100));
  const std::vector<uint8_t> live = Band();
  Type({kUp});
  const std::vector<uint8_t> shown = Band();
  ASSERT_NE(shown, live);
  std::vector<uint8_t> shot;
  TestKeys(platform()).shot = [&](const std::string&) { shot = Band(); };
  ASSERT_TRUE(TestKeys(platform()).PushScript("<shot view.png>"));
  for (int i = 0; i < 3 && shot.empty(); ++i) MainLoopPass(qv());
  EXPECT_TRUE(shot == shown);
  EXPECT_TRUE(view().on);
}

// F12: Enter finds the previous occurrence, again the one before, past the
// oldest row it wraps round to the newest; the match is highlighted and ESC
// returns to the live screen.
TEST_F(ScrollBackRun, SearchFindsEachPreviousOccurrenceAndWrapsAtTheOldestRow) {
  Receive(SectorLines(1, 15000));
  const std::vector<uint8_t> live = Band();
  Type({kFind, "s", "e", "c", "t", "o", "r", " ", " ", ":", " ", "5", "0", "0"});
  EXPECT_TRUE(Drew("8 337 14 9 Find back: sector  : 500_"));
  EXPECT_FALSE(view().on);  // nothing found yet, nothing covered
  Type({"\r"});
  ASSERT_TRUE(view().on);
  const ScrollBack& s = qv().term.scrollBack;
  EXPECT_EQ(s.Text(view().foundRow, 1, view().foundRow, 80), "Sector  : 5009 in uncharted space.");
  EXPECT_TRUE(Drew("528 337 15 9 9969 lines up"));
  // The match in the middle of the window, in black on yellow; a match
  // elsewhere in the window in black on cyan.
  const int row = int(view().foundRow - view().top) + 1;
  EXPECT_EQ(row, 13);
  EXPECT_EQ(CellColours(row, 1), std::make_pair(0, 14));
  EXPECT_EQ(CellColours(row, 13), std::make_pair(0, 14));
  EXPECT_EQ(CellColours(row, 14), std::make_pair(11, 0));
  EXPECT_EQ(CellColours(row - 1, 1), std::make_pair(0, 3));
  for (int i = 0; i < 9; ++i) Type({"\r"});
  EXPECT_EQ(s.Text(view().foundRow, 1, view().foundRow, 80), "Sector  : 5000 in uncharted space.");
  Type({"\r"});
  EXPECT_EQ(s.Text(view().foundRow, 1, view().foundRow, 80), "Sector  : 5009 in uncharted space.");
  EXPECT_TRUE(Drew("408 337 15 9 wrapped past the oldest line"));
  // A text that is nowhere says so.
  Type({"\b", "\b", "\b", "X", "\r"});
  EXPECT_TRUE(Drew("560 337 15 9 not found"));
  Type({"\x1b"});
  EXPECT_FALSE(view().on);
  EXPECT_FALSE(view().searching);
  EXPECT_EQ(Band(), live);
  EXPECT_EQ(peer->TakeSent(), "");
}

// A line wider than the window goes on at the start of the next row: the
// search finds a text the wrap split, marks it on both rows, and the mouse
// copies the line (or a word of it) as one line, which a paste types as one
// command.
TEST_F(ScrollBackRun, TextTheWrapSplitIsFoundAndCopiedAsOneLine) {
  // 77 columns, then sector 12345 across the row's end.
  const std::string wide =
      "\x1b[0;32mThe shortest path from sector 1 to sector 8 is: 1 > 4 > 19 > 2077 > 310777 > 12345 > 8";
  Receive(SectorLines(1, 40) + wide + "\r\n" + SectorLines(41, 45));
  Type({kFind, "1", "2", "3", "4", "5", "\r"});
  ASSERT_TRUE(view().found);
  EXPECT_EQ(view().foundCol, 78);
  const int row = int(view().foundRow - view().top) + 1;
  for (int col : {78, 80}) EXPECT_EQ(CellColours(row, col), std::make_pair(0, 14)) << col;
  for (int col : {1, 2}) EXPECT_EQ(CellColours(row + 1, col), std::make_pair(0, 14)) << col;
  EXPECT_EQ(CellColours(row + 1, 3), std::make_pair(2, 0));
  Type({"\x1b"});
  Receive("");
  // The same rows on the live window now: the line's first row is ...
  const ScrollBack& s = qv().term.scrollBack;
  int first = 0;
  for (int r = 1; r <= 24 && !first; ++r)
    if (s.Text(s.LiveTop() + uint64_t(r) - 1, 1, s.LiveTop() + uint64_t(r) - 1, 3) == "The") first = r;
  ASSERT_GT(first, 0);
  Mouse("<Double-Click 1 " + std::to_string(first + 1) + ">");
  EXPECT_EQ(platform().ClipboardUtf8(), "12345");
  Mouse("<Mouse-Down 1 " + std::to_string(first) + "><Mouse-Drag 40 " + std::to_string(first + 1) +
        "><Mouse-Up 40 " + std::to_string(first + 1) + ">");
  EXPECT_EQ(platform().ClipboardUtf8(), wide.substr(7));
  EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const std::string& d) {
    return d.ends_with(" 337 14 9 Copied " + std::to_string(wide.size() - 7) +
                       " characters to the clipboard");
  }));
  EXPECT_EQ(peer->TakeSent(), "");
}

// A selection pressed in the scroll-back and released on the live window
// copies exactly what the screen shows, and shows it marked.
TEST_F(ScrollBackRun, ASelectionAcrossTheScrollBackBoundaryCopiesWhatIsShown) {
  Receive(SectorLines(1, 60) + "\x1b[1;33mCommand [TL=00:00:00]:[60] (?=Help)? : ");
  Type({kUp});
  // Rows 1..23 of the view are the scroll-back's, row 24 the live window's first.
  ASSERT_EQ(qv().term.scrollBack.LiveTop() - view().top, 23u);
  Mouse("<Mouse-Down 11 22><Mouse-Drag 30 23><Mouse-Drag 7 24><Mouse-Up 7 24>");
  EXPECT_EQ(platform().ClipboardUtf8(), "36 in uncharted space.\nSector  : 37 in uncharted space.\nSector");
  EXPECT_TRUE(Drew("136 337 14 9 Copied 3 lines, 60 characters to the clipboard"));
  EXPECT_EQ(CellColours(22, 11), std::make_pair(0, 11));  // marked: its colours turned round
  EXPECT_EQ(CellColours(22, 10), std::make_pair(14, 0));
  // A double click takes a word; the wheel scrolls three rows at a notch.
  Mouse("<Double-Click 12 23><Wheel-Up>");
  EXPECT_EQ(platform().ClipboardUtf8(), "37");
  EXPECT_EQ(qv().term.scrollBack.LiveTop() - view().top, 26u);
  // On the live window a drag copies too; a key for the game ends it all.
  Type({"x"});
  EXPECT_FALSE(view().on);
  Mouse("<Mouse-Down 1 1><Mouse-Up 8 1>");
  EXPECT_EQ(platform().ClipboardUtf8(), "Sector");
  Mouse("<Mouse-Down 5 5><Mouse-Up 5 5>");  // a click marks nothing and leaves the view
  EXPECT_FALSE(view().on);
  EXPECT_EQ(peer->TakeSent(), "x");
}

// The two pictures of the view checked by eye: the scroll-back with its
// marker, and a search match highlighted.
TEST_F(ScrollBackRun, GoldenViewAndSearchMatch) {
  ToggleTerminalLayout(qv());  // the full layout: no lamps, the same picture every run
  std::string text;
  for (int n = 1; n <= 60; ++n)
    text += "\x1b[0;35mCommand [TL=00:00:00]:[" + std::to_string(n) + "] (?=Help)? : \x1b[1;33mM\r\n" +
            SectorLines(n + 100, n + 100) + "\x1b[0;32mWarps to Sector(s) \x1b[1;33m: \x1b[1;36m" +
            std::to_string(n + 101) + " \x1b[0;32m- \x1b[1;36m" + std::to_string(n + 205) + "\r\n";
  Receive(text);
  Type({kUp, kUp});
  EXPECT_TRUE(MatchesGolden(platform().display, 0, "app/golden/scroll-back.png"));
  Type({kFind, "1", "3", "3", "\r"});
  EXPECT_TRUE(MatchesGolden(platform().display, 0, "app/golden/scroll-back-search.png"));
}

}  // namespace
