// qelvar GAME --learn-from FILE...: logs and recordings, ours and other
// terminals', learned into the game's files without a window or a line.
#include <gtest/gtest.h>

#include <string>

#include "support/whole_run.h"

namespace {

constexpr const char* kSettings = " 0  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";

class LearnFrom : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    WriteFile(dir_.path() / "G.cfg", kSettings);
  }
  // Runs the program in the folder; its exit status.
  int Learn(const std::string& files) {
    return Shell("cd '" + dir_.path().string() + "' && '" QV_BINARY_DIR "/qelvar' G --learn-from " + files +
                 " >out.txt 2>err.txt");
  }
  std::string Read(const std::string& name) { return Slurp(dir_.path() / name); }
  void Write(const std::string& name, const std::string& text) { WriteFile(dir_.path() / name, text); }

  ScratchFolder dir_{"qv-learn-from"};
};

TEST_F(LearnFrom, LogsOfOtherTerminalsAsTheyKeepTheirLines) {
  // LF alone with colours left in, CR alone, a byte-order mark, a tab, and
  // a last line without its line end.
  Write("ansi.log",
        "\x1b[1;32mSector  \x1b[33m: \x1b[36m5 \x1b[0;32min uncharted space.\n"
        "\x1b[35mPorts   \x1b[1;33m: \x1b[36mAachen\x1b[33m, \x1b[0;35mClass \x1b[1;36m2 (BSB)\n"
        "\x1b[1;32mWarps to Sector(s) \x1b[33m:  3 - (8)\n");
  Write("mac.log", "Sector  : 8 in uncharted space.\rWarps to Sector(s) :  5 - 9\r");
  Write("edited.log",
        "\xEF\xBB\xBFSector  : 9 in uncharted space.\r\nNote\tkept by hand\r\n\r\n"
        "Sector  : 3 in uncharted space.\r\nWarps to Sector(s) :  5");
  ASSERT_EQ(Learn("ansi.log mac.log edited.log"), 0) << Read("err.txt");
  EXPECT_EQ(Read("G.SCT"), Crlf({"   3    5", "   5    3    8                     P2", "   8    5    9"}));
  EXPECT_EQ(Read("G.PRT"), "   5 -                       -           \r\n");
  EXPECT_EQ(Read("out.txt"),
            "ansi.log: 1 sector displays and reports, 0 warps from courses, 0 port reports\n"
            "mac.log: 1 sector displays and reports, 0 warps from courses, 0 port reports\n"
            "edited.log: 1 sector displays and reports, 0 warps from courses, 0 port reports\n"
            "G: 3 sectors with warps, 3 of them complete\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "G.SCX"));
}

// learn=0 turns the learning off during play; a learning asked for by name
// learns all the same, and says why.
TEST_F(LearnFrom, LearnZeroIsForPlayAndTheFilesAreLearnedAsAsked) {
  Write("G.cfg", std::string(kSettings) + "learn=0\r\n");
  Write("good.log", "Sector  : 5 in uncharted space.\r\nWarps to Sector(s) :  3\r\n");
  ASSERT_EQ(Learn("good.log"), 0) << Read("err.txt");
  EXPECT_EQ(Read("G.SCT"), Crlf({"   5    3"}));
  EXPECT_EQ(Read("out.txt"),
            "good.log: 1 sector displays and reports, 0 warps from courses, 0 port reports\n"
            "G.cfg says learn=0, which holds during play: these files were learned as asked\n"
            "G: 1 sector with warps, complete\n");
}

TEST_F(LearnFrom, AFileThatCannotBeReadIsToldAndTheOthersAreLearned) {
  Write("good.log", "Sector  : 5 in uncharted space.\r\nWarps to Sector(s) :  3\r\n");
  std::filesystem::create_directory(dir_.path() / "folder.log");
  EXPECT_EQ(Learn("missing.log good.log folder.log"), 1);
  EXPECT_EQ(Read("err.txt"),
            "qelvar: cannot read missing.log (not found)\nqelvar: cannot read folder.log (a folder)\n");
  EXPECT_EQ(Read("G.SCT"), Crlf({"   5    3"}));
  // The settings are read, never written.
  EXPECT_EQ(Read("G.cfg"), kSettings);
}

TEST_F(LearnFrom, NeedsTheGamesName) {
  EXPECT_EQ(
      Shell("cd '" + dir_.path().string() + "' && '" QV_BINARY_DIR "/qelvar' --learn-from x.log 2>err.txt"),
      2);
  EXPECT_NE(Read("err.txt").find("--learn-from needs the game's name"), std::string::npos);
}

}  // namespace
