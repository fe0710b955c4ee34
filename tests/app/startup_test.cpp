#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/key_dispatch.h"
#include "core/qelvar.h"
#include "core/settings.h"
#include "menus/configuration.h"
#include "platform/memory_line.h"
#include "support/core_fixture.h"
#include "support/whole_run.h"
#include "ui/screen.h"

namespace {

void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

// A game seen before (its .cfg exists, so start-up does not open the menu)
// with the icon sheet beside it.
class StartUpTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    WriteFile("qelvar.gfx", "");
    WriteFile("ALPHA.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n");
    platform().options.gameName = "alpha";
    platform().display.textLog = [this](int x, int y, int, int, std::string_view text) {
      drawn.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::string(text));
    };
  }
  // The game at the far end of a line whose carrier is present.
  std::shared_ptr<MemoryPeer> Online() {
    MemoryLine line = MakeMemoryLine();
    platform().line.SetTransport(std::move(line.transport));
    return line.peer;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& d : drawn)
      if (d.find(text) != std::string::npos) ++n;
    return n;
  }
  std::vector<std::string> drawn;
};

TEST(GameName, IsCutCleanedAndUpperCased) {
  struct Case {
    std::string typed, name;
  } cases[] = {
      {"alpha", "ALPHA"},    {"verylongname", "VERYLONG"}, {"../../etc/pw", "ETCPW"},
      {"  Zed ", "ZED"},     {"a:b*c?d", "ABCD"},          {"", ""},
      {".hidden", "HIDDEN"}, {"my.game.x", "MYGAMEX"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanGameName(c.typed), c.name) << c.typed;
}

TEST_F(StartUpTest, CarrierAlreadyPresentGetsExactlyOneCarriageReturn) {
  auto peer = Online();
  ASSERT_TRUE(StartUp(qv()));
  EXPECT_EQ(qv().core.GameName, "ALPHA");
  EXPECT_EQ(peer->Sent(), "\r");
  EXPECT_EQ(qv().platform.display.Pixels(1)[300 * 640 + 10], qv().platform.display.Pixels(0)[300 * 640 + 10]);
}

TEST_F(StartUpTest, OfflineTypingSendsNothingAndNoCarrierShowsOnce) {
  ASSERT_TRUE(StartUp(qv()));  // no line setting: a COM port without a modem connection
  MainLoopPass(qv());
  // The row below the homed cursor, column 1.
  EXPECT_EQ(Count("0 8 NO CARRIER"), 1);
  drawn.clear();
  TestKeys(platform()).Push("M");
  TestKeys(platform()).Push("5");
  for (int i = 0; i < 4; ++i) MainLoopPass(qv());
  // The game echoes what is typed: offline nothing shows, and the notice is not repeated.
  EXPECT_TRUE(drawn.empty()) << drawn.front();
  EXPECT_TRUE(qv().core.running);
}

TEST_F(StartUpTest, TypingAfterTheGameHungUpIsDropped) {
  auto peer = Online();
  ASSERT_TRUE(StartUp(qv()));
  peer->HangUp();
  MainLoopPass(qv());
  TestKeys(platform()).Push("M");
  MainLoopPass(qv());
  EXPECT_EQ(peer->Sent(), "\r");
}

TEST_F(StartUpTest, WhatTheGameShowedIsInTheFilesWhenTheLineDrops) {
  auto peer = Online();
  ASSERT_TRUE(StartUp(qv()));
  peer->Push(
      "\r\nSector  : 5 in uncharted space.\r\nWarps to Sector(s) :  3 - 12\r\n\r\nCommand [TL=00:00:00]:[5] "
      "(?=Help)? : ");
  MainLoopPass(qv());
  // In memory at once; the files wait for the save.
  EXPECT_EQ(qv().db.SectorTable[5].substr(0, 9), "   3   12");
  EXPECT_FALSE(std::filesystem::exists("ALPHA.SCT"));
  peer->HangUp();
  MainLoopPass(qv());
  EXPECT_EQ(Slurp("ALPHA.SCT"), "   5    3   12\r\n");
}

TEST_F(StartUpTest, KeysGoToTheLineAndReceivedBytesToTheTerminal) {
  auto peer = Online();
  ASSERT_TRUE(StartUp(qv()));
  peer->TakeSent();
  TestKeys(platform()).Push("M");
  peer->Push("Sector  : 1 in The Sphere\r\n");
  MainLoopPass(qv());
  EXPECT_EQ(peer->TakeSent(), "M");
  EXPECT_EQ(peer->Pending(), 0u);
  EXPECT_EQ(Count("NO CARRIER"), 0);
  // Once the game hangs up and its last bytes are read, the notice shows, once.
  peer->HangUp();
  for (int i = 0; i < 3; ++i) MainLoopPass(qv());
  EXPECT_EQ(Count("NO CARRIER"), 1);
}

TEST_F(StartUpTest, StartUpChecksEndTheRunWithTheirMessages) {
  qv().core.adapterPresent = false;
  EXPECT_FALSE(StartUp(qv()));
  EXPECT_EQ(exitStatus(), 1);
  EXPECT_EQ(Count("Sorry, EGA graphic card required to run QELVAR."), 1);
  EXPECT_TRUE(platform().display.TextMode());
}

TEST_F(StartUpTest, MissingIconSheetEndsTheRun) {
  std::remove("qelvar.gfx");
  EXPECT_FALSE(StartUp(qv()));
  EXPECT_EQ(exitStatus(), 1);
  EXPECT_EQ(Count("Sorry, It seems you are missing QELVAR's graphic file, QELVAR.GFX."), 1);
}

TEST_F(StartUpTest, ShutDownWritesTheConfigurationAndExitsZero) {
  ASSERT_TRUE(StartUp(qv()));
  qv().cfg.UniverseSize = 3000;
  SetConfigSetting(qv(), "line", "telnet:127.0.0.1:2002");
  ShutDown(qv());
  ShutDown(qv());  // a second request (another wait) changes nothing
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_FALSE(qv().core.running);
  SetConfigurationDefaults(qv());
  ASSERT_TRUE(ReadConfigurationFile(qv()));
  EXPECT_EQ(qv().cfg.UniverseSize, 3000);
  EXPECT_EQ(ConfigSetting(qv(), "line"), "telnet:127.0.0.1:2002");
}

// What a kill during a rewrite left beside the game's files goes at the next start.
TEST_F(StartUpTest, ScratchFilesOfAnEarlierRunAreRemoved) {
  WriteFile(".ALPHA.DAT.qelvar-Ab12Cd", "half a copy of the statistics");
  ASSERT_TRUE(StartUp(qv()));
  EXPECT_FALSE(std::filesystem::exists(".ALPHA.DAT.qelvar-Ab12Cd"));
}

TEST_F(StartUpTest, SectorMapFramingPutsThePanelBackAndAsksForTheSector) {
  auto peer = Online();
  ASSERT_TRUE(StartUp(qv()));
  peer->TakeSent();
  Display& d = platform().display;
  std::vector<uint8_t> panel(d.Pixels(1) + 200 * 640, d.Pixels(1) + 350 * 640);

  bool mapped = false;
  auto map = [&](Qelvar& q) {
    mapped = true;
    q.platform.display.FillBox(0, 0, 639, 349, 12);
  };
  // No sector data: the map does not run.
  qv().term.PromptContext = 1;
  SectorMapFramed(qv(), map);
  EXPECT_FALSE(mapped);
  EXPECT_EQ(peer->TakeSent(), "");

  WriteFile("ALPHA.SCT", "   1    2    0    0    0    0    0\r\n");
  d.Locate(7, 9);
  SectorMapFramed(qv(), map);
  EXPECT_TRUE(mapped);
  EXPECT_EQ(peer->TakeSent(), "D\r");
  EXPECT_EQ(d.CursorRow(), 7);
  EXPECT_EQ(d.CursorCol(), 9);
  std::vector<uint8_t> after(d.Pixels(0) + 200 * 640, d.Pixels(0) + 350 * 640);
  EXPECT_TRUE(after == panel) << "the panel is restored from its copy";

  // Away from the command prompt the game is left alone.
  qv().term.PromptContext = 2;
  SectorMapFramed(qv(), map);
  EXPECT_EQ(peer->TakeSent(), "");

  // In the full layout the terminal comes back over a clear screen, with
  // nothing of the map left under it.
  ToggleLayout(qv());
  ASSERT_FALSE(qv().screen.SplitLayout());
  SectorMapFramed(qv(), map);
  int left = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) left += d.GetPixel(x, y) == 12;
  EXPECT_EQ(left, 0) << "pixels of the map left on the screen";
  EXPECT_EQ(d.GetPixel(300, 340), 9) << "the message bar";
}

TEST_F(StartUpTest, ShellAndUtilityCarriageReturns) {
  auto peer = Online();
  ASSERT_TRUE(StartUp(qv()));
  peer->TakeSent();
  ShellFramed(qv(), [](Qelvar&) { return true; });
  EXPECT_EQ(peer->TakeSent(), "\r");
  UtilityFramed(qv(), [](Qelvar&) { return false; });
  EXPECT_EQ(peer->TakeSent(), "");
  UtilityFramed(qv(), [](Qelvar&) { return true; });
  EXPECT_EQ(peer->TakeSent(), "\r");
  // A feature that throws says so and the program goes on.
  ShellFramed(qv(), [](Qelvar&) -> bool { throw std::runtime_error("no shell"); });
  EXPECT_EQ(peer->TakeSent(), "\r");
}

}  // namespace
