// The level-diagram panel: the status it reads from the mapper's files, and
// the panel as it is drawn over the control panel.
#include "mapper/level_panel.h"

#include <fstream>

#include "support/core_fixture.h"
#include "support/image_compare.h"
#include "ui/panel.h"
#include "ui/screen.h"

namespace {

class Panel : public CoreFixture {
 protected:
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir() / name, std::ios::binary) << text;
  }
};

TEST_F(Panel, StatusComesFromTheRouteAndWarpFiles) {
  struct Case {
    const char* routeFile;  // nullptr: none
    bool warpFile;
    const char* status;
  } cases[] = {
      {nullptr, false, "Not Done"},
      {"Level 1\r\n]1 > 2\r\nEnd of level 1\r\n", false, "Level 1"},
      {"Level 1\r\n]1 > 2\r\nEnd of level 1\r\nLevel 2\r\n]5 > 6\r\nEnd of level 2\r\n", false, "Level 2"},
      // Written elsewhere: LF alone, the mark last and without a line end.
      {"Level 1\n]1 > 2\nEnd of level 1\nLevel 2\n]5 > 6\nEnd of level 2", false, "Level 2"},
      // A level without its closing mark was cut short: the one before it
      // is the status, or none.
      {"Level 1\r\n]1 > 2\r\nEnd of level 1\r\nLevel 2\r\n]5 > 6\r\n", false, "Level 1"},
      {"Level 1\r\n]1 > 2\r\n]1 > 3 > (50", false, "Not Done"},
      {"Level 1\r\n]MARK1\r\n", false, "Not Done"},
      {"Level 1\r\nEnd of level 2\r\n", false, "Not Done"},
      {"]1 > 2\r\n", false, "Not Done"},
      {"", false, "Not Done"},
      {"Level 1\r\n", true, "Finished"},
      {nullptr, true, "Finished"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir() / "GAME.LD");
    std::filesystem::remove(dir() / "game.wrp");
    if (c.routeFile) Write("GAME.LD", c.routeFile);
    if (c.warpFile) Write("game.wrp", "   1    2\r\n");
    EXPECT_EQ(LevelStatus(qv(), "GAME"), c.status) << (c.routeFile ? c.routeFile : "(none)");
  }
}

TEST_F(Panel, LevelFoursStatusIsTheWarpFilesLastWord) {
  struct Case {
    const char* warpFile;
    const char* status;
  } cases[] = {
      {"   1    2\r\n", "Not Done"},
      {"   1    2\r\nLevel 4 stopped: 3 warps found in 9 plots\r\n", "Stopped"},
      {"   1    2\r\nLevel 4 finished: 3 warps found in 9 plots\r\n", "Finished"},
      {"   1    2\nLevel 4 finished: 3 warps found in 9 plots", "Finished"},
      {"   1    2\r\nLevel 4 at its limit: 3 warps found in 1500 plots\r\n", "At Limit"},
  };
  for (const auto& c : cases) {
    Write("GAME.WRP", c.warpFile);
    EXPECT_EQ(Level4Status(qv(), "GAME"), c.status) << c.warpFile;
  }
  std::filesystem::remove(dir() / "GAME.WRP");
  EXPECT_EQ(Level4Status(qv(), "GAME"), "Not Done");
}

TEST_F(Panel, AnyKeyIsReturnedUpperCasedWithTheStatus) {
  Write("GAME.LD", "Level 1\r\nEnd of level 1\r\n");
  TestKeys(platform()).Push("q");
  LevelPanelResult r = LevelDiagramPanel(qv(), "GAME");
  EXPECT_EQ(r.choice, "Q");
  EXPECT_EQ(r.status, "Level 1");
  EXPECT_FALSE(r.unreadable);
}

TEST_F(Panel, PanelOverTheControlPanelMatchesGolden) {
  platform().clock.Seed(2002);
  qv().screen.iconSheetFile = QV_BINARY_DIR "/data/qelvar.gfx";
  Image emblem;
  std::string error;
  platform().display.FillBox(0, 0, 639, 349, 0);
  ASSERT_TRUE(DrawControlPanel(qv(), emblem, &error)) << error;
  DrawLevelDiagramPanel(qv(), "Finished", "Stopped");
  EXPECT_TRUE(MatchesGolden(platform().display, 0, "mapper/golden/level_panel.png"));
}

}  // namespace
