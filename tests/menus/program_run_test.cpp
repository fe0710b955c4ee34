// Whole runs of build/qelvar --headless with a key script, in a directory of
// their own: what the ship control centre keeps across runs, what it never
// shows, and the catalogues shipped beside the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/image_compare.h"
#include "support/whole_run.h"

namespace fs = std::filesystem;

namespace {

class MenusRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv-menus-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "ALPHA.cfg", std::ios::binary)
        << " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Runs qelvar offline in the test directory; returns its exit status.
  int Run(const std::string& keys, const std::string& log) {
    return RunQelvar(dir_, "ALPHA --text-log " + log, keys);
  }
  // The control centre's rectangle of a screenshot (the lamps beside it turn with the clock).
  std::vector<uint32_t> Centre(const std::string& png) {
    std::vector<uint32_t> pixels, out;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRgb((dir_ / png).string(), pixels, width, height));
    if (width != 640 || height != 350) return out;
    for (int y = 0; y <= 201; ++y)
      for (int x = 70; x <= 570; ++x) out.push_back(pixels[y * 640 + x]);
    return out;
  }
  fs::path dir_;
};

TEST_F(MenusRun, ShipSettingsSurviveARestartAndThePasswordIsNeverShown) {
  ASSERT_EQ(Run("<F2>Pgr8 Secret<Enter>TS<Esc><Ctrl-X>y", "one.log"), 0) << Slurp(dir_ / "err.txt");
  const std::string cfg = Slurp(dir_ / "ALPHA.cfg");
  EXPECT_NE(cfg.find("YES           YES           gr8 Secret\r\n"), std::string::npos) << cfg;
  struct stat st {};
  stat((dir_ / "ALPHA.cfg").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  ASSERT_EQ(Run("<F2><shot centre.png><Esc><F1>Dq<Esc><Ctrl-X>y", "two.log"), 0) << Slurp(dir_ / "err.txt");
  std::string log = Slurp(dir_ / "two.log");
  std::erase(log, '\r');  // the text log's lines end with CR LF
  EXPECT_NE(log.find("430 16 1 7 **********\n"), std::string::npos);
  EXPECT_NE(log.find("181 180 1 7 YES\n"), std::string::npos);
  EXPECT_NE(log.find("357 180 1 7 YES\n"), std::string::npos);
  for (const char* file : {"one.log", "two.log"}) {
    const std::string text = Slurp(dir_ / file);
    EXPECT_EQ(text.find("Secret"), std::string::npos) << file;
    EXPECT_EQ(text.find("gr8"), std::string::npos) << file;
  }
  // The ship catalogue shipped beside the program is found from the game's folder.
  EXPECT_NE(log.find("QELVAR SHIP CATALOG"), std::string::npos);

  // Another password of the same length draws the same screen.
  std::string other = cfg;
  other.replace(other.find("gr8 Secret"), 10, "zzzzzzzzzz");
  std::ofstream(dir_ / "ALPHA.cfg", std::ios::binary) << other;
  ASSERT_EQ(Run("<F2><shot other.png><Esc><Ctrl-X>y", "three.log"), 0) << Slurp(dir_ / "err.txt");
  const std::vector<uint32_t> first = Centre("centre.png");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == Centre("other.png"));
}

}  // namespace

namespace {

// A screenshot taken while a program's output shows on the 80x25 text screen
// (no window, no terminal to run it in) is that screen, as the player sees
// it, not the graphics page hidden behind it.
TEST(ScreenshotRun, WhileAProgramsOutputShowsItIsTheTextScreen) {
  ScratchFolder dir("qv-text-shot");
  ASSERT_FALSE(dir.path().empty());
  WriteFile(dir.path() / "ALPHA.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n");
  WriteFile(dir.path() / "qvutil.fil", "echo Hello from the shell\r\n");
  WriteFile(dir.path() / "keys.txt", "<F10>R1<shot output.png>x");
  // setsid: no controlling terminal to run the entry on, as from a desktop
  // without a terminal window.
  ASSERT_EQ(Shell("cd '" + dir.path().string() +
                  "' && setsid -w timeout 60 '" QV_BINARY_DIR
                  "/qelvar' ALPHA --headless --fast-clock --seed 1 --keys keys.txt < /dev/null > out.txt 2> "
                  "err.txt"),
            0)
      << Slurp(dir.path() / "err.txt");
  EXPECT_TRUE(PngMatchesGolden((dir.path() / "output.png").string(), "menus/golden/utility-output.png"));
}

}  // namespace
