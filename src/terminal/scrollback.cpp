// The text beside the terminal's pixels: the window's rows and the ring of
// rows that have left it.
#include "terminal/scrollback.h"

#include <algorithm>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool WordCharacter(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  // The accented letters of the PC's set count as letters.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '\'' || c == '-' || (u >= 128 && u <= 165);
}

// Shows blank on the screen.
bool ShowsBlank(char c) { return c == ' ' || c == '\0'; }

}  // namespace

bool TextRow::IsBlank() const { return std::all_of(text.begin(), text.end(), ShowsBlank); }

void ScrollBack::Push(int rows) {
  for (int i = 0; i < rows; ++i) {
    ++pushed_;
    liveSlot_ = liveSlot_ + 1 == kRingRows ? 0 : liveSlot_ + 1;
    count_ = std::min(count_ + 1, kLines);
    // The slot the window's last row takes held the oldest kept row.
    ring_[Slot(kRows)].Blank();
  }
}

void ScrollBack::Clear(int bottom) {
  bottom = std::clamp(bottom, 1, kRows);
  int used = bottom;
  while (used > 0 && Live(used).IsBlank()) --used;
  Push(used);
  for (int r = 1; r <= bottom; ++r) ring_[Slot(r)].Blank();
}

void ScrollBack::KeepRows(int first, int count) {
  first = std::clamp(first, 1, kRows);
  count = std::clamp(count, 0, kRows);
  Push(first - 1);
  for (int r = count + 1; r <= kRows; ++r) ring_[Slot(r)].Blank();
}

const TextRow& ScrollBack::Row(uint64_t n) const {
  static const TextRow kBlank;
  if (n < Oldest() || n >= pushed_ + kRows) return kBlank;
  return ring_[n % kRingRows];
}

std::string ScrollBack::Text(uint64_t first, int firstCol, uint64_t last, int lastCol) const {
  if (last < first || (last == first && lastCol < firstCol)) {
    std::swap(first, last);
    std::swap(firstCol, lastCol);
  }
  std::string out;
  bool runsOn = false;  // the row before wrapped: this one goes on its line
  for (uint64_t n = first; n <= last; ++n) {
    const TextRow& row = Row(n);
    const int from = n == first ? std::clamp(firstCol, 1, 80) : 1;
    const int to = n == last ? std::clamp(lastCol, 1, 80) : 80;
    std::string piece(row.text.begin() + (from - 1), row.text.begin() + std::max(to, from - 1));
    // A blank before the wrap is the line's own: it stays.
    if (n == last || !row.wraps)
      while (!piece.empty() && ShowsBlank(piece.back())) piece.pop_back();
    if (n != first && !runsOn) out += '\n';
    out += piece;
    runsOn = row.wraps;
  }
  return out;
}

bool ScrollBack::WordAt(uint64_t n, int col, uint64_t* fromRow, int* from, uint64_t* toRow, int* to) const {
  if (col < 1 || col > 80 || !WordCharacter(Row(n).text[size_t(col - 1)])) return false;
  uint64_t a = n, b = n;
  int ac = col, bc = col;
  // Back over the row's start into the row before where that one wrapped,
  // and on past the row's end where this one did.
  for (;;) {
    if (ac > 1 && WordCharacter(Row(a).text[size_t(ac - 2)])) {
      --ac;
    } else if (ac == 1 && a > Oldest() && Row(a - 1).wraps && WordCharacter(Row(a - 1).text[79])) {
      --a;
      ac = 80;
    } else {
      break;
    }
  }
  for (;;) {
    if (bc < 80 && WordCharacter(Row(b).text[size_t(bc)])) {
      ++bc;
    } else if (bc == 80 && Row(b).wraps && WordCharacter(Row(b + 1).text[0])) {
      ++b;
      bc = 1;
    } else {
      break;
    }
  }
  *fromRow = a, *from = ac, *toRow = b, *to = bc;
  return true;
}

bool ScrollBack::MatchesAt(std::string_view what, uint64_t n, int col) const {
  if (what.empty() || col < 1 || col > 80) return false;
  const TextRow* row = &Row(n);
  for (size_t i = 0; i < what.size(); ++i, ++col) {
    if (col > 80) {
      if (!row->wraps) return false;
      row = &Row(++n);
      col = 1;
    }
    if (Lower(row->text[size_t(col - 1)]) != Lower(what[i])) return false;
  }
  return true;
}

int ScrollBack::LastStart(std::string_view what, uint64_t n) const {
  return Row(n).wraps ? 80 : 81 - int(what.size());
}

std::vector<int> ScrollBack::Matches(std::string_view what, uint64_t n) const {
  std::vector<int> cols;
  for (int col = 1; col <= LastStart(what, n); ++col)
    if (MatchesAt(what, n, col)) cols.push_back(col);
  return cols;
}

bool ScrollBack::FindBefore(std::string_view what, uint64_t n, int col, int bottom, uint64_t* at, int* atCol,
                            bool* wrapped) const {
  if (what.empty() || what.size() > 80) return false;
  const uint64_t newest = LiveTop() + uint64_t(std::clamp(bottom, 1, kRows)) - 1;
  n = std::clamp(n, Oldest(), newest);
  // Row n before col, then every row above it whole, rightmost first.
  auto lastBefore = [&](uint64_t row, int limit) {
    for (int c = std::min(limit, LastStart(what, row)); c >= 1; --c)
      if (MatchesAt(what, row, c)) return c;
    return 0;
  };
  for (uint64_t r = n + 1; r-- > Oldest();) {
    if (int c = lastBefore(r, r == n ? col - 1 : 80)) {
      *at = r, *atCol = c, *wrapped = false;
      return true;
    }
  }
  // Past the oldest row the search goes on from the newest, down to where it began.
  for (uint64_t r = newest + 1; r-- > n;) {
    int c = lastBefore(r, 80);
    if (r == n && c < col) c = 0;
    if (c) {
      *at = r, *atCol = c, *wrapped = true;
      return true;
    }
  }
  return false;
}
