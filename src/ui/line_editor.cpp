#include "ui/line_editor.h"

#include <algorithm>
#include <utility>

#include "core/qelvar.h"
#include "platform/keyboard.h"
#include "ui/keys.h"
#include "ui/sound.h"

namespace {

// Yellow on the blue face, drawn by exclusive-or.
constexpr int kEditColour = 128 | (14 ^ 1);
constexpr unsigned char kBlock = 219;

void Draw(Qelvar& qv, int row, int column, const std::string& text, int firstColumn, int lastColumn) {
  Display& d = qv.platform.display;
  const int y = 8 * (row - 1);
  d.FillBox(35, y, 8 * lastColumn - 1, y + 7, 1);
  d.Locate(row, firstColumn);
  if (!text.empty()) d.Print(text, kEditColour);
  d.Locate(row, column);
  d.WriteChar(kBlock, kEditColour);
}

}  // namespace

void LineEditor(Qelvar& qv, int row, int& column, std::string& text, int firstColumn, int lastColumn,
                std::string typedAhead) {
  const size_t longest = static_cast<size_t>(std::max(0, lastColumn - firstColumn));
  if (text.size() > longest) text.resize(longest);
  column = std::clamp(column, firstColumn, firstColumn + static_cast<int>(text.size()));
  Draw(qv, row, column, text, firstColumn, lastColumn);
  for (;;) {
    const std::string key = typedAhead.empty() ? WaitKey(qv) : std::exchange(typedAhead, {});
    if (qv.core.shuttingDown || qv.platform.ShutdownRequested() || key.empty()) return;
    size_t at = static_cast<size_t>(column - firstColumn);
    bool changed = true;
    if (key == "\r") {
      return;
    } else if (key.size() == 1 && key[0] >= 32 && key[0] <= 126) {
      if (text.size() >= longest) {
        Beep(qv);
        changed = false;
      } else {
        text.insert(at, key);
        ++column;
      }
    } else if (key == "\b") {
      if (at == 0) {
        Beep(qv);
        changed = false;
      } else {
        text.erase(at - 1, 1);
        --column;
      }
    } else if (key.size() == 2 && key[0] == '\0') {
      const int scan = static_cast<unsigned char>(key[1]);
      if (scan == Scan::Del && at < text.size()) {
        text.erase(at, 1);
      } else if (scan == Scan::Left || scan == Scan::Right) {
        const bool left = scan == Scan::Left;
        if (left ? at == 0 : at >= text.size()) {
          Beep(qv);
          changed = false;
        } else {
          column += left ? -1 : 1;
        }
      } else if (scan == Scan::Home) {
        column = firstColumn;
      } else if (scan == Scan::End) {
        column = firstColumn + static_cast<int>(text.size());
      } else {
        changed = false;
      }
    } else {
      changed = false;
    }
    if (changed) Draw(qv, row, column, text, firstColumn, lastColumn);
  }
}
