// Builds the PC's 8x8 and 8x14 character sets (CP437 order) from the VGA
// console fonts of Debian's console-setup-linux, which are public domain. The
// console fonts are indexed by Unicode, so each CP437 code is looked up through
// the font's Unicode table. The handful of CP437 glyphs those fonts do not
// carry are drawn here by hand.
//
//   qv_fontgen FONT8.psf.gz FONT14.psf.gz OUTPUT.cpp
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/cp437_table.h"

namespace {

// One byte per pixel row, highest bit leftmost: 0x80, 0xE0, 0xF8, 0xFE widens to the right. The
// rows must number exactly the set's height, because BuildSet copies them all into the cell.
struct HandGlyph {
  int code;
  std::vector<uint8_t> rows;
};

// Glyphs the console fonts lack, drawn in the style of the PC's own sets.
const std::vector<HandGlyph> kHand8 = {
    {0x10, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},  // right-pointing triangle
    {0x11, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},  // left-pointing triangle
    {0x9E, {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7}},  // peseta
    {0xA9, {0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00}},  // reversed not
    {0xEC, {0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00}},  // infinity
    {0xEF, {0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00}},  // intersection
    {0xF0, {0x00, 0xFC, 0x00, 0xFC, 0x00, 0xFC, 0x00, 0x00}},  // identical to
};
// Code 0xFC is drawn by hand only at this height; the 8-row set takes it from the console font.
const std::vector<HandGlyph> kHand14 = {
    {0x10, {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x00, 0x00}},
    {0x11, {0x00, 0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02, 0x00, 0x00}},
    {0x9E, {0x00, 0xF8, 0xCC, 0xCC, 0xF8, 0xC4, 0xCC, 0xDE, 0xCC, 0xCC, 0xCC, 0xC6, 0x00, 0x00}},
    {0xA9, {0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0xC0, 0xC0, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0xEC, {0x00, 0x00, 0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0xEF, {0x00, 0x00, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00}},
    {0xF0, {0x00, 0x00, 0x00, 0xFE, 0x00, 0x00, 0xFE, 0x00, 0x00, 0xFE, 0x00, 0x00, 0x00, 0x00}},
    {0xFC,
     {0x00, 0xD8, 0x6C, 0x6C, 0x6C, 0x6C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // superscript n
};

// Appends the unpacked contents to `out`. On a read error `out` may already hold part of the file,
// so callers must check the result.
bool ReadGzip(const std::string& path, std::vector<uint8_t>& out) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return false;
  uint8_t buffer[8192];
  int got;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + got);
  // gzread gives 0 at the end of the file and a negative number on an error, so only 0 counts as a
  // complete read.
  bool ok = got == 0;
  gzclose(file);
  return ok;
}

// Reads four bytes, lowest first: 72 B5 4A 86 gives 0x864AB572. The caller must make sure that all
// four exist. The top byte is widened first because shifting 0x86 by 24 would not fit a signed
// int.
uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

// Decodes one UTF-8 character of a PSF2 Unicode table; returns the code point
// and moves `at` past it.
uint32_t Utf8(const std::vector<uint8_t>& d, size_t& at, size_t end) {
  uint8_t b = d[at++];
  // The lead byte tells how many bytes follow. E2 98 BA has two: 0x02 from the lead, then six bits
  // from each, giving 0x263A. The loop also stops at `end`, so a character cut off there is never
  // read past the data.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  uint32_t cp = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
  while (extra-- > 0 && at < end) cp = cp << 6 | (d[at++] & 0x3F);
  return cp;
}

// Loads a PSF1 or PSF2 font: its glyph bitmaps and the map from Unicode code
// point to glyph index.
bool LoadPsf(const std::string& path, int height, std::vector<std::vector<uint8_t>>& glyphs,
             std::map<uint32_t, int>& byUnicode, std::string& error) {
  std::vector<uint8_t> d;
  if (!ReadGzip(path, d)) {
    error = "cannot read " + path + " (install the Debian package console-setup-linux)";
    return false;
  }
  size_t count, charSize, glyphStart;
  bool hasTable, psf2 = false;
  // PSF1 has a four-byte header: two magic bytes, a mode byte and the bytes per glyph. Its glyphs
  // are 8 pixels wide by definition, so no width check is needed here.
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    count = (d[2] & 0x01) ? 512 : 256;
    hasTable = (d[2] & 0x06) != 0;
    charSize = d[3];
    glyphStart = 4;
  } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572u) {
    psf2 = true;
    // PSF2 states its own header length, so the glyphs start where the file says and not at a
    // fixed 32. The size test above covers all the fields read here, the last of which ends at
    // byte 31.
    glyphStart = Le32(d, 8);
    hasTable = Le32(d, 12) & 1;
    count = Le32(d, 16);
    charSize = Le32(d, 20);
    // The rest of the program takes one byte per row, which holds only for glyphs 8 pixels wide.
    if (Le32(d, 28) != 8) {
      error = path + " is not 8 pixels wide";
      return false;
    }
  } else {
    error = path + " is not a PSF font";
    return false;
  }
  // At one byte per row, the bytes per glyph equal the height in pixels, so an 8x14 font must say
  // 14 here.
  if (int(charSize) != height) {
    error =
        path + " has glyphs " + std::to_string(charSize) + " rows high, expected " + std::to_string(height);
    return false;
  }
  // The table follows the last glyph: 256 glyphs of 14 bytes after a PSF1 header put it at 4 +
  // 3584 = 3588. The check below also keeps the glyph slices inside the data.
  size_t tableStart = glyphStart + count * charSize;
  if (!hasTable || d.size() < tableStart) {
    error = path + " has no Unicode table";
    return false;
  }
  for (size_t g = 0; g < count; ++g)
    glyphs.emplace_back(d.begin() + glyphStart + g * charSize, d.begin() + glyphStart + (g + 1) * charSize);
  size_t at = tableStart;
  // Entries carry no glyph number. They come in glyph order, so `g` stays right only if each entry
  // is read up to its terminator.
  for (size_t g = 0; g < count && at < d.size(); ++g) {
    // Each glyph's entry: single code points, then sequences (which we skip),
    // up to the terminator.
    bool inSequence = false;
    while (at < d.size()) {
      uint32_t cp;
      if (psf2) {
        // The bytes 0xFF and 0xFE never occur in UTF-8, so they can be tested before decoding: the
        // first ends the entry, the second starts a sequence.
        if (d[at] == 0xFF) {
          ++at;
          break;
        }
        if (d[at] == 0xFE) {
          ++at;
          inSequence = true;
          continue;
        }
        cp = Utf8(d, at, d.size());
      } else {
        // A single byte left over cannot form a 16-bit value, so reading ends here.
        if (at + 1 >= d.size()) {
          at = d.size();
          break;
        }
        cp = d[at] | d[at + 1] << 8;
        at += 2;
        // PSF1 uses 16-bit values, low byte first, with 0xFFFF as the terminator and 0xFFFE as the
        // start of a sequence.
        if (cp == 0xFFFF) break;
        if (cp == 0xFFFE) {
          inSequence = true;
          continue;
        }
      }
      // Sequence members are still decoded, to move `at` along, but not recorded. When several
      // glyphs claim a code point, the first keeps it.
      if (!inSequence && !byUnicode.count(cp)) byUnicode[cp] = int(g);
    }
  }
  return true;
}

bool BuildSet(const std::string& path, int height, const std::vector<HandGlyph>& hand,
              std::vector<uint8_t>& out, std::string& error) {
  std::vector<std::vector<uint8_t>> glyphs;
  std::map<uint32_t, int> byUnicode;
  if (!LoadPsf(path, height, glyphs, byUnicode, error)) return false;
  out.assign(256 * height, 0);
  for (int code = 0; code < 256; ++code) {
    const HandGlyph* own = nullptr;
    for (const auto& h : hand)
      if (h.code == code) own = &h;
    if (own) {
      std::copy(own->rows.begin(), own->rows.end(), out.begin() + code * height);
      continue;
    }
    if (code == 0) continue;  // NUL shows as a blank cell
    auto it = byUnicode.find(kCp437Unicode[code]);
    if (it == byUnicode.end() && kCp437Unicode[code] == 0x00A0) it = byUnicode.find(0x0020);
    if (it == byUnicode.end()) {
      char message[96];
      std::snprintf(message, sizeof message, "%s lacks CP437 character 0x%02X (U+%04X)", path.c_str(), code,
                    kCp437Unicode[code]);
      error = message;
      return false;
    }
    std::copy(glyphs[it->second].begin(), glyphs[it->second].end(), out.begin() + code * height);
  }
  return true;
}

// Writes the set as a C++ array with one glyph per line and its code in a comment. `set` must hold
// 256 * `height` bytes, as BuildSet leaves it.
void WriteSet(FILE* f, const char* name, int height, const std::vector<uint8_t>& set) {
  std::fprintf(f, "const uint8_t %s[256][%d] = {\n", name, height);
  for (int code = 0; code < 256; ++code) {
    std::fprintf(f, "    {");
    for (int r = 0; r < height; ++r) std::fprintf(f, "%s0x%02X", r ? ", " : "", set[code * height + r]);
    std::fprintf(f, "},  // 0x%02X\n", code);
  }
  std::fprintf(f, "};\n\n");
}

}  // namespace

// Exits with 2 for wrong usage, 1 for a font or output failure and 0 on success.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qv_fontgen FONT8.psf.gz FONT14.psf.gz OUTPUT.cpp\n");
    return 2;
  }
  std::vector<uint8_t> set8, set14;
  std::string error;
  // Both sets are built before any file is opened, so a bad font leaves the existing output alone.
  // The second font is not read if the first fails, which keeps the first error message.
  if (!BuildSet(argv[1], 8, kHand8, set8, error) || !BuildSet(argv[2], 14, kHand14, set14, error)) {
    std::fprintf(stderr, "qv_fontgen: %s\n", error.c_str());
    return 1;
  }
  // Writing goes to a neighbouring file that is renamed at the end, so the real output never
  // appears half written.
  std::string temp = std::string(argv[3]) + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "qv_fontgen: cannot write %s\n", temp.c_str());
    return 1;
  }
  std::fprintf(f,
               "// Generated by tools/fontgen from console-setup-linux's VGA fonts (public domain).\n"
               "#include \"platform/font.h\"\n\n");
  WriteSet(f, "kFont8x8", 8, set8);
  WriteSet(f, "kFont8x14", 14, set14);
  // Closing flushes the remaining buffered text, so a full disk may only show here. It has to come
  // before the rename.
  bool ok = std::fclose(f) == 0;
  if (!ok || std::rename(temp.c_str(), argv[3]) != 0) {
    std::fprintf(stderr, "qv_fontgen: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
