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

bool MatchesAt(const TextRow& row, std::string_view what, int col) {
  if (what.empty() || col < 1 || col - 1 + int(what.size()) > 80) return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (Lower(row.text[size_t(col - 1) + i]) != Lower(what[i])) return false;
  return true;
}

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
  for (uint64_t n = first; n <= last; ++n) {
    const TextRow& row = Row(n);
    const int from = n == first ? std::clamp(firstCol, 1, 80) : 1;
    const int to = n == last ? std::clamp(lastCol, 1, 80) : 80;
    std::string piece(row.text.begin() + (from - 1), row.text.begin() + std::max(to, from - 1));
    while (!piece.empty() && ShowsBlank(piece.back())) piece.pop_back();
    if (n != first) out += '\n';
    out += piece;
  }
  return out;
}

bool ScrollBack::WordAt(uint64_t n, int col, int* from, int* to) const {
  const TextRow& row = Row(n);
  if (col < 1 || col > 80 || !WordCharacter(row.text[size_t(col - 1)])) return false;
  int a = col, b = col;
  while (a > 1 && WordCharacter(row.text[size_t(a - 2)])) --a;
  while (b < 80 && WordCharacter(row.text[size_t(b)])) ++b;
  *from = a;
  *to = b;
  return true;
}

std::vector<int> ScrollBack::Matches(std::string_view what, uint64_t n) const {
  std::vector<int> cols;
  const TextRow& row = Row(n);
  for (int col = 1; col + int(what.size()) - 1 <= 80; ++col)
    if (MatchesAt(row, what, col)) cols.push_back(col);
  return cols;
}

bool ScrollBack::FindBefore(std::string_view what, uint64_t n, int col, int bottom, uint64_t* at, int* atCol,
                            bool* wrapped) const {
  if (what.empty() || what.size() > 80) return false;
  const uint64_t newest = LiveTop() + uint64_t(std::clamp(bottom, 1, kRows)) - 1;
  n = std::clamp(n, Oldest(), newest);
  // Row n before col, then every row above it whole, rightmost first.
  auto lastBefore = [&](uint64_t row, int limit) {
    for (int c = std::min(limit, 81 - int(what.size())); c >= 1; --c)
      if (MatchesAt(Row(row), what, c)) return c;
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
