// The main screens against golden PNGs, pixel for pixel. The random generator
// is seeded, so the stars and the panel lamps come out the same every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/key_dispatch.h"
#include "app/startup.h"
#include "support/core_fixture.h"
#include "support/image_compare.h"

namespace fs = std::filesystem;

namespace {

class Screens : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    fs::path sheet = fs::path(QV_BINARY_DIR) / "data" / "qelvar.gfx";
    ASSERT_TRUE(fs::exists(sheet)) << "the build makes the icon sheet " << sheet;
    fs::copy_file(sheet, "qelvar.gfx");
    platform().options.gameName = "alpha";
    platform().clock.Seed(1);
  }
  void KnownGame() {
    std::ofstream("ALPHA.cfg", std::ios::binary)
        << " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
  }
};

TEST_F(Screens, StartScreenInTheSplitLayout) {
  KnownGame();
  ASSERT_TRUE(StartUp(qv()));
  EXPECT_TRUE(MatchesGolden(platform().display, 0, "app/golden/start-screen.png"));
  // The panel copy on page 1 is what the covered screens restore from.
  const uint8_t* shown = platform().display.Pixels(0);
  const uint8_t* copy = platform().display.Pixels(1);
  EXPECT_TRUE(std::equal(shown + 200 * 640, shown + 350 * 640, copy + 200 * 640));
}

TEST_F(Screens, FullLayout) {
  KnownGame();
  ASSERT_TRUE(StartUp(qv()));
  OrdinaryKeyDispatch(qv(), "\x1a");
  EXPECT_EQ(qv().screen.TerminalBottomRow, 40);
  EXPECT_TRUE(MatchesGolden(platform().display, 0, "app/golden/full-layout.png"));
}

TEST_F(Screens, ConfigurationMenuOfANewGame) {
  // A game without a .cfg opens the menu at start-up; the picture is taken
  // while the menu waits for its first key.
  QueueKeyboard& keys = TestKeys(platform());
  keys.shot = [this](const std::string& path) { WritePng(platform().display, 0, path); };
  ASSERT_TRUE(keys.PushScript("<shot menu.png><Enter>"));
  ASSERT_TRUE(StartUp(qv()));
  EXPECT_TRUE(PngMatchesGolden("menu.png", "app/golden/configuration-menu.png"));
  EXPECT_TRUE(fs::exists("ALPHA.cfg"));
}

}  // namespace
