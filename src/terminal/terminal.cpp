// The terminal: a small state machine fed the received bytes in order. It
// draws straight into the framebuffer (the window presents at its own pace),
// keeps no screen model of its own, and hands every completed line on. A run
// of text characters is drawn with one call, and an escape sequence that
// arrived whole is acted on without being copied; both do exactly what the
// byte-at-a-time path does for the same bytes.
#include "terminal/terminal.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/qelvar.h"
#include "core/text.h"
#include "terminal/capture.h"
#include "terminal/harvest.h"
#include "terminal/prompts.h"
#include "ui/screen.h"

namespace {

constexpr char kEsc = 27;
constexpr char kLf = 10;
constexpr char kCr = 13;
constexpr char kBackspace = 8;
// The longest line kept; a line-noise stream that never sends a LF must not
// grow the buffer without end. The game's own lines are far shorter.
constexpr size_t kMaxLine = 32767;

// ANSI colour numbers 0..7 in EGA colours.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Every cell the terminal draws is kept as text beside its pixels, for the
// scroll-back, the search and the mouse's selection.
void DrawCell(Qelvar& qv, int row, int col, char c) {
  TerminalState& t = qv.term;
  qv.platform.display.DrawText(std::string_view(&c, 1), 8 * (col - 1), 8 * (row - 1), t.fg & 15, t.bg);
  // Below the window (a cursor sent past it) nothing scrolls: no text is kept there.
  if (row <= qv.screen.TerminalBottomRow) t.scrollBack.Put(row, col, c, CellColour(t.fg, t.bg));
}

void DrawCellRun(Qelvar& qv, int row, int col, std::string_view text) {
  TerminalState& t = qv.term;
  qv.platform.display.DrawCells(text, 8 * (col - 1), 8 * (row - 1), t.fg & 15, t.bg);
  if (row <= qv.screen.TerminalBottomRow) t.scrollBack.Put(row, col, text, CellColour(t.fg, t.bg));
}

// One frame of the universe scan's decoration: a bouncing triangle with a
// fading trail of 20, inside the terminal's upper 640 x 200.
void AnimationFrame(Qelvar& qv) {
  TerminalState::Animation& a = qv.term.animation;
  Display& d = qv.platform.display;
  if (a.frame % 76 == 0) {
    d.Box(0, 0, 639, 201, 7);
    if (a.frame > 0) {
      a.colour = static_cast<int>(qv.platform.clock.Random() * 15) + 1;
      DrawStars(qv, 639, 162, 30, 7);
    }
  }
  ++a.frame;
  for (int i = 0; i < 6; ++i) {
    const int limit = (i % 2 == 0) ? 637 : 198;
    a.pos[i] += a.vel[i];
    if (a.pos[i] < 2) {
      a.pos[i] = 2;
      a.vel[i] = -a.vel[i];
    } else if (a.pos[i] > limit) {
      a.pos[i] = limit;
      a.vel[i] = -a.vel[i];
    }
  }
  auto triangle = [&](const std::array<int, 6>& p, int colour) {
    d.Line(p[0], p[1], p[2], p[3], colour);
    d.Line(p[2], p[3], p[4], p[5], colour);
    d.Line(p[4], p[5], p[0], p[1], colour);
  };
  if (a.count == 20) {
    triangle(a.trail[0], 0);
    std::move(a.trail.begin() + 1, a.trail.end(), a.trail.begin());
    --a.count;
  }
  a.trail[a.count++] = a.pos;
  triangle(a.pos, a.colour);
}

void PlainCharacter(Qelvar& qv, char c);

void GraphicRendition(TerminalState& t, std::string_view params) {
  while (!params.empty()) {
    const int v = ParseInt(params);
    if (v == 0) {
      t.fg = 7;
      t.bg = 0;
    } else if (v == 1) {
      t.fg |= 8;
    } else if (v == 2) {
      t.fg &= 23;
    } else if (v == 5) {
      t.fg |= 16;
    } else if (v == 7) {
      t.fg = 0;
      t.bg = 7;
    } else if (v == 8) {
      t.fg = 0;
      t.bg = 0;
    } else if (v >= 30 && v <= 37) {
      t.fg = (t.fg & 24) | kAnsiColour[v - 30];
    } else if (v >= 40 && v <= 47) {
      t.bg = kAnsiColour[v - 40];
    }
    const size_t semicolon = params.find(';');
    params = semicolon == std::string_view::npos ? std::string_view() : params.substr(semicolon + 1);
  }
}

// `sequence` is what came between ESC and the final letter; it normally
// starts with "[" and the parameters follow it.
void FinalCharacter(Qelvar& qv, std::string_view sequence, char final) {
  TerminalState& t = qv.term;
  Display& d = qv.platform.display;
  const std::string_view params = sequence.substr(sequence.empty() ? 0 : 1);
  const int n = ParseInt(params);
  const int moveBy = std::max(n, 1);
  const int row = d.CursorRow();
  const int col = d.CursorCol();
  switch (final) {
    case 'A':
      d.Locate(std::max(row - moveBy, 1), col);
      break;
    case 'B':
      d.Locate(std::min(row + moveBy, 25), col);
      break;
    case 'C':
      d.Locate(row, std::min(col + moveBy, 80));
      break;
    case 'D':
      d.Locate(row, std::max(col - moveBy, 1));
      break;
    case 'H':
    case 'f': {
      const size_t semicolon = params.find(';');
      const int newCol = semicolon == std::string_view::npos ? 1 : ParseInt(params.substr(semicolon + 1));
      d.Locate(std::clamp(n, 1, 25), std::clamp(newCol, 1, 80));
      break;
    }
    case 's':
      if (t.WatchMode == 0) {
        t.savedRow = row;
        t.savedCol = col;
      }
      break;
    case 'u':
      if (t.savedRow > 0) d.Locate(t.savedRow, t.savedCol);
      break;
    case 'J': {
      const int bottom = qv.screen.SplitLayout() ? 200 : 330;
      d.FillBox(0, 0, 639, bottom, 0);
      t.scrollBack.Clear(qv.screen.TerminalBottomRow);
      DrawStars(qv, 640, bottom - 16, 1, 100);
      d.Locate(1, 1);
      break;
    }
    case 'K': {
      // The game clears the rest of a line before it writes a message over
      // it; the message starts where the cursor stood.
      static const std::string kBlanks(80, ' ');
      DrawCellRun(qv, row, col, std::string_view(kBlanks).substr(0, size_t(81 - col)));
      d.Locate(row, col);
      break;
    }
    case 'h':
    case 'l':
      break;
    case 'm':
      GraphicRendition(t, params);
      break;
    default: {
      // A sequence we do not know (a cursor-position query, say) shows as the
      // text it was, without its letter, so the player sees what arrived.
      const std::string shown(sequence);
      t.escapeBuffer.clear();
      for (char ch : shown) PlainCharacter(qv, ch);
      break;
    }
  }
}

// A computer-prompt line of more than 80 characters (a long course plot, a
// port report) is cut into History and the capture file, so the readers of
// those see the game's lines no longer than the screen is wide. The screen
// itself shows the line whole: the wrap takes care of that.
void LongLineRule(Qelvar& qv) {
  TerminalState& t = qv.term;
  if (t.PromptContext != 2 || t.LineBuffer.size() <= 80) return;
  CaptureWrite(qv, t.LineBuffer);
  HistoryAdd(qv, t.LineBuffer);
  t.LineBuffer.assign(1, ' ');
  ++t.lineNumber;
}

// Moves the terminal window up one row; the freed bottom row gets a few stars.
void ScrollUp(Qelvar& qv) {
  const int bottom = qv.screen.TerminalBottomRow;
  qv.platform.display.ScrollWindow(1, 1, bottom, 80, 1, 0);
  qv.term.scrollBack.ScrollUp();
  DrawStars(qv, 640, 8, qv.screen.SplitLayout() ? 184 : 312, 5);
}

void LineFeed(Qelvar& qv) {
  TerminalState& t = qv.term;
  Display& d = qv.platform.display;
  const int bottom = qv.screen.TerminalBottomRow;
  if (t.WatchMode == 0) {
    d.Locate(d.CursorRow() + 1, 1);
    HarvestLine(qv);
    if (t.completedLine) t.completedLine(qv);
    CaptureWrite(qv, t.LineBuffer);
    HistoryAdd(qv, t.LineBuffer);
  } else {
    if (t.WatchMode == 12) {
      if (t.scanLine) t.scanLine(t.LineBuffer);
      AnimationFrame(qv);
    }
    d.Locate(std::min(t.lastRow, bottom), t.lastCol);
  }
  if (d.CursorRow() > bottom) {
    ScrollUp(qv);
    d.Locate(bottom, 1);
  }
  t.LineBuffer.clear();
  ++t.lineNumber;
  t.captureKept = 0;
}

void PlainCharacter(Qelvar& qv, char c) {
  TerminalState& t = qv.term;
  Display& d = qv.platform.display;
  LongLineRule(qv);
  if (c == kLf) {
    LineFeed(qv);
    return;
  }
  if (c == kCr) {
    // The game writes its unasked-for messages over the prompt line and draws
    // the warp animation with CRs, so CR goes back to column 1. The line it
    // was on is not over: LineBuffer keeps collecting until the LF.
    if (t.WatchMode == 0) d.Locate(d.CursorRow(), 1);
    return;
  }
  if (c == kBackspace) {
    const int r = d.CursorRow();
    const int k = d.CursorCol();
    // At column 1 there is nothing to take back on this row.
    if (k > 1) {
      DrawCell(qv, r, k - 1, ' ');
      d.Locate(r, k - 1);
    }
    if (!t.LineBuffer.empty()) t.LineBuffer.pop_back();
    return;
  }
  if (t.LineBuffer.size() < kMaxLine) t.LineBuffer += c;
  int r = d.CursorRow();
  int k = d.CursorCol();
  if (t.WatchMode == 0) {
    const int bottom = qv.screen.TerminalBottomRow;
    r = std::min(r, bottom);
    DrawCell(qv, r, k, c);
    if (++k >= 81) {
      k = 1;
      t.scrollBack.MarkWrapped(r);
      // A line wider than the window goes on at the start of the next row;
      // on the bottom row the window moves up for it, so the rest of the
      // line never lands on what was just drawn.
      if (++r > bottom) {
        ScrollUp(qv);
        r = bottom;
      }
    }
    if (t.LineBuffer.size() == 8) RecognisePrompt(qv);
  }
  d.Locate(r, k);
  t.lastRow = r;
  t.lastCol = k;
}

// Characters drawn in their cell as they are: everything but the four the
// terminal acts on.
bool Drawn(char c) { return c != kEsc && c != kLf && c != kCr && c != kBackspace; }

// A run of drawn characters at the start of `text` (text[0] is one), outside
// an escape sequence and with WatchMode 0: handled as PlainCharacter handles
// them one by one, with one drawing call for the run. The run ends where one
// of them would do more than draw and append: at the end of the row, at the
// 8th character of the line (prompt recognition), where the long-line rule
// would cut the line. Returns how many characters it took.
size_t DrawnRun(Qelvar& qv, std::string_view text) {
  TerminalState& t = qv.term;
  Display& d = qv.platform.display;
  LongLineRule(qv);
  const size_t had = t.LineBuffer.size();
  const int bottom = qv.screen.TerminalBottomRow;
  int r = std::min(d.CursorRow(), bottom);
  int k = d.CursorCol();
  size_t most = std::min(text.size(), size_t(81 - k));
  if (had < 8) most = std::min(most, 8 - had);
  // After the long-line rule a computer-prompt line holds at most 80
  // characters; the rule must see every one after the 80th.
  if (t.PromptContext == 2) most = std::min(most, 81 - had);
  size_t n = 1;
  while (n < most && Drawn(text[n])) ++n;
  if (had < kMaxLine) t.LineBuffer.append(text.data(), std::min(n, kMaxLine - had));
  DrawCellRun(qv, r, k, text.substr(0, n));
  const int lastCol = k + int(n) - 1;
  k += int(n);
  if (k >= 81) {
    k = 1;
    t.scrollBack.MarkWrapped(r);
    // A line wider than the window goes on at the start of the next row;
    // on the bottom row the window moves up for it, so the rest of the
    // line never lands on what was just drawn.
    if (++r > bottom) {
      ScrollUp(qv);
      r = bottom;
    }
  }
  if (t.LineBuffer.size() == 8) {
    // The cursor as it stood when the 8th character came.
    if (n > 1) d.Locate(std::min(d.CursorRow(), bottom), lastCol);
    RecognisePrompt(qv);
  }
  d.Locate(r, k);
  t.lastRow = r;
  t.lastCol = k;
  return n;
}

// An escape sequence that lies whole in `text` (text[0] is ESC): acted on
// straight from the text. Returns the characters it took, 0 when the text
// ends inside it (the characters then go through the escape buffer).
size_t WholeSequence(Qelvar& qv, std::string_view text) {
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (IsLetter(c)) {
      FinalCharacter(qv, text.substr(1, i - 1), c);
      return i + 1;
    }
    // A blank, a control character or a runaway sequence: line noise, dropped with it.
    if (static_cast<unsigned char>(c) <= 32 || i - 1 > 60) return i + 1;
  }
  return 0;
}

void FeedCharacter(Qelvar& qv, char c) {
  TerminalState& t = qv.term;
  if (t.escapeOpen) {
    if (IsLetter(c)) {
      FinalCharacter(qv, t.escapeBuffer, c);
      t.escapeBuffer.clear();
      t.escapeOpen = false;
    } else if (static_cast<unsigned char>(c) <= 32 || t.escapeBuffer.size() > 60) {
      // A blank, a control character or a runaway sequence: the game never
      // sends those inside a sequence, so it is line noise and is dropped.
      t.escapeBuffer.clear();
      t.escapeOpen = false;
    } else {
      t.escapeBuffer += c;
    }
    return;
  }
  if (c == kEsc) {
    t.escapeOpen = true;
    t.escapeBuffer.clear();
    return;
  }
  PlainCharacter(qv, c);
}

}  // namespace

void TerminalFeed(Qelvar& qv, std::string_view text) {
  if (text.size() == 1) return FeedCharacter(qv, text[0]);
  // A played-back text that carries an LF CR pair starts a fresh line after it.
  if (text.size() > 2) {
    const size_t pair = text.find("\n\r");
    if (pair != std::string_view::npos) text.remove_prefix(pair + 1);
  }
  TerminalFeedBytes(qv, text);
}

void TerminalFeedBytes(Qelvar& qv, std::string_view bytes) {
  TerminalState& t = qv.term;
  size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (!t.escapeOpen) {
      if (c == kEsc) {
        if (const size_t taken = WholeSequence(qv, bytes.substr(i))) {
          i += taken;
          continue;
        }
      } else if (t.WatchMode == 0 && Drawn(c)) {
        i += DrawnRun(qv, bytes.substr(i));
        continue;
      }
    }
    FeedCharacter(qv, c);
    ++i;
  }
}

void ToggleTerminalLayout(Qelvar& qv) {
  const bool wasSplit = qv.screen.SplitLayout();
  const int row = qv.platform.display.CursorRow();
  ToggleLayout(qv);
  // Back in the split layout the window shows the 24 rows that ended at the
  // cursor's row; those above it have left the window.
  if (!wasSplit) qv.term.scrollBack.KeepRows(row > 24 ? row - 23 : 1, 24);
}

void HistoryAdd(Qelvar& qv, std::string_view line) {
  TerminalState& t = qv.term;
  constexpr int kSize = static_cast<int>(std::tuple_size_v<decltype(t.History)>);
  int slot;
  if (t.historyCount < kSize) {
    slot = (t.historyStart + t.historyCount) % kSize;
    ++t.historyCount;
  } else {
    // The oldest line's place and memory take the newest, so a full history
    // takes a line without moving or allocating anything.
    slot = t.historyStart;
    t.historyStart = (t.historyStart + 1) % kSize;
  }
  t.History[slot].assign(line);
}

const std::string& HistoryLine(const Qelvar& qv, int i) {
  static const std::string kEmpty;
  const TerminalState& t = qv.term;
  if (i < 1 || i > t.historyCount) return kEmpty;
  return t.History[(t.historyStart + i - 1) % t.History.size()];
}
