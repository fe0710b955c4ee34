// The 640x350 16-colour EGA screen: two pages of colour indexes, the drawing
// operations every screen of the program is built from, and the text grid with
// its cursor. Plain memory, no SDL: a window backend only shows the shown page.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A saved screen rectangle in the EGA GET layout, so that an image read from a
// memory-image file (the icon sheet) can be drawn directly: word 0 = width in
// pixels, word 1 = height, then for each row the four colour planes (plane 0
// first), each (width + 7) / 8 bytes, most significant bit = leftmost pixel,
// the bytes packed two to a 16-bit word, low byte first.
using Image = std::vector<int16_t>;

enum class PutMode { Replace, Xor };

class Display {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 350;

  Display();

  // Pages: drawing goes to the drawn page; a window shows the shown page.
  void SetDrawPage(int page);
  int DrawPage() const;
  void SetShownPage(int page);
  int ShownPage() const;
  void CopyPage(int from, int to);
  // kWidth * kHeight colour indexes 0..15 in screen order. The pointer stays
  // the same for the life of the display; the contents are in order until
  // the next drawing operation.
  const uint8_t* Pixels(int page) const;
  // What the monitor shows: the text-mode screen while in text mode, else the
  // shown page. A window presents this.
  const uint8_t* ShownPixels() const;
  // Grows whenever a pixel of the shown page (or the choice of page) changes,
  // so a window presents only when something changed.
  uint64_t Generation() const;
  // The rows of what the monitor shows (ShownPixels) that may have changed
  // since the last call: all of them at first and whenever another picture
  // is shown. False when none did. The window's one look at what to send.
  bool TakeShownChanges(int* top, int* bottom) const;

  // Drawing on the drawn page, clipped to the screen. Colours use their low 4 bits.
  void SetPixel(int x, int y, int colour);
  int GetPixel(int x, int y) const;
  void Line(int x1, int y1, int x2, int y2, int colour);     // both ends plotted
  void Box(int x1, int y1, int x2, int y2, int colour);      // outline
  void FillBox(int x1, int y1, int x2, int y2, int colour);  // corners in any order
  void Circle(int cx, int cy, int radius, int colour);
  // Paints the region around (x, y) bounded by `border` with a tile of rows of
  // 4 bytes (one byte per colour plane, MSB leftmost), repeating every 8 pixels
  // across and every tile.size()/4 rows down.
  void FloodFill(int x, int y, const std::vector<uint8_t>& tile, int border);
  Image GetImage(int x1, int y1, int x2, int y2) const;
  void PutImage(int x, int y, const Image& image, PutMode mode = PutMode::Replace);

  // Text at a pixel position in the current grid's font (8x8 with 43 rows,
  // 8x14 with 25 rows), foreground and background painted. `advance` is the
  // distance between characters. Returns the x after the text.
  int DrawText(std::string_view text, int x, int y, int fg, int bg, int advance = 8);
  // A row of text cells as the terminal draws them: the same pixels as
  // DrawText, but the text log gets one line per cell, as if each character
  // had been drawn alone.
  void DrawCells(std::string_view text, int x, int y, int fg, int bg);

  // The text grid over the graphics: 80 x 43 (8x8 cells) or 80 x 25 (8x14).
  void SetTextGrid(int rows);
  int TextRows() const;
  int CellHeight() const;
  // 1-based, clamped into the grid. Inline: the terminal moves the cursor at
  // every received byte.
  void Locate(int row, int col) {
    cursorRow_ = std::clamp(row, 1, textRows_);
    cursorCol_ = std::clamp(col, 1, 80);
  }
  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_; }
  // Prints through the text cursor (advancing it; no scrolling) in a colour
  // value: below 128 the glyph in that colour on black, 128 and above the glyph
  // exclusive-or'ed onto the screen with the low four bits.
  void Print(std::string_view text, int colourValue);
  // The video BIOS write-character service: draws ch at the cursor without
  // moving it, by exclusive-or when bit 7 of the colour value is set.
  void WriteChar(unsigned char ch, int colourValue);
  // The video BIOS window scroll over text rows/columns (1-based, inclusive):
  // lines > 0 up, < 0 down, 0 clears the window; freed lines get fillColour.
  void ScrollWindow(int top, int left, int bottom, int right, int lines, int fillColour);

  // Pixel rows y0..y1 of the drawn page, whole width, copied out into `out`
  // (resized to fit), and exchanged with `other` (which holds as many):
  // for a picture that stands in over part of the page for a while, with
  // what it covers kept aside and brought back. An exchange does not count as
  // a change of the shown page unless `shown` says it is one.
  void ReadRows(int y0, int y1, std::vector<uint8_t>& out) const;
  void SwapRows(int y0, int y1, std::vector<uint8_t>& other, bool shown);

  // Text mode 80x25 for the start-up messages: a screen of its own (same
  // 640x350 pixels, 8x14 cells, cleared on entry) that every drawing operation
  // goes to while the mode is on. Switching back to graphics keeps the pages,
  // the grid and the cursor as they were.
  void SetTextMode(bool on);
  bool TextMode() const;

  // Every text drawn anywhere (DrawText, Print, WriteChar and the vector fonts,
  // through LogText) is reported here when set: x y fg bg text.
  std::function<void(int x, int y, int fg, int bg, std::string_view text)> textLog;
  void LogText(int x, int y, int fg, int bg, std::string_view text) const;

 private:
  // One screen's pixels and where each of its rows is kept: a scroll of the
  // whole width turns the order of the rows instead of moving their bytes, and
  // the rows are put back in screen order only when someone reads the page.
  struct Surface {
    std::vector<uint8_t> pixels;
    std::array<uint32_t, kHeight> rowStart;  // byte offset of screen row y
    bool ordered = true;                     // rowStart[y] == y * kWidth throughout
    // The rows drawn on since the window last looked (top > bottom: none).
    int changedTop = 0;
    int changedBottom = kHeight - 1;
    Surface();
    uint8_t* Row(int y) { return pixels.data() + rowStart[y]; }
    const uint8_t* Row(int y) const { return pixels.data() + rowStart[y]; }
    void Clear();
    void PutInOrder();
    void Changed(int y0, int y1);
    void FillRows(int y0, int y1, uint8_t colour);
  };

  mutable Surface pages_[2];
  mutable const Surface* lastTaken_ = nullptr;  // what TakeShownChanges last looked at
  int drawPage_ = 0;
  int shownPage_ = 0;
  uint64_t generation_ = 0;
  int textRows_ = 43;
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  bool textMode_ = false;
  mutable Surface textScreen_;
  int graphicsRows_ = 43;
  int graphicsRow_ = 1;
  int graphicsCol_ = 1;

  Surface& Target();
  const Surface& Target() const;
  void Touch(int y0, int y1);
  void HLine(Surface& t, int x1, int x2, int y, int colour);
  void Glyph(Surface& t, unsigned char ch, int x, int y, int fg, int bg, bool xorMode);
  void CursorText(std::string_view text, int colourValue, bool advance);
};

// The EGA default palette as 0xRRGGBB.
extern const uint32_t kEgaPalette[16];

// Writes one page as an RGB PNG. Returns false (and says why in *error) on failure.
bool WritePng(const Display& display, int page, const std::string& path, std::string* error = nullptr);
// Writes what the monitor shows (ShownPixels: the 80x25 text screen while it
// is on, else the shown page) the same way.
bool WriteScreenPng(const Display& display, const std::string& path, std::string* error = nullptr);
