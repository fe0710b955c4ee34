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

namespace {

// Unicode code point of every CP437 character, including the graphic glyphs
// the PC shows for the control codes.
const uint16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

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

// Fills `out` with 256 cells of `height` bytes in CP437 order. A hand-drawn glyph comes first,
// then the font's glyph for the code's Unicode value. On failure `error` is set and `out` must not
// be used.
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
    // The hand-drawn glyph wins even when the font has one for the same character.
    if (own) {
      std::copy(own->rows.begin(), own->rows.end(), out.begin() + code * height);
      continue;
    }
    if (code == 0) continue;  // NUL shows as a blank cell
    auto it = byUnicode.find(kCp437[code]);
    // Code 0xFF is the no-break space; a font without it lends its ordinary space.
    if (it == byUnicode.end() && kCp437[code] == 0x00A0) it = byUnicode.find(0x0020);
    // A missing glyph stops the build with its code named, so no blank cell slips into the set
    // unnoticed.
    if (it == byUnicode.end()) {
      char message[96];
      std::snprintf(message, sizeof message, "%s lacks CP437 character 0x%02X (U+%04X)", path.c_str(), code,
                    kCp437[code]);
      error = message;
      return false;
    }
    // Cells lie back to back: in the 8-row set, code 0x41 starts at byte 65 * 8 = 520.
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
