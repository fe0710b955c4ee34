// The scroll-back's text: rows leaving the window, the ring that keeps the
// newest of them, selections, words and the search back through them.
#include "terminal/scrollback.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lines "line FROM" .. "line TO" shown one per row of a window of `rows`
// rows below row `row`, scrolling as a terminal does at its bottom row.
// Returns the row of the last one.
int ShowLines(ScrollBack& s, int rows, int row, int from, int to) {
  for (int i = from; i <= to; ++i) {
    if (row == rows)
      s.ScrollUp();
    else
      ++row;
    s.Put(row, 1, "line " + std::to_string(i), CellColour(7, 0));
  }
  return row;
}

std::string RowText(const ScrollBack& s, uint64_t n) { return s.Text(n, 1, n, 80); }

TEST(ScrollBack, KeepsTheNewestRowsOfAFloodInOrder) {
  ScrollBack s;
  ShowLines(s, 24, 0, 1, 15000);
  // 15,000 lines through a 24-row window: 14,976 left it, the newest 10,000 kept.
  EXPECT_EQ(s.Kept(), ScrollBack::kLines);
  EXPECT_EQ(s.LiveTop(), 14976u);
  EXPECT_EQ(RowText(s, s.Oldest()), "line 4977");
  EXPECT_EQ(RowText(s, s.LiveTop() - 1), "line 14976");
  EXPECT_EQ(RowText(s, s.LiveTop()), "line 14977");
  EXPECT_EQ(RowText(s, s.LiveTop() + 23), "line 15000");
  // Outside what is kept a row reads blank.
  EXPECT_EQ(RowText(s, s.Oldest() - 1), "");
  EXPECT_EQ(ScrollBack::kStoreBytes, (10000 + 43) * sizeof(TextRow));
}

TEST(ScrollBack, ColoursAndCellsStayWhereTheyWereDrawn) {
  ScrollBack s;
  s.Put(1, 5, "Warps", CellColour(10, 0));
  s.Put(1, 78, "xyz!", CellColour(14, 4));  // past column 80 nothing is kept
  s.ScrollUp();
  const TextRow& row = s.Row(s.Oldest());
  EXPECT_EQ(std::string(row.text.data() + 4, 5), "Warps");
  EXPECT_EQ(row.colour[4], CellColour(10, 0));
  EXPECT_EQ(row.colour[3], CellColour(7, 0));
  EXPECT_EQ(std::string(row.text.data() + 77, 3), "xyz");
  EXPECT_EQ(row.colour[79], CellColour(14, 4));
  EXPECT_TRUE(s.Live(24).IsBlank());
}

TEST(ScrollBack, AClearAndALayoutChangeKeepWhatLeavesTheWindow) {
  ScrollBack s;
  ShowLines(s, 40, 0, 1, 30);
  s.Clear(40);  // rows 1..30 hold text, 31..40 are blank: 30 rows go back
  EXPECT_EQ(s.Kept(), 30);
  EXPECT_EQ(RowText(s, s.LiveTop() - 1), "line 30");
  EXPECT_TRUE(s.Live(1).IsBlank());

  EXPECT_EQ(ShowLines(s, 40, 0, 31, 65), 35);
  // Back to 24 rows showing the rows that ended at the cursor's row 35.
  s.KeepRows(12, 24);
  EXPECT_EQ(s.Kept(), 41);
  EXPECT_EQ(RowText(s, s.LiveTop() - 1), "line 41");
  EXPECT_EQ(RowText(s, s.LiveTop()), "line 42");
  EXPECT_EQ(RowText(s, s.LiveTop() + 23), "line 65");
  EXPECT_TRUE(s.Live(25).IsBlank());
}

TEST(ScrollBack, ASelectionReadsAsTheScreenShowsIt) {
  ScrollBack s;
  s.Put(1, 1, "Sector  : 1234 in uncharted space.", CellColour(7, 0));
  s.Put(2, 1, "Warps to Sector(s) :  (2) - 3", CellColour(10, 0));
  s.ScrollUp();
  s.ScrollUp();
  s.Put(1, 1, "Command [TL=00:00:00]:[1234] (?=Help)? :", CellColour(5, 0));
  const uint64_t first = s.Oldest();
  // From the scroll-back across into the window: trailing blanks are not text.
  EXPECT_EQ(s.Text(first, 11, s.LiveTop(), 7),
            "1234 in uncharted space.\nWarps to Sector(s) :  (2) - 3\nCommand");
  // Either end may come first; one cell is one character.
  EXPECT_EQ(s.Text(s.LiveTop(), 7, first, 11), s.Text(first, 11, s.LiveTop(), 7));
  EXPECT_EQ(s.Text(first, 1, first, 1), "S");

  uint64_t fromRow = 0, toRow = 0;
  int from = 0, to = 0;
  ASSERT_TRUE(s.WordAt(first, 12, &fromRow, &from, &toRow, &to));
  EXPECT_EQ(s.Text(fromRow, from, toRow, to), "1234");
  ASSERT_TRUE(s.WordAt(first + 1, 24, &fromRow, &from, &toRow, &to));  // the 2 inside "(2)"
  EXPECT_EQ(s.Text(fromRow, from, toRow, to), "2");
  EXPECT_FALSE(s.WordAt(first, 7, &fromRow, &from, &toRow, &to));  // a blank
  EXPECT_FALSE(s.WordAt(first, 9, &fromRow, &from, &toRow, &to));  // a colon
}

// A line longer than the window is wide goes on at the start of the next
// row: searched, copied and double-clicked, the two rows are one line, where
// two rows the game sent as two lines stay two.
TEST(ScrollBack, ALineTheTerminalWrappedReadsAsOneLine) {
  // "...Sector 1234 in..." with the wrap between "12" and "34", a blank in
  // column 80 of the second line's first row.
  const std::string head = std::string(67, '-') + " to Sector 12";
  const std::string line2 = std::string(79, '=') + " ";
  for (bool wrapped : {true, false}) {
    SCOPED_TRACE(wrapped ? "wrapped" : "two lines");
    ScrollBack s;
    s.Put(1, 1, head, CellColour(7, 0));
    s.Put(2, 1, "34 in the Sol system.", CellColour(7, 0));
    s.Put(3, 1, line2, CellColour(7, 0));
    s.Put(4, 1, "end", CellColour(7, 0));
    if (wrapped) s.MarkWrapped(1), s.MarkWrapped(3);
    const uint64_t n = s.LiveTop();
    uint64_t at = 0;
    int col = 0;
    bool past = false;
    EXPECT_EQ(s.FindBefore("sector 1234 in", n + 4, 1, 24, &at, &col, &past), wrapped);
    if (wrapped) {
      EXPECT_EQ(at, n);
      EXPECT_EQ(col, 72);
      EXPECT_EQ(s.Matches("1234", n), std::vector<int>{79});
    }
    EXPECT_EQ(s.Text(n, 72, n + 1, 2), wrapped ? "Sector 1234" : "Sector 12\n34");
    // The blank before the wrap is the line's own.
    EXPECT_EQ(s.Text(n + 2, 78, n + 3, 3), wrapped ? "== end" : "==\nend");
    uint64_t fromRow = 0, toRow = 0;
    int from = 0, to = 0;
    ASSERT_TRUE(s.WordAt(n + 1, 1, &fromRow, &from, &toRow, &to));
    EXPECT_EQ(s.Text(fromRow, from, toRow, to), wrapped ? "1234" : "34");
    ASSERT_TRUE(s.WordAt(n, 80, &fromRow, &from, &toRow, &to));
    EXPECT_EQ(s.Text(fromRow, from, toRow, to), wrapped ? "1234" : "12");
  }
  // A row that leaves the window keeps its mark; a clear takes it away.
  ScrollBack s;
  s.Put(1, 1, std::string(80, 'x'), CellColour(7, 0));
  s.MarkWrapped(1);
  s.ScrollUp();
  EXPECT_TRUE(s.Row(s.Oldest()).wraps);
  s.Put(1, 1, "y", CellColour(7, 0));
  s.MarkWrapped(1);
  s.Clear(24);
  EXPECT_FALSE(s.Live(1).wraps);
}

TEST(ScrollBack, SearchFindsThePreviousOccurrenceAndWrapsAtTheOldest) {
  ScrollBack s;
  ShowLines(s, 24, 0, 1, 15000);
  const uint64_t bottom = s.LiveTop() + 23;
  uint64_t at = 0;
  int col = 0;
  bool wrapped = false;
  // From below the window's last row, the newest first.
  ASSERT_TRUE(s.FindBefore("LINE 1499", bottom + 1, 1, 24, &at, &col, &wrapped));
  EXPECT_EQ(RowText(s, at), "line 14999");
  EXPECT_FALSE(wrapped);
  ASSERT_TRUE(s.FindBefore("line 1499", at, col, 24, &at, &col, &wrapped));
  EXPECT_EQ(RowText(s, at), "line 14998");
  // Lines 4977.. are kept: "line 5000" is the oldest "line 500" match; after
  // it the search wraps round to the newest again.
  ASSERT_TRUE(s.FindBefore("line 500", bottom + 1, 1, 24, &at, &col, &wrapped));
  EXPECT_EQ(RowText(s, at), "line 5009");
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(s.FindBefore("line 500", at, col, 24, &at, &col, &wrapped));
  EXPECT_EQ(RowText(s, at), "line 5000");
  EXPECT_FALSE(wrapped);
  ASSERT_TRUE(s.FindBefore("line 500", at, col, 24, &at, &col, &wrapped));
  EXPECT_EQ(RowText(s, at), "line 5009");
  EXPECT_TRUE(wrapped);
  // A text that is nowhere, and the one occurrence found again after wrapping.
  EXPECT_FALSE(s.FindBefore("line 4976", bottom + 1, 1, 24, &at, &col, &wrapped));
  ASSERT_TRUE(s.FindBefore("line 4977", bottom + 1, 1, 24, &at, &col, &wrapped));
  ASSERT_TRUE(s.FindBefore("line 4977", at, col, 24, &at, &col, &wrapped));
  EXPECT_EQ(at, s.Oldest());
  EXPECT_TRUE(wrapped);
}

TEST(ScrollBack, MatchesInARowFromTheLeftAndBeforeAColumn) {
  ScrollBack s;
  s.Put(3, 1, "(2) - (23) - (2)", CellColour(7, 0));
  const uint64_t n = s.LiveTop() + 2;
  EXPECT_EQ(s.Matches("(2", n), (std::vector<int>{1, 7, 14}));
  uint64_t at = 0;
  int col = 0;
  bool wrapped = false;
  ASSERT_TRUE(s.FindBefore("(2", n, 14, 24, &at, &col, &wrapped));
  EXPECT_EQ(col, 7);
  EXPECT_FALSE(wrapped);
}

}  // namespace
