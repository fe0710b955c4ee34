#include "analysis/sector_map.h"

#include <array>
#include <optional>

#include "analysis/analysis_common.h"
#include "analysis/avoided_sectors.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/universe.h"
#include "database/warp_lists.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/vector_font.h"

namespace {

constexpr int kLineColour = 11;
constexpr int kLabelColour = 15;
constexpr int kUnknownColour = 12;

struct Point {
  int x, y;
};
struct Segment {
  Point a, b;
};

// The first ring, left half: box, label (row, column), line from the middle.
struct FirstSlot {
  Point box;
  int row, column;
  Segment line;
};
// Slots count from 1 to match the rows of the warp tree, so entry 0 is a filler. They run
// clockwise from the upper left: 2 is the top, 5 the bottom. Pixel boxes and text cells are
// separate figures for the same place and must be moved together.
const FirstSlot kFirstRing[7] = {
    {},
    {{81, 139}, 11, 12, {{120, 155}, {142, 166}}},
    {{120, 97}, 8, 17, {{142, 113}, {142, 166}}},
    {{160, 139}, 11, 22, {{166, 155}, {142, 166}}},
    {{160, 195}, 15, 22, {{166, 194}, {142, 182}}},
    {{120, 237}, 18, 17, {{142, 236}, {142, 182}}},
    {{81, 195}, 15, 12, {{120, 194}, {142, 182}}},
};
// The side lines between neighbours k and k + 1 (6: between 6 and 1).
const Segment kSideLines[7] = {
    {},
    {{120, 139}, {142, 113}},
    {{142, 113}, {166, 139}},
    {{186, 154}, {186, 194}},
    {{166, 210}, {142, 236}},
    {{142, 236}, {120, 210}},
    {{100, 194}, {100, 157}},
};

// The second ring: five positions for each first-ring slot.
struct SecondPosition {
  Point box;
  int row, column;
  Point origin, end;  // the line from the slot to the box
};
std::array<SecondPosition, 5> SecondRing(int slot) {
  std::array<SecondPosition, 5> p{};
  switch (slot) {
    case 1:
    case 3:
    case 4:
    case 6: {
      // The side slots stack their five boxes in a corner of the half. A text row is 14 pixels
      // high (350 / 25), so a step of 28 pixels equals two rows: for slot 1 the boxes start at y
      // 41, 69, 97, 125 and 153, with labels on rows 4, 6, 8, 10 and 12.
      const Point first[7] = {{}, {18, 41}, {}, {216, 41}, {216, 181}, {}, {18, 181}};
      const Point origin[7] = {{}, {80, 145}, {}, {206, 145}, {206, 202}, {}, {80, 202}};
      int row = slot == 1 || slot == 3 ? 2 : 12;
      int column = slot == 1 || slot == 6 ? 4 : 29;
      for (int i = 0; i < 5; ++i) {
        Point box{first[slot].x, first[slot].y + 28 * i};
        // The line ends just outside the box: one pixel past the right edge for the left-hand
        // slots, one pixel before the left edge for the right-hand ones.
        Point end = slot == 1 || slot == 6 ? Point{box.x + 46, box.y + 8} : Point{box.x - 1, box.y + 8};
        p[i] = {box, row + 2 * (i + 1), column, origin[slot], end};
      }
      break;
    }
    default: {
      const int xs[5] = {89, 146, 26, 113, 200};
      const int columns[5] = {13, 20, 5, 16, 27};
      const bool top = slot == 2;
      for (int i = 0; i < 5; ++i) {
        // Positions 0 and 1 lie in the row nearer the middle, 2 to 4 in the row beyond it, so a
        // slot with one or two outer sectors uses the near row only.
        int y = top ? (i < 2 ? 41 : 13) : (i < 2 ? 293 : 321);
        int row = top ? (i < 2 ? 4 : 2) : (i < 2 ? 22 : 24);
        Point box{xs[i], y};
        Point origin = top ? Point{142, 97} : Point{i == 3 ? 141 : 142, 252};
        Point end = top ? Point{box.x + 28, box.y + 16} : Point{box.x + 28, box.y - 1};
        p[i] = {box, row, columns[i], origin, end};
      }
      break;
    }
  }
  return p;
}

// An avoided sector's frame: no route of the map goes on through it.
constexpr int kAvoidedColour = 13;
bool Avoided(const std::vector<uint8_t>& avoided, int sector) {
  return sector >= 1 && static_cast<size_t>(sector) < avoided.size() &&
         avoided[static_cast<size_t>(sector)] != 0;
}

// Yellow when the sector's port class is known, light grey otherwise.
int PortColour(const Qelvar& qv, std::string_view record) {
  return Mid(record, Sectors(qv).ClassColumn(), 1) == "P" ? 14 : 7;
}

// The warps of a record's warp field, trimmed at both ends and split at blanks.
std::vector<int> FieldWarps(Qelvar& qv, std::string_view record) {
  std::vector<int> warps;
  std::string text = Trim(Left(record, Sectors(qv).WarpFieldWidth()));
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    int w = ReadSector(text.substr(at, end - at), qv.cfg.UniverseSize);
    if (w != 0) warps.push_back(w);
    at = text.find_first_not_of(' ', end);
    if (at == std::string::npos) break;
  }
  return warps;
}

// A 45 x 15 box; doubled by a second frame 3 pixels in from the left and right.
void SectorBox(Display& d, Point at, int colour, bool doubled) {
  d.Box(at.x, at.y, at.x + 45, at.y + 15, colour);
  if (doubled) d.Box(at.x + 3, at.y, at.x + 42, at.y + 15, colour);
}

void Label(Display& d, int row, int column, int sector) {
  d.Locate(row, column);
  d.Print(std::to_string(sector), kLabelColour);
}

// A pause that no key ends (the key stays for the map's own loop).
void Pause(Qelvar& qv, double seconds) {
  Platform& p = qv.platform;
  if (p.clock.fast) return;
  // The clock counts 18.2 ticks a second, so one second is 18.2 ticks. A shutdown request ends the
  // wait early, and a fast clock skips it.
  const double end = p.clock.Ticks() + seconds * 18.2;
  while (p.clock.Ticks() < end && !p.ShutdownRequested()) p.Idle(5);
}

void DrawScreen(Qelvar& qv) {
  Display& d = qv.platform.display;
  DrawFrame(qv, 0, 0, 640, 350, 15, 8, 7);
  DrawFrame(qv, 6, 6, 270, 339, 8, 15, 0);
  DrawFrame(qv, 364, 6, 270, 339, 8, 15, 0);
  DrawFrame(qv, 280, 118, 80, 30, 8, 15, 7);
  DrawPanelBox(qv, 281, 90, 78, 25, 8, 15, 7, 0);
  DrawPanelBox(qv, 281, 24, 78, 22, 8, 15, 7, 0);
  DrawPanelBox(qv, 281, 48, 78, 22, 8, 15, 7, 0);
  DrawPanelBox(qv, 286, 123, 68, 19, 8, 15, 9, 0);
  DrawPanelBox(qv, 280, 202, 80, 98, 8, 15, 7, 0);
  if (!qv.screen.emblem.empty()) d.PutImage(299, 161, qv.screen.emblem);
  // The key legend, the letters engraved.
  DrawNarrowText(qv, 286, 18, "OTHER KEYS", 0);
  const int engraved[3][2] = {{292, 8}, {294, 15}, {293, 4}};
  for (const auto& [x, colour] : engraved) DrawWideText(qv, x, 38, "P", colour);
  DrawNarrowText(qv, 318, 34, "PORT", 8);
  DrawNarrowText(qv, 317, 42, "INFO", 8);
  for (const auto& [x, colour] : engraved) DrawWideText(qv, x, 62, "L", colour);
  DrawNarrowText(qv, 314, 58, "LEAVE", 8);
  DrawNarrowText(qv, 321, 66, "MAP", 8);
  DrawWideText(qv, 293, 101, "SECTOR", 4);
  DrawWideText(qv, 292, 111, "TO MAP", 4);
  // The box legend.
  d.Box(285, 224, 354, 236, 0);
  d.Box(288, 224, 351, 236, 0);
  DrawNarrowText(qv, 294, 233, "DEAD END", 0);
  d.Box(285, 244, 354, 256, 4);
  DrawNarrowText(qv, 298, 253, "UNKNOWN", 0);
  d.Box(285, 265, 354, 277, 14);
  DrawNarrowText(qv, 308, 274, "PORT", 0);
  d.Box(285, 284, 354, 296, kAvoidedColour);
  DrawNarrowText(qv, 297, 293, "AVOIDED", 0);
  DrawWideText(qv, 308, 320, "MAP", 1);
  DrawWideText(qv, 294, 332, "SCREEN", 1);
  qv.analysis.mapLegend = d.GetImage(282, 204, 358, 298);
}

void RestoreLegend(Qelvar& qv) {
  if (!qv.analysis.mapLegend.empty()) qv.platform.display.PutImage(282, 204, qv.analysis.mapLegend);
}

void ToMapLabel(Qelvar& qv) {
  qv.platform.display.FillBox(283, 102, 353, 111, 7);
  DrawWideText(qv, 292, 111, "TO MAP", 4);
}

// A product's amount as the legend box shows it, in at most four
// characters: below 10,000 as it is, above in thousands rounded to the
// nearest ("16K" for 15,558); "" for a field that holds no amount.
std::string StockAmount(std::string_view field) {
  std::optional<int64_t> amount = ReadWholeNumber(field);
  if (!amount || *amount < 0) return "";
  if (*amount < 10000) return std::to_string(*amount);
  return std::to_string((*amount + 500) / 1000) + "K";
}

// The product lines start four pixels left of the box's labels, so that an
// amount of four characters, a blank and "100%" fit inside the box.
constexpr int kProductX = 286;

// The port's stock from the port file in the legend box.
void ShowPortInfo(Qelvar& qv, const std::string& typed) {
  RestoreLegend(qv);
  int sector = ParseInt(typed);
  std::string cls = Trim(std::string(1, ClassCharacter(RecordOf(qv, sector))));
  std::string portFile = qv.core.GameName + ".PRT";
  if (cls.empty() || !qv.platform.host.FileExists(portFile)) return;
  std::string fields;
  {
    const SectorLayout layout = Sectors(qv);
    LineSource lines(qv, portFile);
    std::string line;
    const std::string key = PadLeft(typed, layout.width);
    while (lines.Next(line))
      if (Left(line, layout.width) == key) {
        fields = Mid(line, layout.FieldColumn());
        break;
      }
  }
  Display& d = qv.platform.display;
  d.FillBox(283, 205, 357, 297, 7);
  DrawText(qv, typed, 8 * (40 - static_cast<int>(typed.size()) / 2), 206, 5, 7);
  DrawText(qv, "Class  " + cls, 289, 217, 5, 7);
  DrawText(qv, "Buy", 287, 285, 11, 7);
  DrawText(qv, "Sell", 323, 285, 15, 7);
  d.Line(290, 232, 350, 232, 8);
  d.Line(290, 282, 350, 282, 8);
  // Which products the class buys: fuel ore, organics, equipment.
  static const char* const kBuys[9] = {"", "BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};
  const char* letters = cls[0] >= '1' && cls[0] <= '8' ? kBuys[cls[0] - '0'] : "SSS";
  for (int k = 0; k < 3; ++k) {
    std::string field = Mid(fields, 1 + 12 * k, 12);
    std::string amount = StockAmount(Mid(field, 2, 5));
    std::string text = amount.empty() ? " " + Mid(field, 8, 4) : PadLeft(amount, 4) + " " + Mid(field, 8, 4);
    DrawText(qv, text, kProductX, 237 + 14 * k, letters[k] == 'B' ? 11 : 15, 7);
  }
}

}  // namespace

void BuildWarpTree(Qelvar& qv, std::string_view sectorText) {
  auto& tree = qv.analysis.warpTree;
  tree = {};
  int middle = ReadSector(PadLeft(sectorText, SectorWidth(qv)), qv.cfg.UniverseSize);
  std::vector<int> warps = FieldWarps(qv, RecordOf(qv, middle));
  for (size_t k = 0; k < warps.size() && k < 6; ++k) tree[k + 1][1] = warps[k];
  const std::vector<uint8_t>& avoided = AvoidedSectors(qv);
  for (int k = 1; k < 7 && tree[k][1] != 0; ++k) {
    // No way leads on through an avoided neighbour.
    if (Avoided(avoided, tree[k][1])) continue;
    int column = 2;
    for (int w : FieldWarps(qv, RecordOf(qv, tree[k][1])))
      if (w != middle && column <= 7) tree[k][column++] = w;
  }
}

void DrawSectorMap(Qelvar& qv, std::string_view sectorText) {
  Display& d = qv.platform.display;
  const int middle = ParseInt(sectorText);
  const std::string& middleRecord = RecordOf(qv, middle);
  if (IsUnexplored(qv, middleRecord)) {
    d.FillBox(283, 205, 357, 297, 7);
    DrawText(qv, "SECTOR", 296, 227, 4, 7, 9);
    DrawText(qv, "NOT", 308, 241, 4, 7, 9);
    DrawText(qv, "EXPLORED", 289, 255, 4, 7, 8);
    PlayMusic(qv, "l16 b g");
    Pause(qv, 1.0);
    RestoreLegend(qv);
    return;
  }
  BuildWarpTree(qv, sectorText);
  auto& tree = qv.analysis.warpTree;
  const std::vector<uint8_t>& avoided = AvoidedSectors(qv);
  const bool right = qv.analysis.mapSide == 1;
  const int offset = right ? 358 : 0;
  // The right half: x 359 further on, 45 text columns.
  const int dx = right ? 359 : 0;
  const int dc = right ? 45 : 0;
  d.FillBox(offset + 10, 10, offset + 270, 340, 0);
  auto line = [&](Point a, Point b) { d.Line(a.x + dx, a.y, b.x + dx, b.y, kLineColour); };
  auto holds = [&](int row, int sector) {
    for (int c = 2; c < 8; ++c)
      if (tree[row][c] != 0 && tree[row][c] == sector) return true;
    return false;
  };

  // The first ring.
  for (int k = 1; k <= 6 && tree[k][1] != 0; ++k) {
    const FirstSlot& slot = kFirstRing[k];
    const int w = tree[k][1];
    const std::string& record = RecordOf(qv, w);
    line(slot.line.a, slot.line.b);
    Point box{slot.box.x + dx, slot.box.y};
    // A neighbour whose partial list shows no further warp may have some: it
    // is drawn unknown, never as a dead end.
    if (Avoided(avoided, w))
      SectorBox(d, box, kAvoidedColour, false);
    else if (tree[k][2] != 0)
      SectorBox(d, box, PortColour(qv, record), false);
    else if (IsUnexplored(qv, record) || !WarpListComplete(qv, w))
      SectorBox(d, box, kUnknownColour, false);
    else
      SectorBox(d, box, PortColour(qv, record), true);
    Label(d, slot.row, slot.column + dc, w);
    if (k < 6 && tree[k + 1][1] != 0 && holds(k + 1, w)) line(kSideLines[k].a, kSideLines[k].b);
    if (k == 6 && holds(1, w)) line(kSideLines[6].a, kSideLines[6].b);
  }

  // The middle, doubled when it has a single warp.
  const int middleX = right ? 480 : 120;
  SectorBox(d, {middleX, 167}, PortColour(qv, middleRecord), tree[2][1] == 0 && WarpListComplete(qv, middle));
  d.Locate(13, 17 + dc);
  d.Print(sectorText, kLabelColour);

  // The side lines show the warps between neighbours: they leave the outer ring.
  for (int k = 1; k <= 6; ++k) {
    const int next = tree[k == 6 ? 1 : k + 1][1];
    const int previous = tree[k == 1 ? 6 : k - 1][1];
    for (int c = 2; c <= 6; ++c)
      if (tree[k][c] != 0 && (tree[k][c] == next || tree[k][c] == previous)) tree[k][c] = 0;
  }

  // The second ring.
  for (int k = 1; k <= 6 && tree[k][1] != 0; ++k) {
    std::array<SecondPosition, 5> positions = SecondRing(k);
    int placed = 0;
    for (int c = 2; c <= 6; ++c) {
      const int w = tree[k][c];
      if (w == 0) continue;
      const SecondPosition& p = positions[placed++];
      const std::string& record = RecordOf(qv, w);
      const size_t warps = IsUnexplored(qv, record) ? 0 : RecordWarps(qv, record).size();
      Point box{p.box.x + dx, p.box.y};
      // Three warps are three, whatever a partial list lacks; fewer decide nothing.
      if (Avoided(avoided, w))
        SectorBox(d, box, kAvoidedColour, false);
      else if (warps <= 1 || (warps == 2 && !WarpListComplete(qv, w)))
        SectorBox(d, box, kUnknownColour, false);
      else
        SectorBox(d, box, PortColour(qv, record), warps == 2);
      line(p.origin, p.end);
      Label(d, p.row, p.column + dc, w);
    }
  }
  qv.analysis.mapSide = right ? 0 : 1;
}

void SectorMapScreen(Qelvar& qv) {
  if (qv.db.DatabaseLoaded == 0) {
    SaveBustedPorts(qv, qv.core.GameName);
    LoadUniverseDatabase(qv, qv.core.GameName, qv.db.KnownPercent);
    if (qv.db.DatabaseLoaded == 0) return;
  }
  CheckAvoidedSectors(qv);
  Display& d = qv.platform.display;
  // The map covers the panel, lamps and all, until the player leaves it.
  struct PanelCovered {
    ScreenState& screen;
    ~PanelCovered() { screen.panelCovered = false; }
  } covered{qv.screen};
  qv.screen.panelCovered = true;
  // Built out of sight on page 0 while page 1 is shown.
  d.SetShownPage(1);
  d.SetDrawPage(0);
  d.SetTextGrid(25);
  DrawScreen(qv);
  d.SetShownPage(0);

  for (;;) {
    std::string typed;
    bool portInfo = false;
    for (;;) {
      DrawPanelBox(qv, 286, 123, 68, 19, 8, 15, 9, 0);
      DrawText(qv, "?", 294, 125, 14, 9);
      DrawText(qv, typed, 312, 125, 14, 9);
      std::string key;
      for (;;) {
        key = WaitKey(qv);
        if (key.empty()) return;  // shutting down
        key = key.size() == 1 ? UpperCase(key) : std::string();
        if (key == "\r" || key == "\b" || key == "P" || key == "L" ||
            (key.size() == 1 && key[0] >= '0' && key[0] <= '9'))
          break;
      }
      if (key == "L") {
        d.SetDrawPage(0);
        d.SetShownPage(0);
        return;
      }
      if (key == "P") {
        portInfo = true;
        d.FillBox(283, 102, 353, 111, 7);
        DrawWideText(qv, 289, 111, "OF PORT", 4);
        key = "\r";
      }
      if (key == "\b") {
        if (!typed.empty()) typed.pop_back();
        continue;
      }
      if (key != "\r") {
        if (typed.size() < static_cast<size_t>(SectorWidth(qv))) {
          typed += key;
          continue;
        }
        key = "\r";  // one digit more than a sector has maps those typed
      }
      if (typed.empty()) continue;  // Enter alone waits for a number
      break;
    }
    int sector = TypedNumber(typed);
    if (sector > qv.cfg.UniverseSize) sector = qv.cfg.UniverseSize;
    if (sector < 1) sector = 1;
    typed = std::to_string(sector);
    if (!portInfo) {
      DrawSectorMap(qv, typed);
      continue;
    }
    ShowPortInfo(qv, typed);
    ToMapLabel(qv);
  }
}
