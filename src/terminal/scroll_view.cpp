// The scroll-back view, its search and the mouse's selection.
#include "terminal/scroll_view.h"

#include <algorithm>

#include "core/qelvar.h"
#include "core/text.h"
#include "terminal/clipboard.h"
#include "ui/screen.h"

namespace {

constexpr int kWheelRows = 3;
// The longest text the search takes: it must fit the message bar with its hints.
constexpr size_t kLongestFind = 40;
// The view's own colours: the marker, the search's matches (the current one
// brighter), everything as foreground | background << 4.
constexpr uint8_t kMarkerColour = 0 | (3 << 4);
constexpr uint8_t kMatchColour = 0 | (3 << 4);
constexpr uint8_t kCurrentMatchColour = 0 | (14 << 4);

ScrollView& View(Qelvar& qv) { return qv.term.view; }
ScrollBack& Rows(Qelvar& qv) { return qv.term.scrollBack; }
int BandBottom(const ScrollView& v) { return 8 * v.rows - 1; }

// The window's rows the view covers: as the layout has them when it begins.
int WindowRows(Qelvar& qv) { return View(qv).on ? View(qv).rows : qv.screen.TerminalBottomRow; }
uint64_t NewestRow(Qelvar& qv) { return Rows(qv).LiveTop() + uint64_t(WindowRows(qv)) - 1; }

void Begin(Qelvar& qv) {
  ScrollView& v = View(qv);
  if (v.on) return;
  v.on = true;
  v.rows = qv.screen.TerminalBottomRow;
  v.top = Rows(qv).LiveTop();
  // Within a pass the page holds the live window: the view goes over it at
  // the pass's end, and every row of it is drawn then.
  qv.platform.display.ReadRows(0, BandBottom(v), v.covered);
  v.liveOnPage = true;
  v.drawnValid.fill(false);
}

void Note(Qelvar& qv, const std::string& text) {
  ClearMessageBar(qv);
  BarText(qv, (640 - 8 * static_cast<int>(text.size())) / 2, text);
  View(qv).noteShown = true;
}

bool InSelection(const ScrollView& v, uint64_t n, int col) {
  if (!v.selection) return false;
  uint64_t r1 = v.anchorRow, r2 = v.endRow;
  int c1 = v.anchorCol, c2 = v.endCol;
  if (r2 < r1 || (r1 == r2 && c2 < c1)) std::swap(r1, r2), std::swap(c1, c2);
  if (n < r1 || n > r2) return false;
  if (r1 == r2) return col >= c1 && col <= c2;
  if (n == r1) return col >= c1;
  if (n == r2) return col <= c2;
  return true;
}

// Row i of the view as it is to be drawn: the row's cells with the
// selection, the matches and the marker over them.
TextRow Composed(Qelvar& qv, int i) {
  ScrollView& v = View(qv);
  ScrollBack& s = Rows(qv);
  const uint64_t n = v.top + uint64_t(i) - 1;
  TextRow row = s.Row(n);
  for (int col = 1; col <= 80; ++col) {
    if (!InSelection(v, n, col)) continue;
    uint8_t& c = row.colour[size_t(col - 1)];
    const int fg = c & 15, bg = c >> 4;
    c = fg == bg ? uint8_t(0 | (7 << 4)) : uint8_t(bg | (fg << 4));
  }
  if (v.searching && !v.find.empty()) {
    // The occurrences that start on this row, and those that start on the
    // row before and run on into this one past the wrap.
    const int length = static_cast<int>(v.find.size());
    for (const uint64_t start : {n - 1, n}) {
      if (start + 1 == 0 || (start != n && !s.Row(start).wraps)) continue;
      for (int col : s.Matches(v.find, start)) {
        const bool current = v.found && v.foundRow == start && v.foundCol == col;
        const int from = start == n ? col : 1;
        const int to = std::min(start == n ? col + length - 1 : col + length - 81, 80);
        if (to >= from)
          std::fill(row.colour.begin() + (from - 1), row.colour.begin() + to,
                    current ? kCurrentMatchColour : kMatchColour);
      }
    }
  }
  if (i == 1 && v.top < s.LiveTop()) {
    // How far back the view is, and how much there is: rows up of rows kept.
    const std::string marker =
        " \x18 " + std::to_string(s.LiveTop() - v.top) + " / " + std::to_string(s.Kept()) + " ";
    const size_t at = 80 - marker.size();
    std::copy(marker.begin(), marker.end(), row.text.begin() + at);
    std::fill(row.colour.begin() + at, row.colour.end(), kMarkerColour);
  }
  return row;
}

// Draws the rows of the view that differ from what the page shows, each run
// of one colour with the terminal's own text drawing.
void DrawView(Qelvar& qv) {
  ScrollView& v = View(qv);
  Display& d = qv.platform.display;
  for (int i = 1; i <= v.rows; ++i) {
    const TextRow row = Composed(qv, i);
    const size_t slot = size_t(i - 1);
    if (v.drawnValid[slot] && v.drawn[slot] == row) continue;
    for (int a = 0; a < 80;) {
      int b = a + 1;
      while (b < 80 && row.colour[size_t(b)] == row.colour[size_t(a)]) ++b;
      const uint8_t c = row.colour[size_t(a)];
      d.DrawCells(std::string_view(row.text.data() + a, size_t(b - a)), 8 * a, 8 * (i - 1), c & 15, c >> 4);
      a = b;
    }
    v.drawn[slot] = row;
    v.drawnValid[slot] = true;
  }
}

// Moves the view by `delta` rows (up when negative). Reaching the live
// window ends the view when `mayEnd`, else the view stays on it (a drag or a
// search going on there).
void ScrollBy(Qelvar& qv, int64_t delta, bool mayEnd) {
  ScrollView& v = View(qv);
  ScrollBack& s = Rows(qv);
  if (delta < 0) {
    if (!v.on && s.Kept() == 0) {
      Note(qv, "Nothing to scroll back to yet");
      return;
    }
    Begin(qv);
    const uint64_t up = uint64_t(-delta);
    v.top = v.top - s.Oldest() > up ? v.top - up : s.Oldest();
    return;
  }
  if (!v.on) return;
  v.top += uint64_t(delta);
  if (v.top >= s.LiveTop()) {
    v.top = s.LiveTop();
    if (mayEnd) EndScrollView(qv);
  }
}

int PageRows(Qelvar& qv) { return std::max(WindowRows(qv) - 1, 1); }

// The cell under a page pixel: its column, and its row of the window (below
// 1 above the window).
void CellAt(const MouseEvent& event, int* row, int* col) {
  *col = std::clamp(event.x / 8 + 1, 1, 80);
  *row = event.y < 0 ? 0 : event.y / 8 + 1;
}

void Copy(Qelvar& qv) {
  ScrollView& v = View(qv);
  const std::string text = Rows(qv).Text(v.anchorRow, v.anchorCol, v.endRow, v.endCol);
  if (text.find_first_not_of(" \n") == std::string::npos) {
    Note(qv, "Nothing copied: only blanks are marked");
    return;
  }
  qv.platform.SetClipboard(text);
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  Note(qv, "Copied " + (lines > 1 ? std::to_string(lines) + " lines, " : std::string()) +
               std::to_string(text.size() - size_t(lines - 1)) + " characters to the clipboard");
}

void DrawSearchBar(Qelvar& qv) {
  ScrollView& v = View(qv);
  ClearMessageBar(qv);
  BarText(qv, 8, "Find back: " + v.find + "_", 14, 9);
  const std::string status = v.status.empty() ? "Enter: previous  ESC: back" : v.status;
  BarText(qv, 632 - 8 * static_cast<int>(status.size()), status, 15, 9);
}

void FindPrevious(Qelvar& qv) {
  ScrollView& v = View(qv);
  ScrollBack& s = Rows(qv);
  if (v.find.empty()) {
    v.status = "type the text to find";
    DrawSearchBar(qv);
    return;
  }
  const int rows = WindowRows(qv);
  const uint64_t fromRow = v.found ? v.foundRow : NewestRow(qv);
  const int fromCol = v.found ? v.foundCol : 81;
  uint64_t at = 0;
  int col = 0;
  bool wrapped = false;
  if (!s.FindBefore(v.find, fromRow, fromCol, rows, &at, &col, &wrapped)) {
    v.found = false;
    v.status = "not found";
    DrawSearchBar(qv);
    return;
  }
  v.found = true;
  v.foundRow = at;
  v.foundCol = col;
  Begin(qv);
  if (at < v.top || at >= v.top + uint64_t(v.rows)) {
    // The match goes to the middle of the window where there is room.
    const uint64_t half = uint64_t(v.rows / 2);
    v.top = std::min(std::max(at >= half ? at - half : 0, s.Oldest()), s.LiveTop());
  }
  if (wrapped)
    v.status = "wrapped past the oldest line";
  else if (at >= s.LiveTop())
    v.status = "on the live screen";
  else
    v.status = std::to_string(s.LiveTop() - at) + (s.LiveTop() - at == 1 ? " line up" : " lines up");
  DrawSearchBar(qv);
}

void EndSearch(Qelvar& qv) {
  ScrollView& v = View(qv);
  v.searching = false;
  v.find.clear();
  v.found = false;
  v.status.clear();
  ClearMessageBar(qv);
  EndScrollView(qv);
}

bool SearchKey(Qelvar& qv, const std::string& key) {
  ScrollView& v = View(qv);
  if (key == "\x1b") {
    EndSearch(qv);
    return true;
  }
  if (key == "\r" || key == ExtendedKey(Scan::F12)) {
    FindPrevious(qv);
    return true;
  }
  if (key == ExtendedKey(Scan::ShiftPgUp) || key == ExtendedKey(Scan::ShiftPgDn)) {
    ScrollBy(qv, key == ExtendedKey(Scan::ShiftPgUp) ? -PageRows(qv) : PageRows(qv), false);
    return true;
  }
  const unsigned char c = key.size() == 1 ? static_cast<unsigned char>(key[0]) : 0;
  if (key == "\b" || (c >= 32 && c != 127)) {
    if (key == "\b") {
      if (!v.find.empty()) v.find.pop_back();
    } else if (v.find.size() < kLongestFind) {
      v.find += key;
    }
    // A new text is looked for from the bottom again.
    v.found = false;
    v.status.clear();
    DrawSearchBar(qv);
    return true;
  }
  // Any other key leaves the search and does what it does.
  EndSearch(qv);
  return false;
}

}  // namespace

void ScrollViewSuspend(Qelvar& qv) {
  ScrollView& v = View(qv);
  if (!v.on || v.liveOnPage) return;
  qv.platform.display.SwapRows(0, BandBottom(v), v.covered, true);
  v.liveOnPage = true;
}

void ScrollViewResume(Qelvar& qv) {
  ScrollView& v = View(qv);
  if (!v.on) return;
  if (v.liveOnPage) {
    qv.platform.display.SwapRows(0, BandBottom(v), v.covered, true);
    v.liveOnPage = false;
  }
  // Rows that have left the scroll-back meanwhile are gone: the view keeps
  // to the oldest still kept.
  v.top = std::max(v.top, Rows(qv).Oldest());
  DrawView(qv);
}

void EndScrollView(Qelvar& qv) {
  ScrollView& v = View(qv);
  if (v.noteShown) {
    ClearMessageBar(qv);
    v.noteShown = false;
  }
  if (!v.on) return;
  if (!v.liveOnPage) qv.platform.display.SwapRows(0, BandBottom(v), v.covered, true);
  v.on = false;
  v.liveOnPage = false;
  v.selection = false;
  v.selecting = false;
  v.covered = {};
}

bool ScrollViewKey(Qelvar& qv, const std::string& key) {
  ScrollView& v = View(qv);
  if (key.empty()) return false;
  if (v.searching) return SearchKey(qv, key);
  if (key == ExtendedKey(Scan::ShiftPgUp)) {
    ScrollBy(qv, -PageRows(qv), true);
    return true;
  }
  if (key == ExtendedKey(Scan::ShiftPgDn)) {
    ScrollBy(qv, PageRows(qv), true);
    return true;
  }
  if (key == ExtendedKey(Scan::F12)) {
    if (v.noteShown) v.noteShown = false;
    v.searching = true;
    v.find.clear();
    v.found = false;
    v.status.clear();
    DrawSearchBar(qv);
    return true;
  }
  // A key for the game, or for a screen of the program: the live screen first.
  EndScrollView(qv);
  return false;
}

void TerminalMouse(Qelvar& qv, const MouseEvent& event) {
  ScrollView& v = View(qv);
  int row = 0, col = 0;
  CellAt(event, &row, &col);
  const bool inWindow = row >= 1 && row <= WindowRows(qv) && event.x >= 0 && event.x < 640;
  switch (event.kind) {
    case MouseEvent::WheelUp:
      ScrollBy(qv, -kWheelRows, true);
      break;
    case MouseEvent::WheelDown:
      ScrollBy(qv, kWheelRows, !v.searching && !v.selection);
      break;
    case MouseEvent::MiddleClick:
      if (!v.searching) EndScrollView(qv);
      Paste(qv);
      break;
    case MouseEvent::Press:
      if (!inWindow) break;
      if (v.noteShown && !v.searching) {
        ClearMessageBar(qv);
        v.noteShown = false;
      }
      Begin(qv);
      v.selection = false;
      v.selecting = true;
      v.moved = false;
      v.anchorRow = v.endRow = v.top + uint64_t(row) - 1;
      v.anchorCol = v.endCol = col;
      break;
    case MouseEvent::Drag:
    case MouseEvent::Release: {
      if (!v.selecting) break;
      // Past the window's top or bottom edge the drag takes the view along.
      if (row < 1) {
        if (event.kind == MouseEvent::Drag) ScrollBy(qv, -1, false);
        row = 1;
      } else if (row > v.rows) {
        if (event.kind == MouseEvent::Drag) ScrollBy(qv, 1, false);
        row = v.rows;
      }
      const uint64_t n = v.top + uint64_t(row) - 1;
      if (n != v.endRow || col != v.endCol) v.moved = true;
      v.endRow = n;
      v.endCol = col;
      v.selection = v.moved;
      if (event.kind == MouseEvent::Drag) break;
      v.selecting = false;
      if (!v.selection) {
        // A click marks nothing; on the live window it leaves the view.
        if (v.top >= Rows(qv).LiveTop() && !v.searching) EndScrollView(qv);
        break;
      }
      Copy(qv);
      break;
    }
    case MouseEvent::DoubleClick: {
      if (!inWindow) break;
      Begin(qv);
      const uint64_t n = v.top + uint64_t(row) - 1;
      v.selecting = false;
      if (!Rows(qv).WordAt(n, col, &v.anchorRow, &v.anchorCol, &v.endRow, &v.endCol)) {
        v.selection = false;
        if (v.top >= Rows(qv).LiveTop() && !v.searching) EndScrollView(qv);
        break;
      }
      v.selection = true;
      Copy(qv);
      break;
    }
  }
}
