// Copy and paste: the desktop's clipboard in and out of the terminal.
#include "terminal/clipboard.h"

#include "core/qelvar.h"
#include "core/text.h"
#include "ui/screen.h"

namespace {

void Centred(Qelvar& qv, const std::string& text) { ShowMessage(qv, Left(text, 79), 1); }

std::string Plural(int n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

}  // namespace

std::string PasteKeys(std::string_view text) {
  std::string keys;
  keys.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') {
      keys += '\r';
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\t' || (c >= 32 && c != 127)) {
      keys += char(c);
    }
  }
  return keys;
}

int PastedLines(std::string_view keys) {
  if (keys.empty()) return 0;
  int lines = 1;
  for (size_t i = 0; i + 1 < keys.size(); ++i) lines += keys[i] == '\r';
  return lines;
}

void Paste(Qelvar& qv, bool afterRun) {
  Platform& p = qv.platform;
  CoreState& c = qv.core;
  if (c.pasteNext < c.pasteKeys.size()) return;  // one paste at a time
  const std::string keys = PasteKeys(p.Clipboard());
  if (keys.empty()) {
    Centred(qv, "Nothing to paste: the clipboard holds no text");
    return;
  }
  if (keys.size() > kMostPastedKeys) {
    Centred(qv, "Not pasted: " + std::to_string(keys.size()) + " characters, more than " +
                    std::to_string(kMostPastedKeys) + " at once");
    return;
  }
  if (p.line.CarrierLost() == 1) {
    Centred(qv, "Not pasted: the line is not connected");
    return;
  }
  const int lines = PastedLines(keys);
  if (lines > 1 || afterRun) {
    const std::string first = keys.substr(0, keys.find('\r'));
    std::string head = (afterRun ? "Paste held back, " : "Paste ") + Plural(lines, "line") + " \"";
    const std::string tail = "\"?  Y/N";
    const size_t room = 78 - head.size() - tail.size();
    head += first.size() > room ? first.substr(0, room - 3) + "..." : first;
    const std::string question = head + tail;
    if (AskYesNo(qv, question, (640 - 8 * static_cast<int>(question.size())) / 2) != 'Y') return;
  }
  c.pasteKeys = keys;
  c.pasteNext = 0;
}

std::string NextPastedKey(Qelvar& qv) {
  CoreState& c = qv.core;
  if (c.pasteNext >= c.pasteKeys.size()) return {};
  std::string key(1, c.pasteKeys[c.pasteNext++]);
  if (c.pasteNext == c.pasteKeys.size()) {
    c.pasteKeys.clear();
    c.pasteNext = 0;
  }
  return key;
}
