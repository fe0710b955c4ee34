// Characters drawn per second into the framebuffer. The terminal draws every
// received character with a one-character DrawText, so that is the path that
// decides how fast game text can scroll by.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/display.h"

namespace {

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
  benchmark::DoNotOptimize(logged);
  state.SetItemsProcessed(state.iterations());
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
}
BENCHMARK(BM_PrintLine)->Arg(7)->Arg(141);

// Scrolling the 24-row terminal window by a line, once per line feed.
void BM_ScrollTerminalWindow(benchmark::State& state) {
  Display display;
  for (auto _ : state) display.ScrollWindow(1, 1, 24, 80, 1, 0);
  state.SetItemsProcessed(state.iterations());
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
}
BENCHMARK(BM_ScrollThenReadPage);

}  // namespace
