// The line hands the terminal its bytes in runs, and the terminal draws runs
// of text with one call. Whatever the cut, the result must be the one the
// byte-at-a-time terminal gives: the same pixels on both pages, the same text
// log, the same lines in History, the same prompt state and cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "terminal/gametext.h"
#include "terminal/terminal.h"

namespace {

struct Fed {
  std::unique_ptr<Platform> platform = MakeTestPlatform();
  Qelvar qv{*platform};
  std::string log;
  explicit Fed(int bottomRow) {
    qv.db.BustedFlags.assign(qv.cfg.UniverseSize + 1, 0);
    qv.screen.TerminalBottomRow = bottomRow;
    platform->clock.Seed(7);
    platform->display.textLog = [this](int x, int y, int fg, int bg, std::string_view text) {
      log += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(fg) + " " +
             std::to_string(bg) + " " + std::string(text) + "\n";
    };
  }
};

// Everything the terminal leaves behind that a reader of it can see.
void ExpectSame(const Fed& a, const Fed& b) {
  const Display& da = a.platform->display;
  const Display& db = b.platform->display;
  for (int page = 0; page < 2; ++page)
    EXPECT_TRUE(
        std::equal(da.Pixels(page), da.Pixels(page) + Display::kWidth * Display::kHeight, db.Pixels(page)))
        << "page " << page;
  EXPECT_EQ(a.log, b.log);
  const TerminalState& ta = a.qv.term;
  const TerminalState& tb = b.qv.term;
  EXPECT_EQ(ta.LineBuffer, tb.LineBuffer);
  EXPECT_EQ(ta.lineNumber, tb.lineNumber);
  ASSERT_EQ(ta.historyCount, tb.historyCount);
  for (int i = 1; i <= ta.historyCount; ++i) EXPECT_EQ(HistoryLine(a.qv, i), HistoryLine(b.qv, i)) << i;
  EXPECT_EQ(ta.PromptContext, tb.PromptContext);
  EXPECT_EQ(ta.PromptTable, tb.PromptTable);
  EXPECT_EQ(ta.fg, tb.fg);
  EXPECT_EQ(ta.bg, tb.bg);
  EXPECT_EQ(ta.escapeOpen, tb.escapeOpen);
  EXPECT_EQ(ta.escapeBuffer, tb.escapeBuffer);
  EXPECT_EQ(da.CursorRow(), db.CursorRow());
  EXPECT_EQ(da.CursorCol(), db.CursorCol());
  EXPECT_EQ(ta.lastRow, tb.lastRow);
  EXPECT_EQ(ta.lastCol, tb.lastCol);
}

// Text that meets every place where a run must end early or where a
// sequence is cut: wraps on the bottom row, the 8th character of prompts,
// the long-line rule of the computer prompt, backspaces at column 1,
// abandoned, overlong and unknown sequences, clears, cursor moves past the
// window, control characters drawn as glyphs, a line longer than is kept.
std::string Awkward() {
  std::string s;
  s += "\x1b[2J\x1b[H\x1b[1;33m";
  for (int i = 0; i < 30; ++i) s += std::string(81 + i % 3, char('A' + i % 26)) + "\r\n";
  s += "Command [TL=00:00:00]:[12] (?=Help)? : C\r\n";
  s += "\x1b[35mComputer command [TL=00:00:00]:[12] (?=Help)? ";
  for (int i = 0; i < 300; ++i) s += char('0' + i % 10);
  s += "\r\n\x1b[0;32mCommand\x1b[1m [\x1b[0m12] more\b\b\b\bless\r\n";
  s += "\b\bx\x1b[6n\x1b[ 1m\x1b\x1b[1;31mred\x1b[" + std::string(70, '1') + "mplain\r\n";
  s += "\x1b[25;75Hcorner of the window past the bottom row\r\n";
  s += "\x1b[5;70H\x1b[44m\x1b[Kcleared\x1b[s\x1b[10;1Hmoved\x1b[u "
       "back\x1b[3Aup\x1b[2Bdown\x1b[4Cright\x1b[9Dleft";
  s += "\a\t\x01\xb3\xcd\xba glyphs\r\n";
  s += "Sector  : 1234 in uncharted space.\r\nPorts   : Ranger, Class 3 (SBB)\r\n";
  s += std::string(33000, 'y') + "\r\nWarps to Sector(s) :  2 - 3\r\n";
  s += "\x1b[0mCommand [TL=00:00:00]:[1234] (?=Help)? : ";
  return s;
}

struct Case {
  const char* name;
  std::string stream;
  int bottomRow;
};

std::vector<Case> Cases() {
  std::vector<Case> cases = {{"awkward", Awkward(), 24}, {"awkward_full_layout", Awkward(), 40}};
  std::error_code ignored;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(QV_GAMETEXT_DIR, ignored))
    files.push_back(entry);
  std::sort(files.begin(), files.end());
  std::string all;
  for (const auto& file : files)
    for (const std::string& chunk : gametext::Chunks(file.filename().string())) all += chunk;
  if (!all.empty()) cases.push_back({"captured", all, 24});
  return cases;
}

TEST(FeedRuns, ComeOutAsTheBytesFedOneByOne) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Fed byByte(c.bottomRow), inRuns(c.bottomRow);
    for (char ch : c.stream) TerminalFeed(byByte.qv, std::string_view(&ch, 1));
    // Cut at random places, from single bytes to long reads.
    std::mt19937 random(26);
    for (size_t at = 0; at < c.stream.size();) {
      const size_t n = std::min(c.stream.size() - at, size_t(1 + random() % (random() % 4 ? 40 : 3000)));
      TerminalFeedBytes(inRuns.qv, std::string_view(c.stream).substr(at, n));
      at += n;
    }
    ExpectSame(byByte, inRuns);
  }
}

}  // namespace
