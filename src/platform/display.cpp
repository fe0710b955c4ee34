// The EGA screen in plain memory. Every operation draws into a page buffer of
// colour indexes; nothing here knows about windows. The terminal draws every
// received character through DrawText, so the one-character path is kept free
// of allocation and per-pixel branching, and it scrolls its window at every
// line feed, so a scroll across the whole width only turns the row order.
#include "platform/display.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/font.h"
#include "platform/host.h"

const uint32_t kEgaPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

constexpr int kW = Display::kWidth;
constexpr int kH = Display::kHeight;
constexpr int kColumns = 80;

// For each glyph row byte, eight bytes in screen order: 0xFF where the bit is
// set (most significant bit = leftmost pixel). A row is then drawn with two
// masks and one 8-byte store.
constexpr std::array<uint64_t, 256> MakeExpand() {
  std::array<uint64_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    std::array<uint8_t, 8> bytes{};
    for (int i = 0; i < 8; ++i) bytes[i] = (v & (0x80 >> i)) ? 0xFF : 0x00;
    table[v] = std::bit_cast<uint64_t>(bytes);
  }
  return table;
}
constexpr std::array<uint64_t, 256> kExpand = MakeExpand();
constexpr uint64_t kSpread = 0x0101010101010101ull;

// The PC's CIRCLE on this screen keeps circles round on a 4:3 monitor: the
// horizontal radius is the one given and the vertical one is scaled by
// (4/3) * (350/640), so 100 across is 73 down.
constexpr double kCircleAspect = (4.0 / 3.0) * (350.0 / 640.0);
// Beyond this radius a circle is drawn per screen column and row instead.
constexpr int64_t kLargestWalkedRadius = int64_t(1) << 19;

inline bool Inside(int x, int y) { return unsigned(x) < unsigned(kW) && unsigned(y) < unsigned(kH); }

// One character cell: the glyph in fg over bg (opaque), or the glyph's set
// pixels exclusive-or'ed with fg.
// `t` is the surface's pixels and `rowStart` its row map.
[[gnu::always_inline]] inline void PaintGlyph(uint8_t* t, const uint32_t* rowStart, const uint8_t* rows,
                                              int h, int x, int y, int fg, int bg, bool xorMode) {
  uint64_t fgRep = uint64_t(fg) * kSpread, bgRep = uint64_t(bg) * kSpread;
  if (x >= 0 && x <= kW - 8 && y >= 0 && y <= kH - h) {
    t += x;
    rowStart += y;
    if (xorMode) {
      for (int r = 0; r < h; ++r) {
        uint8_t* p = t + rowStart[r];
        uint64_t out;
        std::memcpy(&out, p, 8);
        out ^= kExpand[rows[r]] & fgRep;
        std::memcpy(p, &out, 8);
      }
    } else {
      for (int r = 0; r < h; ++r) {
        uint64_t mask = kExpand[rows[r]];
        uint64_t out = (mask & fgRep) | (~mask & bgRep);
        std::memcpy(t + rowStart[r], &out, 8);
      }
    }
    return;
  }
  for (int r = 0; r < h; ++r) {
    int py = y + r;
    if (unsigned(py) >= unsigned(kH)) continue;
    for (int i = 0; i < 8; ++i) {
      int px = x + i;
      if (unsigned(px) >= unsigned(kW)) continue;
      bool on = rows[r] & (0x80 >> i);
      uint8_t& p = t[rowStart[py] + px];
      if (xorMode)
        p = on ? uint8_t(p ^ fg) : p;
      else
        p = uint8_t(on ? fg : bg);
    }
  }
}

}  // namespace

Display::Surface::Surface() : pixels(size_t(kW) * kH, 0) {
  for (int y = 0; y < kH; ++y) rowStart[y] = uint32_t(y * kW);
}

void Display::Surface::Clear() {
  std::fill(pixels.begin(), pixels.end(), 0);
  for (int y = 0; y < kH; ++y) rowStart[y] = uint32_t(y * kW);
  ordered = true;
  Changed(0, kH - 1);
}

// Moves every row to its place in screen order, following each cycle of the
// row map with one row held aside, so the pixels never change address.
void Display::Surface::PutInOrder() {
  if (ordered) return;
  std::array<bool, kH> placed{};
  uint8_t held[kW];
  uint8_t* base = pixels.data();
  for (int start = 0; start < kH; ++start) {
    if (placed[start]) continue;
    placed[start] = true;
    int from = int(rowStart[start] / kW);
    if (from == start) continue;
    // Slot `start` holds some other row; it goes aside until its cycle closes.
    std::memcpy(held, base + size_t(start) * kW, kW);
    int slot = start;
    while (from != start) {
      std::memcpy(base + size_t(slot) * kW, base + size_t(from) * kW, kW);
      slot = from;
      placed[slot] = true;
      from = int(rowStart[slot] / kW);
    }
    std::memcpy(base + size_t(slot) * kW, held, kW);
  }
  for (int y = 0; y < kH; ++y) rowStart[y] = uint32_t(y * kW);
  ordered = true;
}

Display::Display() = default;

Display::Surface& Display::Target() { return textMode_ ? textScreen_ : pages_[drawPage_]; }
const Display::Surface& Display::Target() const { return textMode_ ? textScreen_ : pages_[drawPage_]; }

// One increment per operation that may change what the monitor shows; the
// rows it may have changed are noted on the surface drawn on.
void Display::Touch(int y0, int y1) {
  if (textMode_ || drawPage_ == shownPage_) ++generation_;
  Target().Changed(y0, y1);
}

// Whole rows y0..y1 in one colour: the rows that lie one after another in
// memory (all of them, unless a scroll turned the row order) in one go.
void Display::Surface::FillRows(int y0, int y1, uint8_t colour) {
  while (y0 <= y1) {
    int end = y0;
    while (end < y1 && rowStart[end + 1] == rowStart[end] + kW) ++end;
    std::memset(Row(y0), colour, size_t(end - y0 + 1) * kW);
    y0 = end + 1;
  }
}

void Display::Surface::Changed(int y0, int y1) {
  y0 = std::max(y0, 0);
  y1 = std::min(y1, kH - 1);
  if (y0 > y1) return;
  changedTop = std::min(changedTop, y0);
  changedBottom = std::max(changedBottom, y1);
}

bool Display::TakeShownChanges(int* top, int* bottom) const {
  Surface& s = textMode_ ? textScreen_ : pages_[shownPage_];
  // Another picture shown since the last look: all of it is new.
  if (&s != lastTaken_) s.Changed(0, kH - 1);
  lastTaken_ = &s;
  if (s.changedTop > s.changedBottom) return false;
  *top = s.changedTop;
  *bottom = s.changedBottom;
  s.changedTop = kH;
  s.changedBottom = -1;
  return true;
}

void Display::SetDrawPage(int page) {
  if (page == 0 || page == 1) drawPage_ = page;
}
int Display::DrawPage() const { return drawPage_; }

void Display::SetShownPage(int page) {
  if ((page == 0 || page == 1) && page != shownPage_) {
    shownPage_ = page;
    ++generation_;
  }
}
int Display::ShownPage() const { return shownPage_; }

void Display::CopyPage(int from, int to) {
  if (from < 0 || from > 1 || to < 0 || to > 1 || from == to) return;
  pages_[to] = pages_[from];
  pages_[to].Changed(0, kH - 1);
  if (!textMode_ && to == shownPage_) ++generation_;
}

const uint8_t* Display::Pixels(int page) const {
  Surface& s = pages_[page & 1];
  s.PutInOrder();
  return s.pixels.data();
}
const uint8_t* Display::ShownPixels() const {
  Surface& s = textMode_ ? textScreen_ : pages_[shownPage_];
  s.PutInOrder();
  return s.pixels.data();
}
uint64_t Display::Generation() const { return generation_; }

void Display::SetPixel(int x, int y, int colour) {
  if (!Inside(x, y)) return;
  Target().Row(y)[x] = uint8_t(colour & 15);
  Touch(y, y);
}

int Display::GetPixel(int x, int y) const { return Inside(x, y) ? Target().Row(y)[x] : 0; }

void Display::HLine(Surface& t, int x1, int x2, int y, int colour) {
  if (unsigned(y) >= unsigned(kH)) return;
  if (x1 > x2) std::swap(x1, x2);
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kW - 1);
  if (x1 <= x2) std::memset(t.Row(y) + x1, colour & 15, x2 - x1 + 1);
}

void Display::Line(int x1, int y1, int x2, int y2, int colour) {
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  Surface& t = Target();
  uint8_t c = uint8_t(colour & 15);
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (Inside(x1, y1)) t.Row(y1)[x1] = c;
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
  Touch(top, bottom);
}

void Display::Box(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Surface& t = Target();
  HLine(t, x1, x2, y1, colour);
  HLine(t, x1, x2, y2, colour);
  for (int y = std::max(y1, 0); y <= std::min(y2, kH - 1); ++y) {
    if (unsigned(x1) < unsigned(kW)) t.Row(y)[x1] = uint8_t(colour & 15);
    if (unsigned(x2) < unsigned(kW)) t.Row(y)[x2] = uint8_t(colour & 15);
  }
  Touch(y1, y2);
}

void Display::FillBox(int x1, int y1, int x2, int y2, int colour) {
  if (y1 > y2) std::swap(y1, y2);
  Surface& t = Target();
  if (std::min(x1, x2) <= 0 && std::max(x1, x2) >= kW - 1)
    t.FillRows(std::max(y1, 0), std::min(y2, kH - 1), uint8_t(colour & 15));
  else
    for (int y = std::max(y1, 0); y <= std::min(y2, kH - 1); ++y) HLine(t, x1, x2, y, colour);
  Touch(y1, y2);
}

void Display::Circle(int cx, int cy, int radius, int colour) {
  Surface& t = Target();
  uint8_t c = uint8_t(colour & 15);
  auto plot4 = [&](int dx, int dy) {
    const int xs[2] = {cx + dx, cx - dx}, ys[2] = {cy + dy, cy - dy};
    for (int x : xs)
      for (int y : ys)
        if (Inside(x, y)) t.Row(y)[x] = c;
  };
  int64_t a = std::abs(int64_t(radius));
  int64_t b = std::llround(double(a) * kCircleAspect);
  if (b == 0) {
    HLine(t, int(cx - a), int(cx + a), cy, colour);
    Touch(cy, cy);
    return;
  }
  // A circle wholly off the screen, or one that holds the whole screen (and a
  // pixel or two around it) inside, shows nothing: no need to walk it.
  if (cx + a < 0 || cx - a >= kW || cy + b < 0 || cy - b >= kH) return;
  auto within = [&](double x, double y) {
    double u = (x - cx) / double(a - 2), v = (y - cy) / double(b - 2);
    return a > 2 && b > 2 && u * u + v * v < 1;
  };
  if (within(-2, -2) && within(kW + 1, -2) && within(-2, kH + 1) && within(kW + 1, kH + 1)) return;
  if (a > kLargestWalkedRadius) {
    // What is left of a giant circle is a gentle arc across the screen:
    // plot it per screen column and per screen row instead of walking
    // millions of points that lie off the screen.
    for (int x = 0; x < kW; ++x) {
      double u = double(int64_t(x) - cx) / double(a);
      if (u * u > 1) continue;
      int64_t dy = std::llround(double(b) * std::sqrt(1 - u * u));
      for (int64_t y : {cy - dy, cy + dy})
        if (y >= 0 && y < kH) t.Row(int(y))[x] = c;
    }
    for (int y = 0; y < kH; ++y) {
      double v = double(int64_t(y) - cy) / double(b);
      if (v * v > 1) continue;
      int64_t dx = std::llround(double(a) * std::sqrt(1 - v * v));
      for (int64_t x : {cx - dx, cx + dx})
        if (x >= 0 && x < kW) t.Row(y)[x] = c;
    }
    Touch(0, kH - 1);
    return;
  }
  // Midpoint ellipse in 64-bit integers: with the radius walked kept below
  // 2^19 the error terms (about 8 a^3) stay far inside their range.
  int64_t a2 = a * a, b2 = b * b;
  int64_t x = 0, y = b;
  // Region 1: the slope is shallower than -1.
  int64_t d = 4 * b2 - 4 * a2 * b + a2;
  while (b2 * x <= a2 * y) {
    plot4(int(x), int(y));
    if (d >= 0) {
      d -= 8 * a2 * (y - 1);
      --y;
    }
    d += 4 * b2 * (2 * x + 3);
    ++x;
  }
  // Region 2: steeper, step in y.
  x = a;
  y = 0;
  d = 4 * a2 - 4 * b2 * a + b2;
  while (a2 * y <= b2 * x) {
    plot4(int(x), int(y));
    if (d >= 0) {
      d -= 8 * b2 * (x - 1);
      --x;
    }
    d += 4 * a2 * (2 * y + 3);
    ++y;
  }
  Touch(int(std::max<int64_t>(cy - b, -1)), int(std::min<int64_t>(cy + b, kH)));
}

void Display::FloodFill(int x, int y, const std::vector<uint8_t>& tile, int border) {
  int rows = int(tile.size() / 4);
  if (rows == 0 || !Inside(x, y)) return;
  Surface& t = Target();
  uint8_t b = uint8_t(border & 15);
  if (t.Row(y)[x] == b) return;
  // The colour of every tile position, one byte per pixel.
  std::vector<uint8_t> pattern(rows * 8);
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < 8; ++i) {
      int c = 0;
      for (int plane = 0; plane < 4; ++plane)
        if (tile[r * 4 + plane] & (0x80 >> i)) c |= 1 << plane;
      pattern[r * 8 + i] = uint8_t(c);
    }
  // Region membership is decided on the pixels as they were, tracked in a
  // mask, so a tile that contains the border colour or the old colour can
  // neither leak nor loop.
  std::vector<uint8_t> seen(kW * kH, 0);
  auto open = [&](int px, int py) { return !seen[py * kW + px] && t.Row(py)[px] != b; };
  std::vector<std::pair<int, int>> stack{{x, y}};
  int top = y, bottom = y;
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    if (!open(sx, sy)) continue;
    top = std::min(top, sy);
    bottom = std::max(bottom, sy);
    int left = sx, right = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    while (right < kW - 1 && open(right + 1, sy)) ++right;
    const uint8_t* tileRow = &pattern[(sy % rows) * 8];
    uint8_t* row = t.Row(sy);
    for (int px = left; px <= right; ++px) {
      seen[sy * kW + px] = 1;
      row[px] = tileRow[px & 7];
    }
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kH) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        bool o = open(px, ny);
        if (o && !inRun) stack.push_back({px, ny});
        inRun = o;
      }
    }
  }
  Touch(top, bottom);
}

Image Display::GetImage(int x1, int y1, int x2, int y2) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  // A rectangle far larger than the screen is a caller's mistake, not a
  // reason to allocate gigabytes: it saves nothing.
  if (w > 32767 || h > 32767 || int64_t(w) * h > 4 * int64_t(kW) * kH) return {};
  int perPlane = (w + 7) / 8;
  std::vector<uint8_t> bytes(4 + size_t(h) * 4 * perPlane + 1, 0);
  bytes[0] = uint8_t(w & 0xFF);
  bytes[1] = uint8_t(w >> 8);
  bytes[2] = uint8_t(h & 0xFF);
  bytes[3] = uint8_t(h >> 8);
  const Surface& t = Target();
  size_t at = 4;
  for (int r = 0; r < h; ++r) {
    int y = y1 + r;
    for (int plane = 0; plane < 4; ++plane, at += perPlane)
      for (int i = 0; i < w; ++i) {
        int x = x1 + i;
        if (Inside(x, y) && (t.Row(y)[x] >> plane & 1)) bytes[at + i / 8] |= uint8_t(0x80 >> (i & 7));
      }
  }
  Image image((bytes.size()) / 2);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
  return image;
}

void Display::PutImage(int x, int y, const Image& image, PutMode mode) {
  if (image.size() < 2) return;
  int w = image[0], h = image[1];
  if (w <= 0 || h <= 0) return;
  int perPlane = (w + 7) / 8;
  size_t available = image.size() * 2;
  auto byteAt = [&](size_t i) {
    uint16_t word = uint16_t(image[i / 2]);
    return uint8_t(i & 1 ? word >> 8 : word & 0xFF);
  };
  Surface& t = Target();
  for (int r = 0; r < h; ++r) {
    size_t rowStart = 4 + size_t(r) * 4 * perPlane;
    if (rowStart + 4 * size_t(perPlane) > available) break;  // a short image draws the rows it has
    int py = y + r;
    if (unsigned(py) >= unsigned(kH)) continue;
    for (int i = 0; i < w; ++i) {
      int px = x + i;
      if (unsigned(px) >= unsigned(kW)) continue;
      int c = 0;
      for (int plane = 0; plane < 4; ++plane)
        if (byteAt(rowStart + plane * perPlane + i / 8) & (0x80 >> (i & 7))) c |= 1 << plane;
      uint8_t& p = t.Row(py)[px];
      p = mode == PutMode::Xor ? uint8_t(p ^ c) : uint8_t(c);
    }
  }
  Touch(y, y + std::min(h, kH) - 1);
}

void Display::Glyph(Surface& t, unsigned char ch, int x, int y, int fg, int bg, bool xorMode) {
  int h = CellHeight();
  PaintGlyph(t.pixels.data(), t.rowStart.data(), h == 8 ? kFont8x8[ch] : kFont8x14[ch], h, x, y, fg & 15,
             bg & 15, xorMode);
}

int Display::DrawText(std::string_view text, int x, int y, int fg, int bg, int advance) {
  if (textLog) textLog(x, y, fg, bg, text);
  Surface& s = Target();
  uint8_t* t = s.pixels.data();
  const uint32_t* rowStart = s.rowStart.data();
  int h = CellHeight();
  const uint8_t* font = h == 8 ? &kFont8x8[0][0] : &kFont8x14[0][0];
  for (unsigned char ch : text) {
    PaintGlyph(t, rowStart, font + ch * h, h, x, y, fg & 15, bg & 15, false);
    x += advance;
  }
  Touch(y, y + h - 1);
  return x;
}

void Display::DrawCells(std::string_view text, int x, int y, int fg, int bg) {
  if (textLog)
    for (size_t i = 0; i < text.size(); ++i) textLog(x + 8 * int(i), y, fg, bg, text.substr(i, 1));
  Surface& s = Target();
  uint8_t* t = s.pixels.data();
  const uint32_t* rowStart = s.rowStart.data();
  const int h = CellHeight();
  const uint8_t* font = h == 8 ? &kFont8x8[0][0] : &kFont8x14[0][0];
  for (unsigned char ch : text) {
    PaintGlyph(t, rowStart, font + ch * h, h, x, y, fg & 15, bg & 15, false);
    x += 8;
  }
  Touch(y, y + h - 1);
}

void Display::SetTextGrid(int rows) {
  textRows_ = rows == 25 ? 25 : 43;
  cursorRow_ = std::min(cursorRow_, textRows_);
}
int Display::TextRows() const { return textRows_; }
int Display::CellHeight() const { return textRows_ == 25 ? 14 : 8; }

// Text at the cursor, one cell per byte. With `advance` the cursor moves on,
// wrapping from column 80 to the next row; on the last row it stays there
// (the screen never scrolls by itself).
void Display::CursorText(std::string_view text, int colourValue, bool advance) {
  Surface& t = Target();
  int h = CellHeight();
  bool xorMode = colourValue >= 128;
  int logBg = xorMode ? -1 : 0;
  int row = cursorRow_, col = cursorCol_;
  const int firstRow = row;
  size_t segmentStart = 0;
  int segmentRow = row, segmentCol = col;
  for (size_t i = 0; i < text.size(); ++i) {
    Glyph(t, static_cast<unsigned char>(text[i]), 8 * (col - 1), h * (row - 1), colourValue, 0, xorMode);
    if (!advance) break;
    if (++col > kColumns) {
      if (textLog)
        textLog(8 * (segmentCol - 1), h * (segmentRow - 1), colourValue, logBg,
                text.substr(segmentStart, i + 1 - segmentStart));
      col = 1;
      row = std::min(row + 1, textRows_);
      segmentStart = i + 1;
      segmentRow = row;
      segmentCol = col;
    }
  }
  if (textLog && segmentStart < text.size())
    textLog(8 * (segmentCol - 1), h * (segmentRow - 1), colourValue, logBg,
            text.substr(segmentStart, advance ? std::string_view::npos : 1));
  if (advance) {
    cursorRow_ = row;
    cursorCol_ = col;
  }
  Touch(h * (firstRow - 1), h * row - 1);
}

void Display::Print(std::string_view text, int colourValue) { CursorText(text, colourValue, true); }

void Display::WriteChar(unsigned char ch, int colourValue) {
  char c = static_cast<char>(ch);
  CursorText(std::string_view(&c, 1), colourValue, false);
}

void Display::ReadRows(int y0, int y1, std::vector<uint8_t>& out) const {
  y0 = std::max(y0, 0);
  y1 = std::min(y1, kH - 1);
  out.resize(size_t(std::max(y1 - y0 + 1, 0)) * kW);
  const Surface& t = Target();
  for (int y = y0; y <= y1; ++y) std::memcpy(out.data() + size_t(y - y0) * kW, t.Row(y), kW);
}

void Display::SwapRows(int y0, int y1, std::vector<uint8_t>& other, bool shown) {
  y0 = std::max(y0, 0);
  y1 = std::min(y1, kH - 1);
  if (y1 < y0 || other.size() < size_t(y1 - y0 + 1) * kW) return;
  Surface& t = Target();
  uint8_t held[kW];
  for (int y = y0; y <= y1; ++y) {
    uint8_t* row = t.Row(y);
    uint8_t* kept = other.data() + size_t(y - y0) * kW;
    std::memcpy(held, row, kW);
    std::memcpy(row, kept, kW);
    std::memcpy(kept, held, kW);
  }
  if (shown) Touch(y0, y1);
}

void Display::ScrollWindow(int top, int left, int bottom, int right, int lines, int fillColour) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, textRows_);
  right = std::min(right, kColumns);
  if (top > bottom || left > right) return;
  Surface& t = Target();
  int h = CellHeight();
  int x0 = 8 * (left - 1), width = 8 * (right - left + 1);
  int y0 = h * (top - 1), y1 = h * bottom;  // y1 exclusive
  int shift = std::abs(lines) >= bottom - top + 1 || lines == 0 ? y1 - y0 : std::abs(lines) * h;
  uint8_t fill = uint8_t(fillColour & 15);
  // The freed rows are y0 .. y0 + shift (down) or y1 - shift .. y1 (up).
  int freed0 = lines >= 0 ? y1 - shift : y0;
  if (width == kW && shift < y1 - y0) {
    // Whole rows: the kept ones change places in the row map, the ones that
    // fall off the window come back as the freed rows.
    uint32_t* map = t.rowStart.data();
    uint32_t leaving[kH];
    const size_t kept = size_t(y1 - y0 - shift) * sizeof *map, moved = size_t(shift) * sizeof *map;
    if (lines >= 0) {
      std::memcpy(leaving, map + y0, moved);
      std::memmove(map + y0, map + y0 + shift, kept);
      std::memcpy(map + y1 - shift, leaving, moved);
    } else {
      std::memcpy(leaving, map + y1 - shift, moved);
      std::memmove(map + y0 + shift, map + y0, kept);
      std::memcpy(map + y0, leaving, moved);
    }
    t.ordered = false;
  } else if (lines >= 0) {
    for (int y = y0; y + shift < y1; ++y) std::memcpy(t.Row(y) + x0, t.Row(y + shift) + x0, width);
  } else {
    for (int y = y1 - 1; y - shift >= y0; --y) std::memcpy(t.Row(y) + x0, t.Row(y - shift) + x0, width);
  }
  if (width == kW)
    t.FillRows(freed0, freed0 + shift - 1, fill);
  else
    for (int y = freed0; y < freed0 + shift; ++y) std::memset(t.Row(y) + x0, fill, width);
  Touch(y0, y1 - 1);
}

void Display::SetTextMode(bool on) {
  if (on == textMode_) return;
  if (on) {
    graphicsRows_ = textRows_;
    graphicsRow_ = cursorRow_;
    graphicsCol_ = cursorCol_;
    textScreen_.Clear();
    textRows_ = 25;
    cursorRow_ = cursorCol_ = 1;
  } else {
    textRows_ = graphicsRows_;
    cursorRow_ = graphicsRow_;
    cursorCol_ = graphicsCol_;
  }
  textMode_ = on;
  ++generation_;
}
bool Display::TextMode() const { return textMode_; }

void Display::LogText(int x, int y, int fg, int bg, std::string_view text) const {
  if (textLog) textLog(x, y, fg, bg, text);
}

namespace {

bool WritePixelsPng(const uint8_t* pixels, const std::string& path, std::string* error) {
  std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
  for (int i = 0; i < kW * kH; ++i) {
    uint32_t c = kEgaPalette[pixels[i] & 15];
    rgb[3 * i] = uint8_t(c >> 16);
    rgb[3 * i + 1] = uint8_t(c >> 8);
    rgb[3 * i + 2] = uint8_t(c);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kW;
  image.height = kH;
  image.format = PNG_FORMAT_RGB;
  std::FILE* file = Host::OpenPath(path, false, Host::kSharedFile, error);
  if (!file) return false;
  bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), kW * 3, nullptr) != 0;
  if (!written && error) *error = "cannot write " + path + ": " + image.message;
  png_image_free(&image);
  if (std::fclose(file) != 0 && written) {
    written = false;
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
  }
  return written;
}

}  // namespace

bool WritePng(const Display& display, int page, const std::string& path, std::string* error) {
  return WritePixelsPng(display.Pixels(page), path, error);
}

bool WriteScreenPng(const Display& display, const std::string& path, std::string* error) {
  return WritePixelsPng(display.ShownPixels(), path, error);
}
