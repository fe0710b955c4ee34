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
#include <string>
#include <string_view>
#include <vector>

// One text row of 80 cells: the character and its colours, foreground in the
// low four bits and background in the next three.
struct TextRow {
  std::array<char, 80> text;
  std::array<uint8_t, 80> colour;
  TextRow() { Blank(); }
  void Blank() {
    text.fill(' ');
    colour.fill(7);
  }
  bool IsBlank() const;
};

inline constexpr uint8_t CellColour(int fg, int bg) { return uint8_t((fg & 15) | ((bg & 7) << 4)); }

class ScrollBack {
 public:
  // Rows kept: at least the last 10,000 the terminal showed. The store is
  // one block of kLines rows, taken when the first row leaves the window, and
  // never grows: a flood keeps the newest rows at the same cost.
  static constexpr int kLines = 10000;
  // The window's rows as the terminal may use them (the 43 rows of the grid).
  static constexpr int kRows = 43;
  static constexpr size_t kStoreBytes = size_t(kLines) * sizeof(TextRow);

  // Cells drawn by the terminal at window row `row` (1-based), from column
  // `col`, all in one colour; what runs past column 80 is not a cell.
  void Put(int row, int col, std::string_view text, uint8_t colour);
  // Rows 1..bottom move up by one; row 1 goes into the scroll-back and row
  // `bottom` comes in blank.
  void ScrollUp(int bottom);
  // Rows 1..bottom are cleared (the game's clear screen): what they showed,
  // down to the last row holding any text, goes into the scroll-back first,
  // so a clear never takes a screen from the player.
  void Clear(int bottom);
  // The window becomes the rows first..first+count-1 of what it was (a
  // layout change): the rows above `first` go into the scroll-back, the rest
  // below the kept ones come in blank.
  void KeepRows(int first, int count);

  // Window row `row`, 1..kRows.
  const TextRow& Live(int row) const { return live_[order_[row - 1]]; }
  uint64_t Oldest() const { return pushed_ - uint64_t(count_); }
  uint64_t LiveTop() const { return pushed_; }
  int Kept() const { return count_; }
  // Row number `n`, from Oldest() to LiveTop() + kRows - 1 (a window row);
  // a blank row outside.
  const TextRow& Row(uint64_t n) const;

  // The text from (first, firstCol) to (last, lastCol), both cells included
  // and in either order, as it reads on the screen: each row's trailing
  // blanks left out, rows joined by line ends ("\n").
  std::string Text(uint64_t first, int firstCol, uint64_t last, int lastCol) const;
  // The word at (n, col): the run of letters, digits and _ ' - around it
  // (a sector number, a trader's name); false on a blank or a sign.
  bool WordAt(uint64_t n, int col, int* from, int* to) const;

  // The occurrence of `what` (letters in either case) that starts before
  // (n, col), searching back over rows n, n-1, ... down to Oldest() and then
  // on from the last row `bottom` of the window back down to n: the previous
  // one, wrapping at the oldest row. True with where it starts; *wrapped
  // says whether the search went past the oldest row to find it.
  bool FindBefore(std::string_view what, uint64_t n, int col, int bottom, uint64_t* at, int* atCol,
                  bool* wrapped) const;
  // Every column in row n where `what` starts.
  std::vector<int> Matches(std::string_view what, uint64_t n) const;

 private:
  void Push(const TextRow& row);

  std::array<TextRow, kRows> live_;
  // live_ slot of each window row: a scroll turns the order, no row moves.
  std::array<uint8_t, kRows> order_ = [] {
    std::array<uint8_t, kRows> o{};
    for (int i = 0; i < kRows; ++i) o[i] = uint8_t(i);
    return o;
  }();
  std::vector<TextRow> store_;  // a ring of kLines once the first row is pushed
  uint64_t pushed_ = 0;         // rows ever pushed
  int count_ = 0;               // rows kept, up to kLines
};
