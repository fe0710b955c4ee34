// What the terminal window shows as text, and the rows that have left it:
// the scroll-back. The display itself holds only pixels; this keeps the
// characters and their colours beside them, so that the rows the window
// scrolled away can be shown again, searched and copied.
//
// Every row the terminal ever showed has a number: the rows kept in the
// scroll-back come first (the oldest kept at Oldest()), then the window's rows
// 1..n from LiveTop() on. A number stays with its row while newer rows push it
// up, so a view or a selection anchored on a number keeps its text.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// One text row of 80 cells: the character and its colours, foreground in the
// low four bits and background in the next three.
struct TextRow {
  std::array<char, 80> text;
  std::array<uint8_t, 80> colour;
  // The line goes on at the start of the next row: the terminal wrapped it
  // after column 80. Searches and copies read the two rows as one line.
  bool wraps = false;
  TextRow() { Blank(); }
  void Blank() {
    text.fill(' ');
    colour.fill(7);
    wraps = false;
  }
  bool IsBlank() const;
  bool operator==(const TextRow&) const = default;
};

inline constexpr uint8_t CellColour(int fg, int bg) { return uint8_t((fg & 15) | ((bg & 7) << 4)); }

class ScrollBack {
 public:
  // Rows kept: at least the last 10,000 the terminal showed. The window's
  // rows and the kept ones are one ring of kLines + kRows rows, taken once:
  // a flood keeps the newest rows at the same cost, and a scroll only moves
  // the ring's start on (no row is copied).
  static constexpr int kLines = 10000;
  // The window's rows as the terminal may use them (the 43 rows of the grid).
  static constexpr int kRows = 43;
  static constexpr size_t kRingRows = size_t(kLines) + kRows;
  static constexpr size_t kStoreBytes = kRingRows * sizeof(TextRow);

  ScrollBack() : ring_(kRingRows) {}

  // Cells drawn by the terminal at window row `row` (1-based), from column
  // `col`, all in one colour; what runs past column 80 is not a cell.
  // Inline: the terminal keeps every cell it draws.
  void Put(int row, int col, std::string_view text, uint8_t colour) {
    if (unsigned(row - 1) >= unsigned(kRows) || unsigned(col - 1) >= 80u) return;
    TextRow& r = ring_[Slot(row)];
    const size_t n = text.size() < size_t(81 - col) ? text.size() : size_t(81 - col);
    std::memcpy(r.text.data() + (col - 1), text.data(), n);
    std::memset(r.colour.data() + (col - 1), colour, n);
  }
  // One cell: the terminal's path for a character fed alone.
  void Put(int row, int col, char c, uint8_t colour) {
    if (unsigned(row - 1) >= unsigned(kRows) || unsigned(col - 1) >= 80u) return;
    TextRow& r = ring_[Slot(row)];
    r.text[size_t(col - 1)] = c;
    r.colour[size_t(col - 1)] = colour;
  }
  // The line on window row `row` went on at the start of the next row.
  void MarkWrapped(int row) {
    if (unsigned(row - 1) < unsigned(kRows)) ring_[Slot(row)].wraps = true;
  }
  // Rows 1..bottom move up by one; row 1 goes into the scroll-back and row
  // `bottom` comes in blank. The terminal keeps the rows below its window
  // blank, so the whole ring moves on.
  void ScrollUp() { Push(1); }
  // Rows 1..bottom are cleared (the game's clear screen): what they showed,
  // down to the last row holding any text, goes into the scroll-back first,
  // so a clear never takes a screen from the player.
  void Clear(int bottom);
  // The window becomes the rows first..first+count-1 of what it was (a
  // layout change): the rows above `first` go into the scroll-back, the rest
  // below the kept ones come in blank.
  void KeepRows(int first, int count);

  // Window row `row`, 1..kRows.
  const TextRow& Live(int row) const { return ring_[Slot(row)]; }
  uint64_t Oldest() const { return pushed_ - uint64_t(count_); }
  uint64_t LiveTop() const { return pushed_; }
  int Kept() const { return count_; }
  // Row number `n`, from Oldest() to LiveTop() + kRows - 1 (a window row);
  // a blank row outside.
  const TextRow& Row(uint64_t n) const;

  // The text from (first, firstCol) to (last, lastCol), both cells included
  // and in either order, as it reads on the screen: each row's trailing
  // blanks left out, rows joined by line ends ("\n"); a row the terminal
  // wrapped runs on into the next without either, as the game sent it.
  std::string Text(uint64_t first, int firstCol, uint64_t last, int lastCol) const;
  // The word at (n, col): the run of letters, digits and _ ' - around it
  // (a sector number, a trader's name), also where the wrap split it over
  // two rows; false on a blank or a sign. It runs from (*fromRow, *from) to
  // (*toRow, *to).
  bool WordAt(uint64_t n, int col, uint64_t* fromRow, int* from, uint64_t* toRow, int* to) const;

  // The occurrence of `what` (letters in either case) that starts before
  // (n, col), searching back over rows n, n-1, ... down to Oldest() and then
  // on from the last row `bottom` of the window back down to n: the previous
  // one, wrapping at the oldest row. An occurrence the terminal's wrap split
  // over two rows counts, from where it starts. True with where it starts;
  // *wrapped says whether the search went past the oldest row to find it.
  bool FindBefore(std::string_view what, uint64_t n, int col, int bottom, uint64_t* at, int* atCol,
                  bool* wrapped) const;
  // Every column in row n where `what` starts (it may run on into the next
  // row where the terminal wrapped the line).
  std::vector<int> Matches(std::string_view what, uint64_t n) const;

 private:
  // `what` (letters in either case) starts at (n, col), running on into the
  // next row past a wrap.
  bool MatchesAt(std::string_view what, uint64_t n, int col) const;
  // The last column of row n at which `what` may start.
  int LastStart(std::string_view what, uint64_t n) const;

  // The window's first `rows` rows go into the scroll-back: the ring moves
  // on, and the slots it takes for the window's last rows come in blank.
  void Push(int rows);

  // The ring slot of window row `row`.
  size_t Slot(int row) const {
    const size_t slot = liveSlot_ + size_t(row - 1);
    return slot >= kRingRows ? slot - kRingRows : slot;
  }

  std::vector<TextRow> ring_;
  uint64_t pushed_ = 0;  // rows ever pushed
  size_t liveSlot_ = 0;  // pushed_ % kRingRows: the slot of window row 1
  int count_ = 0;        // rows kept, up to kLines
};
