// Characters drawn per second into the framebuffer. The terminal draws every
// received character with a one-character DrawText, so that is the path that
// decides how fast game text can scroll by.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/display.h"
#include "platform/font.h"

namespace {

// The cell at pixel (x, y) shows glyph ch in fg on bg, pixel for pixel.
bool ShowsGlyph(const Display& d, int x, int y, unsigned char ch, int fg, int bg) {
  const int h = d.CellHeight();
  for (int r = 0; r < h; ++r) {
    const uint8_t bits = h == 8 ? kFont8x8[ch][r] : kFont8x14[ch][r];
    for (int i = 0; i < 8; ++i)
      if (d.GetPixel(x + i, y + r) != ((bits & (0x80 >> i)) ? fg : bg)) return false;
  }
  return true;
}

// Rows y0..y1 hold colour c alone.
bool AllColour(const Display& d, int y0, int y1, int c) {
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < Display::kWidth; ++x)
      if (d.GetPixel(x, y) != c) return false;
  return true;
}

// One character at a time across the 80 x 24 terminal window, as the
// terminal draws a stream of game text.
void BM_DrawTextOneCharacter(benchmark::State& state) {
  Display display;
  display.SetTextGrid(int(state.range(0)));
  const int cell = display.CellHeight();
  const std::string text = "Sector  : 1234 in The Federation.  Warps to Sector(s) :  2 - 3 - 4 - 5 - 6 ~";
  size_t at = 0;
  int col = 0, row = 0;
  for (auto _ : state) {
    char ch = text[at];
    at = at + 1 == text.size() ? 0 : at + 1;
    benchmark::DoNotOptimize(display.DrawText(std::string_view(&ch, 1), 8 * col, cell * row, 14, 0));
    if (++col == 80) {
      col = 0;
      row = row == 23 ? 0 : row + 1;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations());
  // Checked once, outside the timing: the last character drawn is in its cell.
  const int lastCol = col == 0 ? 79 : col - 1, lastRow = col == 0 ? (row == 0 ? 23 : row - 1) : row;
  const char last = text[at == 0 ? text.size() - 1 : at - 1];
  if (!ShowsGlyph(display, 8 * lastCol, cell * lastRow, static_cast<unsigned char>(last), 14, 0))
    state.SkipWithError("the character is not in its cell");
}
BENCHMARK(BM_DrawTextOneCharacter)->Arg(43)->Arg(25);

// The same with a text log attached, as --text-log runs draw.
void BM_DrawTextOneCharacterLogged(benchmark::State& state) {
  Display display;
  size_t logged = 0;
  display.textLog = [&logged](int, int, int, int, std::string_view text) { logged += text.size(); };
  int col = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(display.DrawText("x", 8 * col, 80, 14, 0));
    col = col == 79 ? 0 : col + 1;
  }
  state.SetItemsProcessed(state.iterations());
  if (logged != size_t(state.iterations())) return state.SkipWithError("a character went unlogged");
  if (!ShowsGlyph(display, 8 * (col == 0 ? 79 : col - 1), 80, 'x', 14, 0))
    state.SkipWithError("the character is not in its cell");
}
BENCHMARK(BM_DrawTextOneCharacterLogged);

// Whole lines through the text cursor, opaque and exclusive-or.
void BM_PrintLine(benchmark::State& state) {
  Display display;
  const std::string line(80, 'W');
  const int colourValue = int(state.range(0));
  int row = 1;
  for (auto _ : state) {
    display.Locate(row, 1);
    display.Print(line, colourValue);
    row = row == 42 ? 1 : row + 1;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(line.size()));
  // Checked once, outside the timing, on a fresh screen: opaque text shows
  // the glyph in its colour on black; exclusive-or text drawn twice is gone.
  Display fresh;
  fresh.Locate(2, 1);
  fresh.Print(line, colourValue);
  const bool xorMode = colourValue >= 128;
  if (!ShowsGlyph(fresh, 8 * 79, 8, 'W', colourValue & 15, 0))
    return state.SkipWithError("the line is not shown");
  if (xorMode) {
    fresh.Locate(2, 1);
    fresh.Print(line, colourValue);
    if (!AllColour(fresh, 8, 15, 0)) state.SkipWithError("printing twice by exclusive-or left pixels");
  }
}
BENCHMARK(BM_PrintLine)->Arg(7)->Arg(141);

// The check after the scrolling benchmarks: a character on the window's
// bottom row goes up one row with a scroll, the freed row is black, and the
// row below the window stays as it was.
bool ScrollsRight(Display& d) {
  d.FillBox(0, 192, 639, 199, 5);
  d.DrawText("Q", 0, 184, 14, 0);
  d.ScrollWindow(1, 1, 24, 80, 1, 0);
  return ShowsGlyph(d, 0, 176, 'Q', 14, 0) && AllColour(d, 184, 191, 0) && AllColour(d, 192, 199, 5);
}

// Scrolling the 24-row terminal window by a line, once per line feed.
void BM_ScrollTerminalWindow(benchmark::State& state) {
  Display display;
  for (auto _ : state) display.ScrollWindow(1, 1, 24, 80, 1, 0);
  state.SetItemsProcessed(state.iterations());
  if (!ScrollsRight(display)) state.SkipWithError("the window did not scroll");
}
BENCHMARK(BM_ScrollTerminalWindow);

// A scroll followed by reading the page, as when the window presents after
// every line: the rows are put back in screen order each time.
void BM_ScrollThenReadPage(benchmark::State& state) {
  Display display;
  for (auto _ : state) {
    display.ScrollWindow(1, 1, 24, 80, 1, 0);
    benchmark::DoNotOptimize(display.Pixels(0));
  }
  state.SetItemsProcessed(state.iterations());
  if (!ScrollsRight(display)) state.SkipWithError("the window did not scroll");
}
BENCHMARK(BM_ScrollThenReadPage);

}  // namespace
