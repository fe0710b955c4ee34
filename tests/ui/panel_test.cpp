#include "ui/panel.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/image_compare.h"
#include "ui/screen.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;

const char kBuiltSheet[] = QV_BINARY_DIR "/data/qelvar.gfx";

// Runs a test body in a fresh scratch directory, the way the program runs in
// the player's game folder.
class ScratchDir {
 public:
  ScratchDir() : old_(fs::current_path()) {
    dir_ = fs::temp_directory_path() / ("qv-panel-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  ~ScratchDir() {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

 private:
  fs::path old_, dir_;
};

class PanelTest : public UiTest {
 protected:
  void SetUp() override {
    platform->clock.Seed(2002);
    qv.screen.iconSheetFile = kBuiltSheet;
  }
};

TEST_F(PanelTest, ControlPanelMatchesGolden) {
  Image emblem;
  std::string error;
  ASSERT_TRUE(DrawControlPanel(qv, emblem, &error)) << error;
  qv.core.GameName = "ALPHA";
  qv.term.PromptTable[16] = "1234";
  qv.term.PromptTable[15] = "567";
  qv.db.KnownPercent = 42;
  RedrawStatus(qv);
  EXPECT_TRUE(MatchesGolden(display(), 0, "ui/golden/panel.png"));
  ASSERT_GE(emblem.size(), 2u);
  EXPECT_EQ(emblem[0], 39);
  EXPECT_EQ(emblem[1], 31);
}

// A game of 20,000 sectors: the last move between two five-digit sectors (13
// characters) and a five-digit StarDock fit their fields, checked by eye once.
TEST_F(PanelTest, FiveDigitSectorsFitTheirFields) {
  Image emblem;
  std::string error;
  ASSERT_TRUE(DrawControlPanel(qv, emblem, &error)) << error;
  qv.cfg.UniverseSize = 20000;
  qv.core.GameName = "WIDE";
  qv.term.PromptTable[16] = "17000";
  qv.term.PromptTable[15] = "12345 > 19999";
  qv.db.KnownPercent = 100;
  RedrawStatus(qv);
  EXPECT_TRUE(MatchesGolden(display(), 0, "ui/golden/panel-five-digits.png"));
}

// Every icon has the size of the rectangle it was cut from: the sector
// display and the library's help page place them by those sizes.
TEST_F(PanelTest, IconsHaveTheirRectanglesSizes) {
  Image emblem;
  ASSERT_TRUE(DrawControlPanel(qv, emblem));
  struct Size {
    IconIndex icon;
    int width, height;
  };
  const Size sizes[] = {
      {kIconShip, 31, 20},   {kIconMine, 19, 19},      {kIconPortAlert, 19, 19}, {kIconTrader, 21, 20},
      {kIconPlanet, 21, 20}, {kIconF1, 23, 23},        {kIconF2, 31, 20},        {kIconF3, 24, 23},
      {kIconF4, 27, 23},     {kIconF5, 26, 22},        {kIconF6, 27, 24},        {kIconF7, 28, 23},
      {kIconF8, 23, 23},     {kIconF9, 48, 22},        {kIconF10, 23, 21},       {kIconCtrlX, 32, 13},
      {kIconCtrlZ, 23, 23},  {kIconCtrlY, 27, 22},     {kIconCtrlC, 31, 22},     {kIconCtrlP, 29, 23},
      {kIconCtrlB, 23, 21},  {kIconLampColumn, 12, 41}};
  ASSERT_EQ(qv.screen.icons.size(), static_cast<size_t>(kIconCount));
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.icon);
    const Image& icon = qv.screen.icons[s.icon];
    ASSERT_GE(icon.size(), 2u);
    EXPECT_EQ(icon[0], s.width);
    EXPECT_EQ(icon[1], s.height);
  }
  // The sheet's own pictures are what the panel copies onto its buttons.
  Display copy;
  copy.PutImage(0, 0, qv.screen.icons[kIconF1]);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 23; ++x) ASSERT_EQ(copy.GetPixel(x, y), display().GetPixel(27 + x, 304 + y));
}

// The fills that finish pictures stay inside them: the terminal area outside
// the sheet's pictures is still black.
TEST_F(PanelTest, PictureFillsStayInsideTheirOutlines) {
  Image emblem;
  ASSERT_TRUE(DrawControlPanel(qv, emblem));
  EXPECT_EQ(Count(0, 0, 70, 639, 199), 640 * 130);
  EXPECT_EQ(Count(0, 320, 0, 639, 69), 320 * 70);
}

TEST_F(PanelTest, DamagedSheetsAreRefusedWithAReason) {
  std::string good;
  {
    std::ifstream in(kBuiltSheet, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(good.size(), 11u);
  std::string badDims = good;
  badDims[7] = badDims[8] = 0;  // width 0
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"not a memory image", std::string(1, '\x10') + good.substr(1)},
      {"cut short", good.substr(0, good.size() / 2)},
      {"no picture", badDims},
      {"header only", good.substr(0, 7)},
  };
  ScratchDir dir;
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    dir.Write("bad.gfx", bytes);
    Image sheet;
    std::string error;
    EXPECT_FALSE(ReadIconSheet(platform->host, "bad.gfx", &sheet, &error));
    EXPECT_NE(error.find("bad.gfx"), std::string::npos) << error;
  }
  Image sheet;
  std::string error;
  EXPECT_FALSE(ReadIconSheet(platform->host, "absent.gfx", &sheet, &error));
  dir.Write("good.gfx", good);
  ASSERT_TRUE(ReadIconSheet(platform->host, "good.gfx", &sheet, &error)) << error;
  EXPECT_EQ(IconSheetBytes(sheet), good);

  // A damaged sheet still gives a usable panel, with a reason to show.
  dir.Write("qelvar.gfx", "junk");
  qv.screen.iconSheetFile.clear();
  Image emblem;
  EXPECT_FALSE(DrawControlPanel(qv, emblem, &error));
  EXPECT_FALSE(error.empty());
  ASSERT_EQ(qv.screen.icons.size(), static_cast<size_t>(kIconCount));
  EXPECT_GE(qv.screen.icons[kIconCtrlX].size(), 2u);
}

// Without its pictures the panel is still the whole panel: the fills that
// finish the pictures find none of their outlines and must not run over the
// screen.
TEST_F(PanelTest, AMissingOrDamagedSheetLeavesThePanelWhole) {
  Image emblem;
  ASSERT_TRUE(DrawControlPanel(qv, emblem));
  const std::vector<uint8_t> good(display().Pixels(0), display().Pixels(0) + 640 * 350);
  ScratchDir dir;
  dir.Write("junk.gfx", "junk");
  for (const char* sheet : {"junk.gfx", "absent.gfx"}) {
    SCOPED_TRACE(sheet);
    platform->clock.Seed(2002);
    qv.screen.iconSheetFile = sheet;
    EXPECT_FALSE(DrawControlPanel(qv, emblem));
    // Nothing spilt beyond the sheet's place.
    EXPECT_EQ(Count(0, 0, 70, 639, 199), 640 * 130);
    EXPECT_EQ(Count(0, 320, 0, 639, 69), 320 * 70);
    // Everything but the button faces is as with the sheet: the patterned
    // window, the status boxes and lamps, the title, the message bar.
    struct Area {
      int x1, y1, x2, y2;
    };
    for (const Area& a : {Area{284, 202, 639, 297}, Area{113, 202, 283, 297}, Area{556, 298, 639, 349},
                          Area{0, 328, 639, 349}}) {
      for (int y = a.y1; y <= a.y2; ++y)
        for (int x = a.x1; x <= a.x2; ++x)
          ASSERT_EQ(display().GetPixel(x, y), good[y * 640 + x]) << x << "," << y;
    }
  }
}

TEST_F(PanelTest, SheetIsLookedUpInTheCurrentDirectoryFirstInAnyCase) {
  ScratchDir dir;
  dir.Write("QELVAR.GFX", "here");
  EXPECT_EQ(fs::path(FindIconSheet(qv)).filename(), "QELVAR.GFX");
}

}  // namespace

namespace {

// A button pressed and released again looks as it did: the face keeps only
// the rows from two below the button's top edge to two above its bottom edge,
// so the pictures must not need the rows outside them. (The grey frames the
// panel itself draws round the F5 and F8 pictures, and the Ctrl-C face, reach
// a row further and lose it, wherever their pictures come from.)
TEST_F(PanelTest, PressingAndReleasingAButtonLeavesItsPictureAsItWas) {
  Image emblem;
  std::string error;
  ASSERT_TRUE(DrawControlPanel(qv, emblem, &error)) << error;
  struct Button {
    int number, x, y;
  };
  std::vector<Button> buttons;
  for (int n : {1, 2, 3, 4, 6, 7, 9, 10}) buttons.push_back({n, 55 * n - 51, 302});
  buttons.push_back({11, 4, 241});
  buttons.push_back({13, 4, 268});
  buttons.push_back({14, 59, 268});
  for (const Button& b : buttons) {
    Display before;
    before.PutImage(0, 0, display().GetImage(b.x, b.y, b.x + 52, b.y + 25));
    PressButton(qv, b.number, 8, 15);
    PressButton(qv, b.number, 15, 8);
    int changed = 0;
    for (int y = 0; y <= 25; ++y)
      for (int x = 0; x <= 52; ++x) changed += display().GetPixel(b.x + x, b.y + y) != before.GetPixel(x, y);
    EXPECT_EQ(changed, 0) << "button " << b.number;
  }
}

}  // namespace
