// Whole runs of build/qelvar --headless with a key script, in a directory of
// their own, against a game peer on the loopback interface.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/flood_peer.h"
#include "support/image_compare.h"
#include "support/loopback_server.h"
#include "support/telnet_peer.h"
#include "support/whole_run.h"

namespace fs = std::filesystem;

namespace {

// What a telnet client sent, with the telnet commands taken out.
std::string WithoutTelnet(const std::string &raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\0') {  // CR NUL is a plain CR
      out += '\r';
      ++i;
      continue;
    }
    if (c != 255) {
      out += raw[i];
      continue;
    }
    if (i + 1 >= raw.size()) break;
    unsigned char cmd = static_cast<unsigned char>(raw[i + 1]);
    if (cmd == 255) {
      out += raw[++i];
    } else if (cmd >= 251 && cmd <= 254) {
      i += 2;
    } else if (cmd == 250) {
      size_t end = raw.find("\xff\xf0", i + 2);
      i = end == std::string::npos ? raw.size() : end + 1;
    } else {
      ++i;
    }
  }
  return out;
}

// A game on 127.0.0.1: greets the first connection with a command prompt and
// keeps every byte it receives until the client hangs up (at most 20 s).
class LoopbackGame {
 public:
  explicit LoopbackGame(std::string greeting) : greeting_(std::move(greeting)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackGame() {
    stop_ = true;
    thread_.join();
  }
  int port() const { return server_.Port(); }
  // Everything received, once the client has hung up (or 5 s have passed).
  std::string Received() {
    for (int i = 0; i < 100 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock(mutex_);
    return WithoutTelnet(received_);
  }

 private:
  void Serve() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int fd = -1;
    while (fd < 0 && !stop_ && std::chrono::steady_clock::now() < until) fd = server_.Accept(50);
    if (fd < 0) return;
    if (write(fd, greeting_.data(), greeting_.size()) < 0) {
      close(fd);
      return;
    }
    char buf[4096];
    pollfd c{fd, POLLIN, 0};
    while (!stop_ && std::chrono::steady_clock::now() < until) {
      if (poll(&c, 1, 50) <= 0) continue;
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    done_ = true;
  }
  std::string greeting_;
  LoopbackServer server_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::string received_;
};

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The icon sheet the build made, else an empty one (the panel then has no
    // pictures).
    fs::path sheet = fs::path(QV_BINARY_DIR) / "data" / "qelvar.gfx";
    if (!fs::exists(sheet)) WriteFile(dir_ / "qelvar.gfx", "");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // A game seen before, so that start-up goes straight to the terminal.
  void KnownGame(const std::string &name) {
    WriteFile(dir_ / (name + ".cfg"), " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n");
  }
  // Runs qelvar in the test directory; returns its exit status.
  int Run(const std::string &args, const std::string &keys, bool textLog = true,
          const std::string &screenshot = "shot.png", const std::string &keysFile = "keys.txt") {
    WriteFile(dir_ / "keys.txt", keys);
    std::string command = "cd '" + dir_.string() + "' && timeout 60 '" QV_BINARY_DIR "/qelvar' " + args +
                          " --headless --fast-clock --seed 1 --keys " + keysFile +
                          (textLog ? " --text-log text.log" : "") + " --screenshot " + screenshot +
                          " > out.txt 2> err.txt";
    return Shell(command);
  }
  // Starts qelvar in the test directory without waiting for it.
  pid_t Start(const std::vector<std::string> &args, const std::string &keys) {
    return StartQelvar(dir_, args, keys);
  }
  // The exit status of a started run, or -1 when it did not end in time (it is killed then).
  static int WaitFor(pid_t pid, int seconds) { return WaitForExit(pid, seconds); }
  fs::path dir_;
};

const char *kPrompt = "\r\nCommand [TL=00:00:00]:[1] (?=Help)? : ";

TEST_F(ProgramRun, TypingReachesTheGameAndCtrlXNIsSentNotObeyed) {
  LoopbackGame game(kPrompt);
  KnownGame("ALPHA");
  std::string connect = "--connect 127.0.0.1:" + std::to_string(game.port());
  int status = Run("alpha " + connect, "<until (?=Help)? :>d<Ctrl-X>n<wait 300>");
  EXPECT_EQ(status, 0) << Slurp(dir_ / "err.txt");
  EXPECT_EQ(game.Received(), "\rdN");
  std::string log = Slurp(dir_ / "text.log");
  EXPECT_NE(log.find("164 337 14 9 Do you really want to exit QELVAR?  Y/N"), std::string::npos);
  // The game's prompt reached the terminal: the H of "(?=Help)" in column 30 of row 2.
  EXPECT_NE(log.find("\n232 8 7 0 H\r\n"), std::string::npos);
  EXPECT_NE(
      Slurp(dir_ / "ALPHA.cfg").find("\r\nline=telnet:127.0.0.1:" + std::to_string(game.port()) + "\r\n"),
      std::string::npos);
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadPngRgb((dir_ / "shot.png").string(), pixels, width, height));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 350);
  // The message bar (colour 9, light blue) is there at the bottom of the
  // screenshot.
  EXPECT_EQ(pixels[340 * 640 + 20], 0x5555FFu);
}

TEST_F(ProgramRun, CtrlXYWritesTheConfigurationAndExitsZero) {
  KnownGame("BETA");
  int status = Run("BETA", "<F8>6<Enter><Ctrl-X>y<wait 2000>x");
  EXPECT_EQ(status, 0) << Slurp(dir_ / "err.txt");
  std::string cfg = Slurp(dir_ / "BETA.cfg");
  EXPECT_EQ(cfg.substr(0, 52), " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1500 \r\n") << cfg;
}

TEST_F(ProgramRun, StartTuneAndBeepFollowTheSoundSwitch) {
  struct Case {
    const char *firstLine;
    std::string sounds;
  } cases[] = {
      {" 1  1 LPT1\r\n", "play mb l32 o0 ccccccccc\ntone 800 4\n"},
      {" 0  1 LPT1\r\n", ""},
  };
  for (const auto &c : cases) {
    WriteFile(dir_ / "SND.cfg",
              std::string(c.firstLine) + " 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n");
    ASSERT_EQ(Run("SND --sound-log sound.log", "<Ctrl-X>y"), 0) << Slurp(dir_ / "err.txt");
    EXPECT_EQ(Slurp(dir_ / "sound.log"), c.sounds) << c.firstLine;
  }
}

TEST_F(ProgramRun, NoGameNameAsksForOneAndRefusesAnEmptyAnswer) {
  int status = Run("", "<Enter>zeta<Enter><Enter>");
  EXPECT_EQ(status, 0) << Slurp(dir_ / "err.txt");
  EXPECT_NE(Slurp(dir_ / "text.log")
                .find("77 337 14 9 You forgot to enter a game name.  Please do "
                      "so now:"),
            std::string::npos);
  // The new game's first run went through the configuration menu, which wrote
  // its file.
  ASSERT_TRUE(fs::exists(dir_ / "ZETA.cfg"));
  EXPECT_FALSE(fs::exists(dir_ / ".cfg")) << "the empty answer was taken";
  // It holds the ship password: readable by its owner only.
  EXPECT_EQ((fs::status(dir_ / "ZETA.cfg").permissions() & fs::perms::all),
            fs::perms::owner_read | fs::perms::owner_write);
}

// A game that never pauses must not take the program's ear: typed keys still
// reach it, the end of the key script still ends the run, and so does SIGTERM,
// each through the normal shut-down.
TEST_F(ProgramRun, AFloodLeavesKeysTheScriptsEndAndSigtermHeard) {
  {
    FloodPeer game;
    KnownGame("FLOOD");
    auto start = std::chrono::steady_clock::now();
    int status =
        Run("FLOOD --connect 127.0.0.1:" + std::to_string(game.port()), "<wait 300>x<wait 300>", false);
    EXPECT_EQ(status, 0) << Slurp(dir_ / "err.txt");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_GT(game.Sent(), 1u << 20) << "the game never flooded";
    // The key went out before the program ended; the game reads it in its own time.
    auto reading = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (WithoutTelnet(game.Received()).find('x') == std::string::npos &&
           std::chrono::steady_clock::now() < reading)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(WithoutTelnet(game.Received()).find('x'), std::string::npos)
        << "the typed key never reached the game";
  }
  {
    FloodPeer game;
    fs::remove(dir_ / "FLOOD.cfg");
    KnownGame("FLOOD");
    pid_t pid = Start({"FLOOD", "--connect", "127.0.0.1:" + std::to_string(game.port())}, "<wait 60000>");
    ASSERT_GT(pid, 0);
    auto flooding = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (game.Sent() < (1u << 20) && std::chrono::steady_clock::now() < flooding)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitFor(pid, 10), 0) << Slurp(dir_ / "err.txt");
    // The shut-down ran: the settings were written with the line that was used.
    EXPECT_NE(Slurp(dir_ / "FLOOD.cfg").find("line=telnet:127.0.0.1:"), std::string::npos);
  }
}

// Headless, a run that ends with a message ends at once: the message on
// standard error (ours begin with "qelvar:") and the screenshot written.
// Here a copy of the program that finds no icon sheet anywhere.
TEST_F(ProgramRun, TheStartUpCheckEndsAtOnceWithItsMessage) {
  if (fs::exists(QELVAR_DATA_DIR "/qelvar.gfx")) GTEST_SKIP() << "an installed icon sheet is found";
  fs::create_directory(dir_ / "bin");
  fs::copy_file(QV_BINARY_DIR "/qelvar", dir_ / "bin" / "qelvar");
  fs::remove(dir_ / "qelvar.gfx");
  WriteFile(dir_ / "keys.txt", "<wait 20000>");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(
      Shell("cd '" + dir_.string() +
            "' && timeout 60 bin/qelvar GAME --headless --fast-clock --keys keys.txt --screenshot shot.png"
            " > out.txt 2> err.txt"),
      1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(Slurp(dir_ / "err.txt"),
            "qelvar: Sorry, It seems you are missing QELVAR's graphic file, QELVAR.GFX.\n");
  EXPECT_TRUE(fs::exists(dir_ / "shot.png"));
}

// A sector file that holds a line beyond the universe (a scanned report the
// game sent so) never ends the program: the load skips that line with one
// message and the rest loads.
TEST_F(ProgramRun, ASectorBeyondTheUniverseIsSkippedNotTheEndOfTheProgram) {
  KnownGame("BIG");
  WriteFile(dir_ / "BIG.SCT", "   1    2    0    0    0    0    0\r\n4000    1    0    0    0    0    0\r\n");
  EXPECT_EQ(Run("BIG", "<Ctrl-Y>D"), 0);
  EXPECT_EQ(Slurp(dir_ / "err.txt").find("Program aborted"), std::string::npos);
  EXPECT_EQ(Count(Slurp(dir_ / "text.log"), "BIG.SCT: 1 line skipped - sector 4000 is beyond 1000"), 1);
}

// A --connect that fails says why on the message bar as well as on standard
// error, and is not remembered: the next run must not repeat the failure, and
// a line= the game had before stays.
TEST_F(ProgramRun, AFailedConnectIsShownAndNotRemembered) {
  const int port = FreeLoopbackPort();
  const std::string device = (dir_ / "no-such-tty").string();
  struct Line {
    std::string flag, asked, reason;
  } lines[] = {
      {"--connect 127.0.0.1:" + std::to_string(port), "127.0.0.1:" + std::to_string(port),
       "cannot connect to 127.0.0.1:" + std::to_string(port) + ": Connection refused"},
      {"--serial " + device, device, "cannot open " + device + ": No such file or directory"},
  };
  for (const Line &line : lines) {
    for (std::string before : {"", "line=telnet:127.0.0.1:2002\r\n"}) {
      SCOPED_TRACE(line.flag + " " + before);
      WriteFile(dir_ / "FAIL.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n" + before);
      EXPECT_EQ(Run("FAIL " + line.flag, "<wait 100>"), 0);
      EXPECT_NE(Slurp(dir_ / "err.txt").find("qelvar: " + line.reason + "\n"), std::string::npos)
          << Slurp(dir_ / "err.txt");
      EXPECT_NE(Slurp(dir_ / "text.log").find(" 337 14 9 " + line.reason + "\r\n"), std::string::npos);
      const std::string cfg = Slurp(dir_ / "FAIL.cfg");
      EXPECT_EQ(cfg.find(line.asked), std::string::npos) << cfg;
      if (!before.empty()) {
        EXPECT_NE(cfg.find(before), std::string::npos) << cfg;
      }
    }
  }
}

// What cannot be written or read ends the run with a failed status and one
// message that says why.
TEST_F(ProgramRun, UnwritableScreenshotsAndUnreadableKeyScriptsFailWithOneMessage) {
  KnownGame("SHOT");
  const std::string noFolder = (dir_ / "no-such-folder").string();
  struct Case {
    std::string keys, screenshot, keysFile, message;
  } cases[] = {
      {"", noFolder + "/end.png", "keys.txt",
       "qelvar: cannot write the screenshot " + noFolder + "/end.png: "},
      {"<shot " + noFolder + "/now.png>x<wait 20000>", noFolder + "/end.png", "keys.txt",
       "qelvar: cannot write the screenshot " + noFolder + "/now.png: "},
      {"", "shot.png", noFolder + "/keys.txt",
       "qelvar: cannot read the key script " + noFolder + "/keys.txt: No such file or directory\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("SHOT", c.keys, false, c.screenshot, c.keysFile), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the run went on";
    const std::string err = Slurp(dir_ / "err.txt");
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

TEST_F(ProgramRun, VersionIsTheOneThePanelShows) {
  std::string command = "'" QV_BINARY_DIR "/qelvar' --version > '" + (dir_ / "version.txt").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string version = Slurp(dir_ / "version.txt");
  ASSERT_EQ(version.rfind("qelvar ", 0), 0u) << version;
  version = version.substr(7, version.find('\n') - 7);
  KnownGame("VER");
  ASSERT_EQ(Run("VER", ""), 0) << Slurp(dir_ / "err.txt");
  // Beside the title, in yellow over its dark shadow.
  EXPECT_NE(Slurp(dir_ / "text.log").find("\n585 322 14 -1 " + version + "\r\n"), std::string::npos)
      << version;
}

}  // namespace
