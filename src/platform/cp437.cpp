// Code page 437 as the PC's screen shows it, and back.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "platform/cp437_table.h"

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The bytes 128..255 by the character they show, for a lookup. The glyphs
// of 1..31 and 127 are not among them: those bytes are control codes to the
// game, and a pasted note or circle must not become an Enter or a tab.
struct Reverse {
  std::array<std::pair<char32_t, uint8_t>, 128> entries{};
  size_t count = 0;
  Reverse() {
    for (int b = 128; b < 256; ++b) entries[count++] = {kCp437Unicode[b], uint8_t(b)};
    std::sort(entries.begin(), entries.begin() + count);
  }
  int Find(char32_t c) const {
    auto end = entries.begin() + count;
    auto at = std::lower_bound(entries.begin(), end, std::pair<char32_t, uint8_t>{c, 0});
    return at != end && at->first == c ? at->second : -1;
  }
};

}  // namespace

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char b : text) {
    if (b == '\r' || b == '\n' || b == '\t')
      out += char(b);
    else
      AppendUtf8(out, kCp437Unicode[b]);
  }
  return out;
}

std::string Utf8ToCp437(std::string_view text) {
  static const Reverse reverse;
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0) {
      ++i;  // a stray continuation byte or a bad lead: left out
      continue;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool whole = i + size_t(length) <= text.size();
    for (int k = 1; whole && k < length; ++k) {
      const unsigned char more = static_cast<unsigned char>(text[i + size_t(k)]);
      if ((more & 0xC0) != 0x80) {
        whole = false;
        length = k;
        break;
      }
      c = (c << 6) | (more & 0x3F);
    }
    i += whole ? size_t(length) : size_t(std::max(length, 1));
    if (!whole) continue;
    if (c < 0x7F) {
      out += char(c);  // ASCII, its control characters included
      continue;
    }
    const int b = reverse.Find(c);
    if (b >= 0) out += char(b);
  }
  return out;
}
