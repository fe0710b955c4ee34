// qv_iconsheet: draws QELVAR's icon sheet and writes it as "qelvar.gfx".
//
// The sheet is one saved screen rectangle whose top-left corner goes to (8,10)
// when the panel is built; every picture is drawn here at the screen place the
// panel cuts it from. Pictures have black backgrounds: on the buttons they
// look like small view screens, and the icons that the terminal draws by
// exclusive-or over a coloured box keep that box's colour around them.
//
// A few pictures are finished by the panel itself (fills, frames, strokes);
// their outlines here are closed so that those fills stay inside.
//
// Usage: qv_iconsheet OUT.gfx [PREVIEW.png] [APPICON.png]
//
// APPICON.png is the desktop's picture of the program: the panel's ship,
// doubled, on a round black view screen with a few stars, 64x64 with a
// transparent corner.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display.h"
#include "ui/panel.h"

namespace {

enum Colour {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite
};

// The sheet's extent on the screen: it must stay clear of the panel (y 200 on).
constexpr int kLeft = 8, kTop = 10, kRight = 319, kBottom = 69;

void Disc(Display& d, int cx, int cy, int r, int colour) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x)
      if (x * x + y * y <= r * r + r) d.SetPixel(cx + x, cy + y, colour);
}

// A foreign mine, drawn by exclusive-or over a red box: the colours here are
// the wanted colours exclusive-or red, so it shows black with yellow spikes.
void Mine(Display& d) {
  const int cx = 23, cy = 43;
  const int spike = kYellow ^ kRed, body = kBlack ^ kRed, shine = kWhite ^ kRed;
  const int dirs[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  for (auto& v : dirs) {
    const int reach = (v[0] && v[1]) ? 6 : 8;
    d.Line(cx + v[0] * 4, cy + v[1] * 4, cx + v[0] * reach, cy + v[1] * reach, spike);
  }
  Disc(d, cx, cy, 5, body);
  d.SetPixel(cx - 2, cy - 2, shine);
  d.SetPixel(cx - 1, cy - 2, shine);
  d.SetPixel(cx - 2, cy - 1, shine);
}

// A trader: a stubby cargo hauler with containers on its back.
void Trader(Display& d) {
  d.FillBox(44, 30, 56, 35, kGreen);
  d.Box(44, 30, 56, 35, kLightGreen);
  d.FillBox(45, 26, 48, 29, kBrown);
  d.FillBox(50, 26, 53, 29, kYellow);
  d.FillBox(45, 36, 48, 37, kBrown);
  d.Line(57, 31, 59, 32, kLightCyan);
  d.Line(57, 34, 59, 33, kLightCyan);
  d.FillBox(41, 31, 43, 34, kLightRed);
  d.SetPixel(42, 29, kWhite);
  d.SetPixel(58, 24, kWhite);
}

// A planet with a ring, drawn by exclusive-or over a light green box.
void Planet(Display& d) {
  const int cx = 50, cy = 52;
  Disc(d, cx, cy, 6, kLightBlue ^ kLightGreen);
  for (int y = -6; y <= 6; ++y)
    for (int x = 2; x <= 6; ++x)
      if (x * x + y * y <= 42 && (x - 1) * (x - 1) + (y + 1) * (y + 1) > 16)
        d.SetPixel(cx + x, cy + y, kBlue ^ kLightGreen);
  d.Line(41, 56, 59, 48, kYellow ^ kLightGreen);
  d.Line(42, 56, 59, 49, kYellow ^ kLightGreen);
}

// A port alert: a warning triangle.
void PortAlert(Display& d) {
  for (int y = 18; y <= 32; ++y) {
    const int half = (y - 18) / 2;
    d.Line(282 - half, y, 282 + half, y, kRed);
  }
  d.Line(282, 18, 275, 32, kYellow);
  d.Line(282, 18, 289, 32, kYellow);
  d.Line(275, 32, 289, 32, kYellow);
  d.Line(282, 23, 282, 28, kWhite);
  d.SetPixel(282, 30, kWhite);
}

// A starship seen from the side: the F2 button and the ships in a sector.
void Ship(Display& d) {
  d.FillBox(288, 48, 305, 53, kLightGrey);
  for (int i = 0; i < 5; ++i) d.Line(305, 48 + i, 309 - i / 2, 50 + i / 3, kLightGrey);
  d.Line(288, 47, 304, 47, kWhite);
  d.Line(305, 47, 309, 50, kWhite);
  d.Line(288, 54, 305, 54, kDarkGrey);
  d.FillBox(298, 49, 302, 50, kLightCyan);
  d.FillBox(290, 43, 296, 46, kDarkGrey);
  d.FillBox(290, 55, 296, 57, kDarkGrey);
  d.FillBox(284, 49, 287, 52, kLightRed);
  d.Line(282, 50, 283, 50, kYellow);
  d.Line(282, 51, 283, 51, kYellow);
  d.SetPixel(286, 43, kWhite);
  d.SetPixel(309, 57, kWhite);
  d.SetPixel(300, 42, kWhite);
}

// The ship's library: a shelf of books.
void Library(Display& d) {
  const int spines[5][3] = {
      {131, kRed, 44}, {135, kGreen, 42}, {139, kBlue, 45}, {143, kBrown, 43}, {147, kMagenta, 46}};
  for (auto& s : spines) {
    d.FillBox(s[0], s[2], s[0] + 2, 57, s[1]);
    d.Line(s[0], s[2] + 3, s[0] + 2, s[2] + 3, kYellow);
    d.Line(s[0], 54, s[0] + 2, 54, kYellow);
  }
  d.Line(129, 58, 149, 58, kBrown);
  d.Line(129, 59, 149, 59, kDarkGrey);
}

// Capture a file: an arrow into a page. The panel whitens the page and adds
// its text lines; the brown outline is closed so that fill stays inside.
void Capture(Display& d) {
  d.Box(187, 15, 200, 35, kBrown);
  d.Line(179, 25, 185, 25, kLightGreen);
  d.Line(183, 23, 185, 25, kLightGreen);
  d.Line(183, 27, 185, 25, kLightGreen);
}

// The data menu: a database drum.
void DataMenu(Display& d) {
  d.FillBox(241, 17, 255, 31, kCyan);
  d.Line(243, 15, 253, 15, kLightCyan);
  d.FillBox(241, 16, 255, 17, kLightCyan);
  d.Line(243, 18, 253, 18, kLightCyan);
  d.Line(241, 22, 255, 22, kLightCyan);
  d.Line(241, 27, 255, 27, kLightCyan);
  d.Line(243, 32, 253, 32, kCyan);
  d.Line(241, 17, 241, 31, kBlue);
  d.Line(255, 17, 255, 31, kBlue);
}

// The sector map: warps between sectors. The panel frames it and lights three
// of the sectors in yellow.
void SectorMap(Display& d) {
  d.Line(221, 45, 229, 50, kGreen);
  d.Line(229, 50, 220, 56, kGreen);
  d.Line(220, 56, 214, 50, kGreen);
  d.Line(214, 50, 221, 45, kGreen);
  d.Line(229, 50, 231, 57, kGreen);
  d.Line(221, 45, 215, 43, kGreen);
  d.SetPixel(214, 50, kWhite);
  d.SetPixel(231, 57, kWhite);
  d.SetPixel(215, 43, kWhite);
}

// The level-diagram mapper: a sector with the sectors it leads to, level by level.
void Mapper(Display& d) {
  d.FillBox(256, 39, 259, 41, kYellow);
  d.Line(257, 42, 249, 47, kLightGreen);
  d.Line(257, 42, 257, 47, kLightGreen);
  d.Line(258, 42, 266, 47, kLightGreen);
  for (int x : {248, 256, 265}) d.FillBox(x, 48, x + 3, 50, kLightCyan);
  d.Line(249, 51, 247, 56, kGreen);
  d.Line(250, 51, 252, 56, kGreen);
  d.Line(266, 51, 268, 56, kGreen);
  for (int x : {246, 251, 267}) d.FillBox(x, 57, x + 2, 58, kWhite);
}

// The macro menu: a red-rimmed card with an M. The panel fills the card yellow.
void Macros(Display& d) {
  d.Line(99, 44, 118, 44, kRed);
  d.Line(99, 62, 118, 62, kRed);
  d.Line(97, 46, 97, 60, kRed);
  d.Line(120, 46, 120, 60, kRed);
  d.Line(97, 46, 99, 44, kRed);
  d.Line(118, 44, 120, 46, kRed);
  d.Line(97, 60, 99, 62, kRed);
  d.Line(118, 62, 120, 60, kRed);
  d.Line(103, 58, 103, 48, kRed);
  d.Line(103, 48, 108, 54, kRed);
  d.Line(108, 54, 113, 48, kRed);
  d.Line(113, 48, 113, 58, kRed);
}

// The configuration menu: sliders. The panel frames them in blue and fills
// the face light blue, so everything inside the frame is drawn in blue.
void Configuration(Display& d) {
  for (int x : {111, 115, 119}) d.Line(x, 17, x, 30, kBlue);
  d.FillBox(110, 20, 112, 21, kBlue);
  d.FillBox(114, 26, 116, 27, kBlue);
  d.FillBox(118, 22, 120, 23, kBlue);
  d.Line(125, 15, 125, 35, kDarkGrey);
  d.Line(108, 35, 125, 35, kDarkGrey);
}

// Run another program: a small window with a prompt.
void RunProgram(Display& d) {
  d.Box(149, 13, 169, 31, kWhite);
  d.FillBox(150, 14, 168, 16, kLightBlue);
  d.SetPixel(166, 15, kWhite);
  d.Line(152, 20, 155, 23, kLightGreen);
  d.Line(155, 23, 152, 26, kLightGreen);
  d.FillBox(158, 25, 161, 26, kLightGreen);
}

// The black box: a recorder with two reels.
void BlackBox(Display& d) {
  d.FillBox(186, 46, 204, 61, kDarkGrey);
  d.Box(186, 46, 204, 61, kLightGrey);
  for (int cx : {191, 199}) {
    d.Circle(cx, 52, 3, kWhite);
    d.SetPixel(cx, 52, kWhite);
  }
  d.Line(191, 56, 199, 56, kBrown);
  d.FillBox(189, 58, 201, 59, kBlack);
  d.SetPixel(202, 48, kLightRed);
}

// Reset the database: a turning arrow.
void ResetDatabase(Display& d) {
  const int cx = 165, cy = 51;
  for (int y = -8; y <= 8; ++y)
    for (int x = -8; x <= 8; ++x) {
      const int rr = x * x + y * y;
      if (rr >= 42 && rr <= 64 && !(x > 0 && y < 0 && x > -y)) d.SetPixel(cx + x, cy + y, kLightGreen);
    }
  d.Line(cx + 3, cy - 6, cx + 8, cy - 6, kLightGreen);
  d.Line(cx + 8, cy - 6, cx + 8, cy - 1, kLightGreen);
  d.Line(cx + 4, cy - 5, cx + 7, cy - 2, kLightGreen);
  d.FillBox(cx - 2, cy - 2, cx + 2, cy + 2, kLightCyan);
}

// The printer menu: a printer with a sheet in and a sheet out. The panel
// greys the body, which is kept apart from the paper by black.
void Printer(Display& d) {
  d.FillBox(79, 14, 91, 19, kWhite);
  d.FillBox(73, 21, 97, 30, kLightGrey);
  d.Line(78, 27, 92, 27, kBlack);
  d.FillBox(79, 32, 91, 34, kWhite);
  d.Line(81, 33, 89, 33, kDarkGrey);
}

// The "C" of "CIM", drawn by exclusive-or over the yellow of the Ctrl-C button.
void CimLetter(Display& d) {
  const int ink = kBlack ^ kYellow;
  for (int t = 0; t < 2; ++t) {
    d.Line(73 + t, 53, 73 + t, 62, ink);
    d.Line(75, 51 + t, 80, 51 + t, ink);
    d.Line(75, 63 + t, 80, 63 + t, ink);
  }
  d.SetPixel(74, 52, ink);
  d.SetPixel(74, 63, ink);
  d.Line(81, 52, 82, 53, ink);
  d.Line(81, 63, 82, 62, ink);
}

// A button shows only the rows of its face from two below its top edge to two
// above its bottom edge once it has been pressed and released (the face is
// saved from there and put back one row lower, then one row higher). Picture
// rows the panel places outside that band get the button's own grey, so a
// button looks the same before and after its first press.
void KeepToButtonFaces(Display& d) {
  struct Placed {
    int x1, y1, x2, y2;  // the picture's rectangle on the sheet
    int panelY;          // where the panel puts its top row
    int buttonY;         // the top edge of its button
  };
  const Placed placed[] = {
      {128, 39, 150, 61, 304, 302},  // F1
      {178, 14, 201, 36, 303, 302},  // F3
      {235, 13, 261, 35, 304, 302},  // F4
      {210, 40, 235, 61, 305, 302},  // F5
      {245, 37, 271, 60, 303, 302},  // F6
      {95, 42, 122, 64, 303, 302},   // F7
      {106, 13, 128, 35, 304, 302},  // F8
      {148, 12, 170, 32, 303, 302},  // F10
      {152, 40, 178, 61, 243, 241},  // Ctrl-Y
      {71, 13, 99, 35, 269, 268},    // Ctrl-P
      {184, 43, 206, 63, 272, 268},  // Ctrl-B
  };
  for (const Placed& p : placed)
    for (int y = p.y1; y <= p.y2; ++y) {
      const int onPanel = p.panelY + (y - p.y1);
      if (onPanel < p.buttonY + 2 || onPanel > p.buttonY + 22) d.Line(p.x1, y, p.x2, y, kLightGrey);
    }
}

// The ship's picture on the sheet, and the desktop icon made from it.
constexpr int kShipLeft = 281, kShipTop = 41, kShipRight = 310, kShipBottom = 58;
constexpr int kIconSize = 64;

bool WriteAppIcon(const Display& d, const char* path) {
  std::vector<uint8_t> rgba(kIconSize * kIconSize * 4, 0);
  auto put = [&](int x, int y, uint32_t rgb) {
    uint8_t* p = &rgba[(y * kIconSize + x) * 4];
    p[0] = static_cast<uint8_t>(rgb >> 16);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb);
    p[3] = 255;
  };
  const int centre = kIconSize / 2, radius = kIconSize / 2 - 1;
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x) {
      int dx = x - centre, dy = y - centre;
      if (dx * dx + dy * dy <= radius * radius) put(x, y, kEgaPalette[kBlack]);
      if (dx * dx + dy * dy > (radius - 2) * (radius - 2) && dx * dx + dy * dy <= radius * radius)
        put(x, y, kEgaPalette[kDarkGrey]);
    }
  const int stars[][2] = {{14, 18}, {46, 12}, {52, 40}, {20, 48}, {31, 9}, {40, 54}};
  for (auto& st : stars) put(st[0], st[1], kEgaPalette[kWhite]);
  const int width = (kShipRight - kShipLeft + 1) * 2, height = (kShipBottom - kShipTop + 1) * 2;
  const int left = (kIconSize - width) / 2, top = (kIconSize - height) / 2;
  for (int y = kShipTop; y <= kShipBottom; ++y)
    for (int x = kShipLeft; x <= kShipRight; ++x) {
      int colour = d.GetPixel(x, y);
      if (colour == kBlack) continue;
      for (int k = 0; k < 4; ++k)
        put(left + (x - kShipLeft) * 2 + k % 2, top + (y - kShipTop) * 2 + k / 2, kEgaPalette[colour]);
    }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kIconSize;
  image.height = kIconSize;
  image.format = PNG_FORMAT_RGBA;
  bool ok = png_image_write_to_file(&image, path, 0, rgba.data(), kIconSize * 4, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qv_iconsheet OUT.gfx [PREVIEW.png] [APPICON.png]\n");
    return 2;
  }
  Display d;
  d.FillBox(0, 0, Display::kWidth - 1, Display::kHeight - 1, kBlack);
  Mine(d);
  Trader(d);
  Planet(d);
  PortAlert(d);
  Ship(d);
  Library(d);
  Capture(d);
  DataMenu(d);
  SectorMap(d);
  Mapper(d);
  Macros(d);
  Configuration(d);
  RunProgram(d);
  BlackBox(d);
  ResetDatabase(d);
  Printer(d);
  CimLetter(d);
  KeepToButtonFaces(d);

  const Image sheet = d.GetImage(kLeft, kTop, kRight, kBottom);
  // Written in the memory-image layout the panel reads.
  const std::string bytes = IconSheetBytes(sheet);

  const std::string out = argv[1];
  const std::string scratch = out + ".tmp";
  std::FILE* f = std::fopen(scratch.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "qv_iconsheet: cannot write %s\n", scratch.c_str());
    return 1;
  }
  if (std::rename(scratch.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "qv_iconsheet: cannot rename %s to %s\n", scratch.c_str(), out.c_str());
    return 1;
  }
  if (argc > 3 && !WriteAppIcon(d, argv[3])) {
    std::fprintf(stderr, "qv_iconsheet: cannot write %s\n", argv[3]);
    return 1;
  }
  if (argc > 2 && argv[2][0] != '\0') {
    std::string error;
    if (!WritePng(d, 0, argv[2], &error)) {
      std::fprintf(stderr, "qv_iconsheet: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
