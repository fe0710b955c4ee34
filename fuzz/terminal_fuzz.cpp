// Whatever the line delivers, the terminal must take it: no crash, no hang,
// and afterwards a terminal that still shows the game. The first byte picks
// the situation (layout, menu, watch mode, how the text is handed over).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/qelvar.h"
#include "fuzz_platform.h"
#include "terminal/terminal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Platform* platform = &fuzz::FuzzPlatform();
  Qelvar qv(*platform);
  qv.screen.TerminalBottomRow = (data[0] & 1) ? 40 : 24;
  qv.term.PromptContext = (data[0] >> 1) % 9;
  static constexpr int kWatchModes[] = {0, 0, 5, 12};
  qv.term.WatchMode = kWatchModes[(data[0] >> 5) & 3];
  qv.db.BustedFlags.assign(qv.cfg.UniverseSize + 1, 0);
  const bool wholeTexts = data[0] & 0x80;  // as playback hands them over
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (wholeTexts) {
    while (!text.empty()) {
      const size_t n = std::min<size_t>(text.size(), 1 + static_cast<uint8_t>(text[0]) % 64);
      TerminalFeed(qv, text.substr(0, n));
      text.remove_prefix(n);
    }
  } else {
    for (char c : text) TerminalFeed(qv, std::string_view(&c, 1));
  }
  // Still a working terminal: a fresh line is read as such.
  qv.term.WatchMode = 0;
  TerminalFeed(qv, " ");
  TerminalFeed(qv, "\n");
  TerminalFeed(qv, "Hello");
  TerminalFeed(qv, "\n");
  const Display& d = platform->display;
  if (HistoryLine(qv, qv.term.historyCount) != "Hello" || d.CursorRow() < 1 ||
      d.CursorRow() > qv.screen.TerminalBottomRow || qv.term.escapeBuffer.size() > 61)
    std::abort();
  return 0;
}
