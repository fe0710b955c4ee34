// The main screens against golden PNGs, pixel for pixel. The random generator
// is seeded, so the stars and the panel lamps come out the same every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// A new game to be played over telnet: the menu of its first start marks the
// comm port, handshaking, IRQ and baud rate as serial settings (greyed, with
// a note), and keeps them in the file as they are.
TEST_F(Screens, ConfigurationMenuOfANewTelnetGame) {
  std::vector<std::string> drawn;
  platform().display.textLog = [&](int x, int y, int fg, int bg, std::string_view text) {
    drawn.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(fg) + " " +
                    std::to_string(bg) + " " + std::string(text));
  };
  auto drew = [&](const std::string& line) {
    return std::find(drawn.begin(), drawn.end(), line) != drawn.end();
  };
  qv().core.lineAsked = "telnet:127.0.0.1:1";
  QueueKeyboard& keys = TestKeys(platform());
  keys.shot = [this](const std::string& path) { WritePng(platform().display, 0, path); };
  ASSERT_TRUE(keys.PushScript("<shot menu.png><Enter>"));
  StartUp(qv());
  EXPECT_TRUE(PngMatchesGolden("menu.png", "app/golden/configuration-menu-telnet.png"));
  EXPECT_TRUE(drew("116 133 1 7 Telnet line: 2-5 are serial line settings, not used"));
  for (const char* value : {"258 58 8 7  2", "258 73 8 7 NONE", "258 88 8 7  3", "258 103 8 7 2400"})
    EXPECT_TRUE(drew(value)) << value;
  EXPECT_TRUE(drew("258 43 4 7 LPT1"));
  std::ifstream in("ALPHA.cfg", std::ios::binary);
  const std::string file(std::istreambuf_iterator<char>(in), {});
  const std::string fixed = " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n";
  EXPECT_EQ(file.substr(0, fixed.size()), fixed);
}

}  // namespace
