// The two lettering fonts. Every glyph is a turtle-graphics string, read
// afresh at each call: the lettering on any screen is a few dozen characters,
// and keeping the strings as they are keeps the letters exactly as designed.
#include "ui/vector_font.h"

#include <cctype>
#include <string>

#include "core/qelvar.h"
#include "ui/sound.h"

namespace {

struct Glyph {
  char ch;
  const char* commands;
};

const Glyph kWideGlyphs[] = {
    {'A', "U3 E3 F3 D1 NL5 D2 BR3"},
    {'B', "U6 R5 F1 D1 G1 NL4 F1 D1 G1 NL5 BR4"},
    {'C', "BM+6,-5 H1 L3 G2 D2 F2 R3 E1 BD1 BR3"},
    {'D', "U6 R4 F2 D2 G2 NL4 BR5"},
    {'E', "BU6 NR6 D3 NR5 D3 R6 BR3"},
    {'F', "BU6 NR6 D3 NR5 D3 BR9"},
    {'G', "BM+6,-5 H1 L3 G2 D2 F2 R3 E1 U2 L1 BD3 BR4"},
    {'H', "U6 BD3 R6 BU3 D6 BR3"},
    {'I', "BR1 NU6 BR4"},
    {'L', "NU6 R6 BR3"},
    {'M', "U6 F4 E4 D6 BR3"},
    {'N', "U6 F6 U6 BD6 BR3"},
    {'O', "BU2 U2 E2 R3 F2 D2 G2 L3 H2 BD2 BR10"},
    {'P', "U6 R5 F1 D1 G1 L4 BD3 BR8"},
    {'Q', "BU2 U2 E2 R3 F2 D2 G1 NH1 NF1 G1 L3 H2 BD2 BR10"},
    {'R', "U6 R5 F1 D1 G1 L2 NF3 L2 BD3 BR8"},
    {'S', "BU1 F1 R4 E1 U1 H1 L4 H1 U 1 E1 R4 F1 BD5 BR3"},
    {'T', "BU6 R6 BL3 D6 BR6"},
    {'U', "BU1 NU5 F1 R4 E1 U5 BD6 BR3"},
    {'V', "BU6 D3 F3 E3 U3 BD6 BR3"},
    {'W', "NU6 E3 F3 U6 BD6 BR3"},
    {'Y', "BE3 NH3 NE3 D3 BR6"},
    {'.', "U1 R1 D1 BR3"},
    {'\'', "BU5 U1 BR1 U1 BD7 BR3"},
    {' ', "BR9"},
    {'-', "BU3 R6 BD3 BR3"},
    {'@', "BU6 NR2 BR1 D3 BR3 U3 BD1 R2 BU1 D3 BD3 BR3"},
    {'0', "BU2 U2 E2 R3 F1 NG4 F1 D2 G2 L3 H2 BD2 BR10"},
    {'1', "BR2 BU6 NG1 D6 NL2 R2 BR3"},
    {'2', "BU5 E1 R4 F1 D1 G1 L4 G1 D2 R6 BR3"},
    {'3', "BU5 E1 R4 F1 D1 G1 NL3 F1 D1 G1 L4 H1 BD1 BR9"},
    {'4', "BR4 U6 G4 R6 BD2 BR3"},
    {'5', "BU6 NR6 D2 R5 F1 D2 G1 L4 NH1 BR8"},
    {'9', "BR1 R3 E2 U3 H1 L4 G1 D1 F1 R4 BD3 BR4"},
};

const Glyph kNarrowGlyphs[] = {
    {' ', "BM+7,0"},
    {'A', "U4E2F2D2NL4D2;BM+3,0"},
    {'B', "U6R3F1D1G1NL3F1D1G1L3;BM+7,0"},
    {'C', "BM+1,-0;H1U4E1R2F1;BM+0,+4;G1L2;BM+6,0"},
    {'D', "U6R3F1D4G1L3;BM+7,0"},
    {'E', "NR4U3NR2U3R4;BM+3,+6"},
    {'F', "U3NR2U3R4;BM+3,+6"},
    {'G', "BM+1,-0;H1U4E1R2F1;BM+0,+2;NL1D2G1L2;BM+6,0"},
    {'H', "U3NU3R4NU3D3;BM+3,0"},
    {'I', "BM+1,0;R1NR1U6NL1R1;BM+4,+6"},
    {'K', "U3NU3R1NE3F3;BM+3,0"},
    {'L', "NU6R4U1;BM+3,+1"},
    {'M', "U6F2ND1E2D6;BM+3,0"},
    {'N', "U6F1D1F2D1F1NU6;BM+3,0"},
    {'O', "BM+1,0;H1U4E1R2F1D4G1L2;BM+6,0"},
    {'P', "U6R3F1D1G1L3;BM+7,3"},
    {'Q', "BM+1,0;H1U4E1R2F1D3G1NH1NF1G1L1;BM+6,0"},
    {'R', "U6R3F1D1G1L2NL1F3;BM+3,0"},
    {'S', "BM+0,-1;F1R2E1U1H1L2H1U1E1R2F1;BM+3,+5"},
    {'T', "BM+2,+0;U6NL2R2;BM+3,+6"},
    {'U', "BM+0,-1;NU5F1R2E1U5;BM+3,6"},
    {'V', "BM+0,-6;D2F1D1F1ND1E1U1E1U2;BM+3,+6"},
    {'W', "NU6E2NU1F2U6;BM+3,6"},
    {'X', "U1E4U1;BM-4,0;D1F4D1;BM+3,0"},
    {'Y', "BM+0,-6;D2F2ND2E2U2;BM+3,6"},
    {'Z', "NR4U1E4U1L4;BM+7,6"},
    {'1', "BM+1,0;R1NR1U6G1;BM+6,+5"},
    {'2', "NR4U1E1R1E2U1H1L2G1;BM+7,+5"},
    {'3', "BM+0,-1;F1R2E1H2E2H1L3;BM+7,6"},
    {'4', "BM+3,0;U2NR1L3U1E3D3;BM+4,3"},
    {'5', "BM+0,-1;F1R2E1U2H1L3U2R4;BM+3,+6"},
    {'6', "BM+4,-5;H1L2G1D4F1R2E1U1H1L3;BM+7,+3"},
    {'7', "U1E4U1L4;BM+7,+6"},
    {'8', "BM+1,-0;H1U1E1H1U1E1R2F1D1G1NL2F1D1G1L2;BM+6,0"},
    {'9', "BM+0,-1;F1R2E1U4H1L2G1D1F1R2;BM+4,+3"},
    {'0', "BM+1,0;H1U4E1R2F1D4G1L2;BM+6,0"},
    {':', "BM+2,-1;U1;BM+0,-2;U1;BM+5,+5"},
    {',', "BM+2,0;NU1G1;BM+6,-1"},
};

const char* FindGlyph(const Glyph* table, size_t count, char ch) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].ch == ch) return table[i].commands;
  return nullptr;
}

bool IsSeparator(char c) { return c == ' ' || c == ';'; }

void SkipSeparators(std::string_view s, size_t& i) {
  while (i < s.size() && IsSeparator(s[i])) ++i;
}

// An optional sign and decimal digits; `hadSign` tells a relative move. With
// no digits the value is `fallback`.
int ReadNumber(std::string_view s, size_t& i, int fallback, bool* hadSign = nullptr) {
  SkipSeparators(s, i);
  int sign = 1;
  bool signed_ = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    signed_ = true;
    if (s[i] == '-') sign = -1;
    ++i;
  }
  if (hadSign) *hadSign = signed_;
  bool any = false;
  long value = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    if (value < 100000) value = value * 10 + (s[i] - '0');
    ++i;
    any = true;
  }
  if (!any && !signed_) return fallback;
  return static_cast<int>(sign * value);
}

// Runs one glyph and says whether the text had one for this character.
bool DrawGlyph(Qelvar& qv, const Glyph* table, size_t count, char ch) {
  const char* commands = FindGlyph(table, count, ch);
  if (!commands) {
    Beep(qv);
    return false;
  }
  TurtleDraw(qv, commands);
  return true;
}

}  // namespace

void TurtleDraw(Qelvar& qv, std::string_view s) {
  ScreenState& pen = qv.screen;
  Display& display = qv.platform.display;
  bool blank = false;  // B: the next move does not draw
  bool back = false;   // N: the next move returns to where it started
  size_t i = 0;
  while (i < s.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i++])));
    if (IsSeparator(c)) continue;
    int dx = 0, dy = 0;
    int toX = pen.penX, toY = pen.penY;
    switch (c) {
      case 'B':
        blank = true;
        continue;
      case 'N':
        back = true;
        continue;
      case 'C':
        pen.penColour = ReadNumber(s, i, pen.penColour) & 15;
        blank = back = false;
        continue;
      case 'M': {
        bool relative = false;
        const int x = ReadNumber(s, i, 0, &relative);
        SkipSeparators(s, i);
        if (i < s.size() && s[i] == ',') ++i;
        const int y = ReadNumber(s, i, 0);
        toX = relative ? pen.penX + x : x;
        toY = relative ? pen.penY + y : y;
        break;
      }
      case 'U':
        dy = -1;
        break;
      case 'D':
        dy = 1;
        break;
      case 'L':
        dx = -1;
        break;
      case 'R':
        dx = 1;
        break;
      case 'E':
        dx = 1, dy = -1;
        break;
      case 'F':
        dx = 1, dy = 1;
        break;
      case 'G':
        dx = -1, dy = 1;
        break;
      case 'H':
        dx = -1, dy = -1;
        break;
      default:
        // Not a command of the subset: ignored, as are its digits.
        continue;
    }
    if (c != 'M') {
      const int n = ReadNumber(s, i, 1);
      toX = pen.penX + dx * n;
      toY = pen.penY + dy * n;
    }
    if (!blank) display.Line(pen.penX, pen.penY, toX, toY, pen.penColour);
    if (!back) {
      pen.penX = toX;
      pen.penY = toY;
    }
    blank = back = false;
  }
}

void DrawWideText(Qelvar& qv, int x, int y, std::string_view text, int colour) {
  qv.platform.display.LogText(x, y, colour, -1, text);
  // The pen is placed without drawing anything: a circle that lies wholly off
  // the screen around (x, y) leaves the graphics cursor at its centre.
  qv.screen.penX = x;
  qv.screen.penY = y;
  TurtleDraw(qv, "C" + std::to_string(colour));
  for (char ch : text) DrawGlyph(qv, kWideGlyphs, std::size(kWideGlyphs), ch);
}

void DrawNarrowText(Qelvar& qv, int x, int y, std::string_view text, int colour) {
  qv.platform.display.LogText(x, y, colour, -1, text);
  // The pen goes straight to (x, y). Spelt as a move command, a negative x
  // would carry its sign and turn into a move relative to wherever the pen
  // happened to be; a caption must never depend on that.
  qv.screen.penX = x;
  qv.screen.penY = y;
  TurtleDraw(qv, "C" + std::to_string(colour));
  for (char ch : text) DrawGlyph(qv, kNarrowGlyphs, std::size(kNarrowGlyphs), ch);
}
