// The main screen and its control panel, drawn once at start-up; later only
// the status fields are repainted and the buttons pressed and released.
#include "ui/panel.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "core/qelvar.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/vector_font.h"

namespace {

constexpr char kSheetName[] = "qelvar.gfx";

// The face colour of the buttons and boxes.
constexpr int kFace = 7;

void Raised(Qelvar& qv, int x, int y, int w, int h, int outer = 0) {
  DrawPanelBox(qv, x, y, w, h, 15, 8, kFace, outer);
}
void Sunken(Qelvar& qv, int x, int y, int w, int h, int fill = kFace) {
  DrawPanelBox(qv, x, y, w, h, 8, 15, fill, 0);
}

// Captions look pressed into the panel: a white copy to the left, a dark one
// to the right, the face colour between.
void Embossed(Qelvar& qv, int x, int y, std::string_view text, int face) {
  DrawNarrowText(qv, x - 1, y, text, 15);
  DrawNarrowText(qv, x + 1, y, text, 8);
  DrawNarrowText(qv, x, y, text, face);
}

// A one-colour tile for the flood fills that finish some pictures.
std::vector<uint8_t> SolidTile(int colour) {
  std::vector<uint8_t> tile(4);
  for (int plane = 0; plane < 4; ++plane) tile[plane] = (colour >> plane & 1) ? 0xFF : 0x00;
  return tile;
}

std::string ExecutableDir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// A fill that finishes a picture of the sheet, kept inside the picture's
// rectangle: the fill runs on a scratch screen holding only that rectangle,
// fenced by the border colour, and the result is copied back. A sheet that is
// damaged, missing or drawn by someone else then cannot spill a fill across
// the panel.
void FillWithin(Display& d, int x1, int y1, int x2, int y2, int x, int y, int colour, int border) {
  Display scratch;
  scratch.PutImage(x1, y1, d.GetImage(x1, y1, x2, y2));
  scratch.Box(x1 - 1, y1 - 1, x2 + 1, y2 + 1, border);
  scratch.FloodFill(x, y, SolidTile(colour), border);
  d.PutImage(x1, y1, scratch.GetImage(x1, y1, x2, y2));
}

void SetIcon(Qelvar& qv, IconIndex which, Image image) {
  if (qv.screen.icons.size() < kIconCount) qv.screen.icons.resize(kIconCount);
  qv.screen.icons[which] = std::move(image);
}

}  // namespace

std::string FindDataFile(Qelvar& qv, std::string_view name) {
  Host& host = qv.platform.host;
  const std::string file(name);
  if (host.FileExists(file)) return host.Resolve(file);
  const std::string exeDir = ExecutableDir();
  if (!exeDir.empty()) {
    const std::string beside = exeDir + "/data/" + file;
    if (host.FileExists(beside)) return host.Resolve(beside);
    // Installed as PREFIX/bin/qelvar with the data in PREFIX/share/qelvar,
    // wherever the prefix was chosen at install time.
    const std::string shared = exeDir + "/../share/qelvar/" + file;
    if (host.FileExists(shared)) return host.Resolve(shared);
  }
#ifdef QELVAR_DATA_DIR
  const std::string installed = std::string(QELVAR_DATA_DIR) + "/" + file;
  if (host.FileExists(installed)) return host.Resolve(installed);
#endif
  return "";
}

std::string FindIconSheet(Qelvar& qv) { return FindDataFile(qv, kSheetName); }

bool ReadIconSheet(const Host& host, std::string_view path, Image* sheet, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = std::string(path) + ": " + why;
    return false;
  };
  std::string bytes;
  if (!host.ReadFile(path, &bytes)) return fail("cannot be read");
  auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
  auto word = [&](size_t i) { return byte(i) | byte(i + 1) << 8; };
  if (bytes.size() < 7 || byte(0) != 253) return fail("is not a memory-image file");
  const size_t length = word(5);
  if (length < 4 || bytes.size() < 7 + length) return fail("is cut short");
  const int width = static_cast<int>(word(7));
  const int height = static_cast<int>(word(9));
  if (width <= 0 || height <= 0 || width > 640 || height > 350) return fail("holds no picture");
  const size_t needed = 4 + static_cast<size_t>(height) * 4 * ((width + 7) / 8);
  if (length < needed) return fail("holds less than its picture");
  sheet->assign((length + 1) / 2, 0);
  for (size_t i = 0; i < length; ++i) {
    const unsigned v = byte(7 + i);
    uint16_t& w = reinterpret_cast<uint16_t&>((*sheet)[i / 2]);
    w = static_cast<uint16_t>(i & 1 ? (w | v << 8) : (w | v));
  }
  return true;
}

std::string IconSheetBytes(const Image& sheet) {
  std::string bytes;
  auto word = [&](unsigned v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  };
  bytes += static_cast<char>(253);
  word(0xA000);
  word(0);
  word(static_cast<unsigned>(sheet.size() * 2));
  for (int16_t w : sheet) word(static_cast<uint16_t>(w));
  return bytes;
}

bool DrawControlPanel(Qelvar& qv, Image& emblem, std::string* error) {
  Display& d = qv.platform.display;
  d.SetTextMode(false);
  d.SetDrawPage(0);
  d.SetShownPage(0);
  d.SetTextGrid(43);
  d.FillBox(0, 0, Display::kWidth - 1, Display::kHeight - 1, 0);
  d.Locate(1, 1);

  DrawMessageBar(qv);

  // The function-key strip.
  Raised(qv, 0, 298, 640, 32);
  Sunken(qv, 2, 300, 552, 29);
  for (int n = 1; n <= 10; ++n) {
    const int x = 4 + 55 * (n - 1);
    Raised(qv, x, 302, 52, 25, 1);
    Embossed(qv, x + 9, 312, "F", 4);
    Embossed(qv, x + 1, 322, " " + std::to_string(n), 4);
  }

  // The title with its trademark sign, a brown shadow under yellow letters.
  DrawWideText(qv, 564, 313, "QELVAR@", 6);
  DrawWideText(qv, 564, 312, "QELVAR@", 14);
  // The same version --version prints.
  DrawWideText(qv, 585, 323, QELVAR_VERSION, 6);
  DrawWideText(qv, 585, 322, QELVAR_VERSION, 14);

  // The main panel and its patterned window on the right.
  Raised(qv, 0, 202, 640, 95);
  Sunken(qv, 284, 204, 354, 91);
  d.Box(285, 205, 636, 293, 8);
  d.FloodFill(290, 210, qv.screen.panelTile, 8);

  // The Ctrl-key block.
  Embossed(qv, 28, 210, "CTRL KEYS", 4);
  Sunken(qv, 2, 212, 111, 83);
  Raised(qv, 5, 204, 11, 6);
  Raised(qv, 99, 204, 11, 6);
  static const char kLetters[3][2] = {{'X', 'Z'}, {'Y', 'C'}, {'P', 'B'}};
  const int rows[3] = {214, 241, 268};
  for (int r = 0; r < 3; ++r) {
    Raised(qv, 4, rows[r], 52, 25, 1);
    Raised(qv, 59, rows[r], 52, 25, 1);
    Embossed(qv, 10, rows[r] + 10, std::string(1, kLetters[r][0]), 4);
    Embossed(qv, 101, rows[r] + 10, std::string(1, kLetters[r][1]), 4);
  }

  // The emblem: three rings and a lightning bolt. It is kept for the screens
  // that show it; the status boxes are then drawn over it.
  d.Circle(189, 250, 15, 14);
  d.Circle(189, 250, 14, 6);
  d.Circle(189, 250, 13, 14);
  d.Line(181, 238, 195, 251, 6);
  d.Line(195, 251, 182, 249, 6);
  d.Line(182, 249, 197, 262, 6);
  d.Line(180, 238, 193, 250, 14);
  d.Line(193, 250, 183, 248, 14);
  d.Line(183, 248, 198, 261, 14);
  emblem = d.GetImage(170, 235, 208, 265);

  // The status fields.
  Sunken(qv, 120, 237, 158, 57);
  Raised(qv, 122, 239, 100, 25);
  Raised(qv, 176, 267, 100, 25);
  Raised(qv, 122, 267, 50, 25);
  Raised(qv, 226, 239, 50, 25);
  Raised(qv, 181, 209, 90, 16);
  Sunken(qv, 125, 241, 94, 12, 3);
  Sunken(qv, 179, 269, 94, 12, 3);
  Sunken(qv, 125, 269, 44, 12, 3);
  Sunken(qv, 229, 241, 44, 12, 3);
  Sunken(qv, 184, 211, 84, 12, 3);
  Sunken(qv, 120, 208, 56, 23);
  Embossed(qv, 130, 290, "KNOWN", 5);
  Embossed(qv, 198, 290, "LAST PATH", 5);
  Embossed(qv, 141, 262, "GAME NAME", 5);
  Embossed(qv, 244, 262, "SD", 5);

  for (int i = 0; i < 10; ++i) StatusLights(qv);
  return BuildIconSet(qv, error);
}

bool BuildIconSet(Qelvar& qv, std::string* error) {
  Display& d = qv.platform.display;
  std::string path = qv.screen.iconSheetFile.empty() ? FindIconSheet(qv) : qv.screen.iconSheetFile;
  bool ok = true;
  Image sheet;
  if (path.empty()) {
    if (error) *error = std::string(kSheetName) + " was not found";
    ok = false;
  } else if (!ReadIconSheet(qv.platform.host, path, &sheet, error)) {
    ok = false;
  }
  // Without a sheet the panel still gets its drawn pictures and empty faces,
  // so the program stays usable.
  qv.screen.ScreenSaveBuffer = sheet;
  if (ok) d.PutImage(8, 10, sheet, PutMode::Xor);
  qv.screen.icons.assign(kIconCount, Image());

  auto cut = [&](IconIndex which, int x1, int y1, int x2, int y2) {
    SetIcon(qv, which, d.GetImage(x1, y1, x2, y2));
    return qv.screen.icons[which];
  };
  auto place = [&](IconIndex which, int x1, int y1, int x2, int y2, int px, int py) {
    d.PutImage(px, py, cut(which, x1, y1, x2, y2));
  };

  cut(kIconLampColumn, 117, 208, 128, 248);
  cut(kIconMine, 14, 34, 32, 52);
  cut(kIconTrader, 40, 22, 60, 41);
  cut(kIconPlanet, 40, 43, 60, 62);
  cut(kIconPortAlert, 273, 16, 291, 34);

  // Ctrl-C: the sheet's "C" over a yellow face with a blue strip: "CIM".
  {
    const Image letter = d.GetImage(70, 47, 92, 68);
    d.FillBox(63, 243, 85, 264, 14);
    d.PutImage(63, 243, letter, PutMode::Xor);
    d.FillBox(85, 243, 93, 264, 9);
    DrawNarrowText(qv, 76, 256, "IM", 15);
    cut(kIconCtrlC, 63, 243, 93, 264);
  }
  place(kIconCtrlB, 184, 43, 206, 63, 67, 272);
  place(kIconCtrlY, 152, 40, 178, 61, 23, 243);

  // Ctrl-Z: a dial, drawn on the button itself.
  d.Box(65, 216, 87, 237, 0);
  d.Line(76, 217, 76, 218, 8);
  d.Line(76, 235, 76, 236, 8);
  d.Line(66, 227, 67, 227, 8);
  d.Line(85, 227, 86, 227, 8);
  d.Line(68, 233, 82, 220, 5);
  d.Line(69, 233, 83, 220, 5);
  const int digits[4][2] = {{64, 226}, {72, 222}, {76, 236}, {83, 230}};
  const char* digitText[4] = {"2", "4", "4", "1"};
  for (int i = 0; i < 4; ++i) {
    DrawNarrowText(qv, digits[i][0], digits[i][1], digitText[i], 5);
    DrawNarrowText(qv, digits[i][0] + 1, digits[i][1], digitText[i], 5);
  }
  cut(kIconCtrlZ, 65, 216, 87, 238);

  // Ctrl-X: an EXIT sign.
  d.FillBox(21, 224, 52, 236, 1);
  d.Box(21, 224, 52, 236, 0);
  DrawNarrowText(qv, 24, 233, "EXIT", 15);
  cut(kIconCtrlX, 21, 224, 52, 236);

  // Ctrl-P: the printer's body greyed.
  if (ok) FillWithin(d, 71, 13, 99, 35, 95, 25, 8, 0);
  place(kIconCtrlP, 71, 13, 99, 35, 20, 269);

  place(kIconShip, 281, 41, 311, 60, 76, 305);
  qv.screen.icons[kIconF2] = qv.screen.icons[kIconShip];
  place(kIconF1, 128, 39, 150, 61, 27, 304);

  // F3: the captured page whitened, with three lines of text.
  if (ok) FillWithin(d, 178, 14, 201, 36, 198, 18, 15, 6);
  d.Line(190, 20, 197, 20, 0);
  d.Line(190, 24, 197, 24, 0);
  d.Line(190, 28, 195, 28, 0);
  place(kIconF3, 178, 14, 201, 36, 136, 303);

  place(kIconF4, 235, 13, 261, 35, 188, 304);

  // F5: the map framed, three sectors lit.
  d.Box(210, 40, 235, 60, 8);
  d.SetPixel(221, 45, 14);
  d.SetPixel(229, 50, 14);
  d.SetPixel(220, 56, 14);
  place(kIconF5, 210, 40, 235, 61, 245, 305);

  place(kIconF6, 245, 37, 271, 60, 298, 303);

  // F7: the macro card filled yellow inside its red rim.
  if (ok) FillWithin(d, 95, 42, 122, 64, 100, 47, 14, 4);
  place(kIconF7, 95, 42, 122, 64, 355, 303);

  // F8: the sliders framed in blue on a light blue face.
  d.Box(106, 13, 124, 34, 1);
  FillWithin(d, 106, 13, 128, 35, 107, 14, 9, 1);
  place(kIconF8, 106, 13, 128, 35, 414, 304);

  // F9: lettered on the button.
  DrawWideText(qv, 465, 318, "DOS", 8);
  DrawWideText(qv, 465, 317, "DOS", 10);
  d.Line(467, 323, 489, 323, 8);
  d.Line(467, 306, 489, 306, 8);
  {
    const int x = 55 * 9 - 51;
    cut(kIconF9, x + 3, 302 + 2, x + 50, 302 + 23);
  }

  place(kIconF10, 148, 12, 170, 32, 525, 303);
  return ok;
}
