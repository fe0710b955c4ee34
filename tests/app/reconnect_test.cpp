// Whole runs against the practice game in which the line drops and Ctrl-R
// opens it again: the same host and port, or the one the player types when
// the game has no line yet; a serial device that hung up is opened again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/line_setting.h"
#include "core/settings.h"
#include "menus/configuration.h"
#include "practice/practice_client.h"
#include "support/core_fixture.h"
#include "support/loopback_server.h"
#include "support/whole_run.h"
#include "ui/screen.h"

namespace fs = std::filesystem;

namespace {

class Reconnect : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    // A game seen before, without a line of its own.
    WriteFile(dir_ / "TRIP.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n");
  }
  int Run(const std::string& args, const std::string& keys) {
    return RunQelvar(dir_, "trip " + args + " --text-log text.log", keys);
  }
  ScratchFolder folder_{"qv-reconnect"};
  const fs::path dir_ = folder_.path();
};

constexpr const char* kWelcome = "<until Welcome to the practice game>";
constexpr const char* kPrompt = "<until (?=Help)? :>";
// The program has seen the line drop: Ctrl-R now connects instead of going to the game.
constexpr const char* kDropped = "<shown Line dropped>";

TEST_F(Reconnect, CtrlROpensTheDroppedLineAgainAndTheLogHoldsBothHalves) {
  practice_test::PracticeServer game({"--seed", "3"});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  std::string connect = "--connect 127.0.0.1:" + std::to_string(game.port());
  // Capture on, a sector display, then Ctrl-D: the practice game hangs up.
  // Ctrl-R while the carrier is lost connects again; the game greets the new
  // connection after the carriage return QELVAR sends, and play goes on.
  std::string keys = std::string(kPrompt) + "<F3>TRIP<Enter>d<until Warps to Sector>" + kPrompt + "<Ctrl-D>" +
                     kDropped + "<Ctrl-R>" + kWelcome + kPrompt + "d<until Warps to Sector>" + kPrompt +
                     "<Ctrl-X>y";
  ASSERT_EQ(Run(connect, keys), 0) << Slurp(dir_ / "err.txt");
  // The log began after the first greeting: the first half is the sector
  // display asked for, the second the new connection's greeting and display.
  std::string log = Slurp(dir_ / "TRIP.LOG");
  size_t firstHalf = log.find("Warps to Sector(s) :");
  size_t greeting = log.find("Welcome to the practice game");
  ASSERT_NE(firstHalf, std::string::npos) << log;
  ASSERT_NE(greeting, std::string::npos) << log;
  EXPECT_LT(firstHalf, greeting);
  EXPECT_EQ(Count(log, "Warps to Sector(s) :"), 3) << log;
  // Only what the game sent goes into the log.
  EXPECT_EQ(Count(log, "NO CARRIER"), 0);
  EXPECT_EQ(Count(log, "Line dropped"), 0);
  std::string drawn = Slurp(dir_ / "text.log");
  EXPECT_EQ(Count(drawn, "Line dropped - Ctrl-R reconnects"), 1) << drawn;
  EXPECT_EQ(Count(drawn, "NO CARRIER"), 1);
  EXPECT_NE(Slurp(dir_ / "TRIP.cfg").find("line=telnet:127.0.0.1:" + std::to_string(game.port())),
            std::string::npos);
}

TEST_F(Reconnect, ARecordingCarriesOnAcrossTheReconnectWithOnlyWhatTheGameSent) {
  practice_test::PracticeServer game({"--seed", "3"});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  std::string connect = "--connect 127.0.0.1:" + std::to_string(game.port());
  // Ctrl-B records from the first prompt on, through the drop and the new
  // connection, until Ctrl-B again.
  std::string keys = std::string(kPrompt) + "<Ctrl-B>d<until Warps to Sector>" + kPrompt + "<Ctrl-D>" +
                     kDropped + "<Ctrl-R>" + kWelcome + kPrompt + "d<until Warps to Sector>" + kPrompt +
                     "<Ctrl-B><Ctrl-X>y";
  ASSERT_EQ(Run(connect, keys), 0) << Slurp(dir_ / "err.txt");
  // The recording is the received stream with a CR LF of the recorder's
  // after each piece; without those it is what the game sent.
  std::string recorded = Slurp(dir_ / "qvrecord.qvt"), stream;
  for (size_t at = 0; at < recorded.size();) {
    size_t end = recorded.find("\r\n", at);
    if (end == std::string::npos) end = recorded.size();
    stream += recorded.substr(at, end - at);
    at = end + 2;
  }
  const size_t first = stream.find("Warps to Sector(s)");
  const size_t greeting = stream.find("Welcome to the practice game");
  ASSERT_NE(first, std::string::npos) << stream;
  ASSERT_NE(greeting, std::string::npos) << stream;
  EXPECT_LT(first, greeting);
  // The player's display, the new connection's greeting display and the one
  // asked for after it.
  EXPECT_EQ(Count(stream, "Warps to Sector(s)"), 3) << stream;
  EXPECT_EQ(Count(stream, "NO CARRIER"), 0);
  EXPECT_EQ(Count(stream, "Line dropped"), 0);
}

// Ctrl-R's reconnect takes "NO CARRIER" away again the moment the line is
// open, before the game's first text.
using ReconnectInPlace = CoreFixture;
TEST_F(ReconnectInPlace, TheLineComingBackTakesNoCarrierAway) {
  LoopbackServer game;
  ASSERT_GT(game.Port(), 0);
  Display& d = platform().display;
  d.FillBox(0, 0, 639, 263, 1);
  d.Locate(24, 1);
  const Image before = d.GetImage(0, 0, 639, 263);
  NoCarrierNotice(qv());
  ASSERT_NE(d.GetImage(0, 0, 639, 263), before);
  SetConfigSetting(qv(), "line", "telnet:127.0.0.1:" + std::to_string(game.Port()));
  ASSERT_TRUE(ReconnectLine(qv()));
  EXPECT_EQ(d.GetImage(0, 0, 639, 263), before);
  platform().line.Close();
}

TEST_F(Reconnect, TheNoticesShowAgainAtTheNextDrop) {
  practice_test::PracticeServer game({"--seed", "3"});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  std::string connect = "--connect 127.0.0.1:" + std::to_string(game.port());
  std::string keys = std::string(kPrompt) + "<Ctrl-D>" + kDropped + "<Ctrl-R>" + kWelcome + kPrompt +
                     "<Ctrl-D>" + kDropped + "<Ctrl-X>y";
  ASSERT_EQ(Run(connect, keys), 0) << Slurp(dir_ / "err.txt");
  std::string drawn = Slurp(dir_ / "text.log");
  EXPECT_EQ(Count(drawn, "Line dropped - Ctrl-R reconnects"), 2) << drawn;
  EXPECT_EQ(Count(drawn, "NO CARRIER"), 2);
}

TEST_F(Reconnect, WithoutALineCtrlRAsksWhereToAndRemembersALineThatWorked) {
  practice_test::PracticeServer game({"--seed", "3"});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  std::string where = "127.0.0.1:" + std::to_string(game.port());
  // Started offline, as from the desktop menu: first an answer that is no
  // host, then the game's address.
  std::string keys =
      "<Ctrl-R><shown Connect to>no such:host<Enter><shown Not a host><Ctrl-R><shown Connect to>" + where +
      "<Enter>" + kWelcome + kPrompt + "<Ctrl-X>y";
  ASSERT_EQ(Run("", keys), 0) << Slurp(dir_ / "err.txt");
  std::string drawn = Slurp(dir_ / "text.log");
  EXPECT_NE(drawn.find("Connect to (HOST or HOST:PORT):"), std::string::npos);
  EXPECT_NE(drawn.find("Not a host to connect to: no such:host"), std::string::npos) << drawn;
  // Offline from the start, the line never dropped.
  EXPECT_EQ(Count(drawn, "Line dropped"), 0);
  EXPECT_NE(Slurp(dir_ / "TRIP.cfg").find("line=telnet:" + where), std::string::npos);
}

TEST_F(Reconnect, AGameThatIsGoneSaysWhyAndTheLineStaysAsItWas) {
  int port = 0;
  {
    practice_test::PracticeServer game({"--seed", "3"});
    ASSERT_GT(game.port(), 0) << game.firstLine();
    port = game.port();
    std::string keys = std::string(kPrompt) + "<Ctrl-X>y";
    ASSERT_EQ(Run("--connect 127.0.0.1:" + std::to_string(port), keys), 0) << Slurp(dir_ / "err.txt");
  }
  // The server is gone: the remembered line is tried and refused.
  ASSERT_EQ(Run("", "<Ctrl-R><shown cannot connect><Ctrl-X>y"), 0) << Slurp(dir_ / "err.txt");
  std::string drawn = Slurp(dir_ / "text.log");
  EXPECT_NE(drawn.find("cannot connect to 127.0.0.1:" + std::to_string(port)), std::string::npos) << drawn;
  EXPECT_NE(Slurp(dir_ / "TRIP.cfg").find("line=telnet:127.0.0.1:" + std::to_string(port)),
            std::string::npos);
}

// The far end of a serial device: a pty's master side. The program opens
// the device by a name that the test points at a new pty after a hang-up,
// as a modem's device stays where it is when the call ends.
struct FarEnd {
  int master = -1;
  std::string slave;
  FarEnd() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    // Not handed on to the program under test: its hang-up must be the test's alone.
    if (master >= 0) fcntl(master, F_SETFD, FD_CLOEXEC);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
  }
  ~FarEnd() { HangUp(); }
  void HangUp() {
    if (master >= 0) close(master);
    master = -1;
  }
  void Send(const std::string& text) const {
    ASSERT_EQ(write(master, text.data(), text.size()), ssize_t(text.size()));
  }
  // Until the program has closed the device (or the time is up).
  void WaitForClose(int seconds) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) != 1) continue;
      char buf[256];
      if ((p.revents & POLLHUP) || read(master, buf, sizeof buf) <= 0) return;
    }
  }
  // What the program sent, until `want` is among it or the time is up.
  std::string ReadUntil(const std::string& want, int seconds) const {
    std::string got;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) != 1 || !(p.revents & POLLIN)) continue;
      char buf[256];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) got.append(buf, size_t(n));
    }
    return got;
  }
};

TEST_F(Reconnect, CtrlROpensASerialDeviceAgainAfterItHungUp) {
  auto first = std::make_unique<FarEnd>();
  ASSERT_FALSE(first->slave.empty());
  const fs::path device = dir_ / "modem";
  fs::create_symlink(first->slave, device);
  std::string keys =
      "<until Welcome aboard>a<until Line is gone>c<shown Line dropped><Ctrl-R>"
      "<until Welcome back>b<until Bye><Ctrl-X>y";
  std::string sentFirst, sentAgain;
  std::thread farEnd([&] {
    first->ReadUntil("\r", 10);  // the carriage return every start sends to an open line
    first->Send("Welcome aboard\r\n");
    sentFirst = first->ReadUntil("a", 10);
    // The call ends once the program has the last words (a hang-up would
    // throw away what it had not read: its "c" says it has them); the
    // device comes back as another pty under the same name.
    first->Send("Line is gone\r\n");
    first->ReadUntil("c", 10);
    auto second = std::make_unique<FarEnd>();
    fs::remove(device);
    fs::create_symlink(second->slave, device);
    first->HangUp();
    second->ReadUntil("\r", 15);
    second->Send("Welcome back\r\n");
    sentAgain = second->ReadUntil("b", 10);
    // Still there until the program has ended: a hang-up now would be a second drop.
    second->Send("Bye\r\n");
    second->WaitForClose(15);
  });
  const int status = Run("--serial '" + device.string() + "'", keys);
  farEnd.join();
  ASSERT_EQ(status, 0) << Slurp(dir_ / "err.txt");
  // Each device heard the key typed while it was there, and only that.
  EXPECT_EQ(sentFirst, "a");
  EXPECT_EQ(sentAgain, "b");
  std::string drawn = Slurp(dir_ / "text.log");
  EXPECT_EQ(Count(drawn, "Line dropped - Ctrl-R reconnects"), 1) << drawn;
  EXPECT_NE(Slurp(dir_ / "TRIP.cfg").find("line=serial:" + device.string()), std::string::npos);
}

}  // namespace
