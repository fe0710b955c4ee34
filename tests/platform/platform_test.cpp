// The platform put together for a run: command line, headless set-up, the
// idle wait and the last step of a run.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/memory_line.h"
#include "platform/options.h"
#include "support/image_compare.h"
#include "support/telnet_peer.h"
#include "support/whole_run.h"

namespace {

namespace fs = std::filesystem;

bool Parse(std::vector<std::string> args, PlatformOptions* options, std::string* message) {
  std::vector<char*> argv;
  args.insert(args.begin(), "qelvar");
  for (std::string& a : args) argv.push_back(a.data());
  return ParseCommandLine(int(argv.size()), argv.data(), options, message);
}

// A scratch folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("qv_platform_" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

TEST(CommandLine, EveryFlagLandsInItsOption) {
  PlatformOptions o;
  std::string message;
  ASSERT_TRUE(Parse(
      {"mygame", "--connect", "example.org:2002", "--headless", "--keys", "k.txt", "--screenshot", "s.png",
       "--text-log=t.log", "--sound-log", "snd.log", "--fast-clock", "--seed", "42", "--square-pixels"},
      &o, &message))
      << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(o.gameName, "mygame");
  EXPECT_EQ(o.connect, "example.org:2002");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.keysFile, "k.txt");
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.textLog, "t.log");
  EXPECT_EQ(o.soundLog, "snd.log");
  EXPECT_TRUE(o.fastClock);
  EXPECT_TRUE(o.seeded);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_TRUE(o.squarePixels);
  EXPECT_EQ(LineSettingFromOptions(o), "telnet:example.org:2002");

  ASSERT_TRUE(Parse({"--connect", "bbs.example"}, &o, &message));
  EXPECT_EQ(o.connect, "bbs.example");  // kept as given
  EXPECT_EQ(LineSettingFromOptions(o), "telnet:bbs.example:23");
  ASSERT_TRUE(Parse({"--serial", "/dev/ttyUSB0"}, &o, &message));
  EXPECT_EQ(LineSettingFromOptions(o), "serial:/dev/ttyUSB0");
  ASSERT_TRUE(Parse({}, &o, &message));
  EXPECT_EQ(LineSettingFromOptions(o), "");
  EXPECT_FALSE(o.headless);
}

TEST(CommandLine, HelpAndVersionAnswerAndBadLinesAreRefused) {
  PlatformOptions o;
  std::string message;
  ASSERT_TRUE(Parse({"--help"}, &o, &message));
  EXPECT_NE(message.find("usage: qelvar [GAME]"), std::string::npos);
  EXPECT_NE(message.find("--text-log FILE"), std::string::npos);
  ASSERT_TRUE(Parse({"--version"}, &o, &message));
  EXPECT_EQ(message, "qelvar " QELVAR_VERSION);

  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"-h"}, "unknown option -h"},
      {{"--keys"}, "--keys needs a value"},
      {{"--seed", "x1"}, "--seed needs a number, not x1"},
      {{"--connect", "host:0"}, "--connect needs HOST or HOST:PORT"},
      {{"--connect", "host:99999"}, "--connect needs HOST or HOST:PORT"},
      {{"--connect", ":23"}, "--connect needs HOST or HOST:PORT"},
      {{"--connect", "h", "--serial", "/dev/x"}, "exclude each other"},
      {{"ONE", "TWO"}, "one game name only"},
      {{"--headless=yes"}, "--headless takes no value"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Parse(c.args, &o, &message)) << c.says;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_NE(message.find("usage: qelvar"), std::string::npos);
  }
}

TEST(TestPlatform, QueuedKeysFastClockAndNoLine) {
  auto platform = MakeTestPlatform();
  EXPECT_TRUE(platform->clock.fast);
  TestKeys(*platform).PushScript("a<F1>");
  EXPECT_EQ(platform->keyboard->Read(), "a");
  EXPECT_EQ(platform->keyboard->Read(), ExtendedKey(Scan::F1));
  EXPECT_EQ(platform->keyboard->Read(), "");
  // An empty test keyboard does not end the run; a request does.
  EXPECT_FALSE(platform->ShutdownRequested());
  platform->RequestShutdown();
  EXPECT_TRUE(platform->ShutdownRequested());
  platform->speaker->Tone(800, 4);  // silent and at once
}

TEST(TestPlatform, IdleWaitsNoLongerThanAskedAndWakesForTheLine) {
  auto platform = MakeTestPlatform();
  auto t0 = std::chrono::steady_clock::now();
  platform->Idle(20);
  auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(waited, std::chrono::milliseconds(15));
  EXPECT_LT(waited, std::chrono::seconds(1));

  MemoryLine memory = MakeMemoryLine();
  platform->line.SetTransport(std::move(memory.transport));
  platform->line.Open(1, 0, 0, 0, 9600, 0, false);
  memory.peer->Push("x");
  t0 = std::chrono::steady_clock::now();
  platform->Idle(2000);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
}

TEST(HeadlessRun, AnEndlessIdleWaitEndsAtTheNextThingToDo) {
  // Nothing wakes an idle program periodically: the key script's clock, a
  // received byte, the text an <until> waits for and a signal each end the wait.
  TempDir dir;
  std::ofstream(dir / "keys.txt", std::ios::binary) << "<wait 300>x<until Go>y<wait 60000>";
  PlatformOptions o;
  o.headless = true;
  o.keysFile = (dir / "keys.txt").string();
  Platform platform;
  std::string error;
  ASSERT_TRUE(OpenPlatform(platform, o, &error)) << error;
  MemoryLine memory = MakeMemoryLine();
  platform.line.SetTransport(std::move(memory.transport));
  platform.line.Open(1, 0, 0, 0, 9600, 0, false);
  auto waited = [&](auto wait) {
    auto t0 = std::chrono::steady_clock::now();
    wait();
    return std::chrono::steady_clock::now() - t0;
  };
  EXPECT_EQ(platform.keyboard->Read(), "");  // the <wait> begins
  auto took = waited([&] { platform.Idle(); });
  EXPECT_GE(took, std::chrono::milliseconds(250));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(platform.keyboard->Read(), "x");
  EXPECT_EQ(platform.keyboard->Read(), "");  // the <until> begins
  memory.peer->Push("Go");
  EXPECT_LT(waited([&] { platform.Idle(); }), std::chrono::seconds(5));
  uint8_t bytes[2];
  ASSERT_EQ(platform.line.ReadBytes(bytes, 2), 2u);
  platform.keyboard->Received(bytes, 2);  // as the terminal hands on what it took
  EXPECT_LT(waited([&] { platform.Idle(); }), std::chrono::seconds(5));
  EXPECT_EQ(platform.keyboard->Read(), "y");
  EXPECT_EQ(platform.keyboard->Read(), "");  // a minute's wait begins
  raise(SIGTERM);
  EXPECT_LT(waited([&] { platform.Idle(); }), std::chrono::seconds(5));
  EXPECT_TRUE(platform.ShutdownRequested());
}

TEST(HeadlessRun, ScriptLogsAndScreenshotAtFinish) {
  TempDir dir;
  std::ofstream(dir / "keys.txt", std::ios::binary) << "ab<wait 60><Enter>";
  PlatformOptions o;
  o.headless = true;
  o.keysFile = (dir / "keys.txt").string();
  o.textLog = (dir / "text.log").string();
  o.soundLog = (dir / "sound.log").string();
  o.screenshot = (dir / "shot.png").string();
  o.fastClock = true;
  Platform platform;
  std::string error;
  ASSERT_TRUE(OpenPlatform(platform, o, &error)) << error;
  EXPECT_TRUE(platform.clock.fast);
  EXPECT_EQ(platform.keyboard->Read(), "a");
  EXPECT_FALSE(platform.ShutdownRequested());
  EXPECT_EQ(platform.keyboard->Read(), "b");
  // <wait> is real time, the fast clock notwithstanding.
  auto t0 = std::chrono::steady_clock::now();
  std::string key;
  while ((key = platform.keyboard->Read()).empty() &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5))
    platform.Idle(5);
  EXPECT_EQ(key, "\r");
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(60));
  EXPECT_TRUE(platform.ShutdownRequested());  // the script is used up

  platform.display.DrawText("Hi", 16, 8, 14, 1);
  platform.speaker->Tone(800, 4);
  int exitStatus = -1;
  platform.exit = [&](int status) { exitStatus = status; };
  platform.Finish();
  EXPECT_EQ(exitStatus, -1);  // a run that did not fail ends as the program says
  EXPECT_EQ(Slurp(dir / "text.log"), "16 8 14 1 Hi\r\n");
  EXPECT_NE(Slurp(dir / "sound.log").find("tone 800 4"), std::string::npos);
  std::string png = Slurp(dir / "shot.png");
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(HeadlessRun, FailuresCarryTheirExitStatus) {
  TempDir dir;
  std::ofstream(dir / "bad.txt", std::ios::binary) << "ok\n<Enter><Bogus>";
  PlatformOptions o;
  o.headless = true;
  o.keysFile = (dir / "bad.txt").string();
  {
    Platform platform;
    std::string error;
    EXPECT_FALSE(OpenPlatform(platform, o, &error));
    EXPECT_NE(error.find("line 2: unknown key name <Bogus>"), std::string::npos) << error;
    EXPECT_EQ(platform.failureStatus, 2);
  }
  {
    o.keysFile = (dir / "missing.txt").string();
    Platform platform;
    std::string error;
    EXPECT_FALSE(OpenPlatform(platform, o, &error));
    EXPECT_EQ(platform.failureStatus, 2);
  }
  {
    // An <until> that never sees its text fails the run with status 3 at Finish.
    std::ofstream(dir / "until.txt", std::ios::binary) << "<until nothing>";
    o.keysFile = (dir / "until.txt").string();
    Platform platform;
    std::string error;
    ASSERT_TRUE(OpenPlatform(platform, o, &error)) << error;
    static_cast<QueueKeyboard&>(*platform.keyboard).untilLimitMs = 10;
    auto t0 = std::chrono::steady_clock::now();
    while (!platform.ShutdownRequested() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5)) {
      platform.keyboard->Read();
      platform.Idle(2);
    }
    EXPECT_TRUE(platform.ShutdownRequested());
    int exitStatus = -1;
    platform.exit = [&](int status) { exitStatus = status; };
    platform.Finish();
    EXPECT_EQ(exitStatus, 3);
  }
}

// The program refuses what it cannot run with, before it starts, with the
// status a script or a tester can tell apart.
TEST(HeadlessRun, TheProgramEndsWithTheFailureStatus) {
  TempDir dir;
  std::ofstream(dir / "bad.txt", std::ios::binary) << "M1\r\n<Enter>\r\n<Shift-F11>";
  struct Case {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"--keys bad.txt", 2, "line 3: unknown key name <Shift-F11>"},
      {"--keys missing.txt", 2, "cannot read the key script missing.txt"},
      {"--frobnicate", 2, "unknown option --frobnicate"},
      {"--version", 0, "qelvar " QELVAR_VERSION},
  };
  for (const Case& c : cases) {
    std::string command = "cd '" + (dir / "").string() +
                          "' && timeout 20 '" QV_BINARY_DIR "/qelvar' TRIP --headless " + c.args +
                          " > out.txt 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
    EXPECT_NE(Slurp(dir / "out.txt").find(c.says), std::string::npos) << Slurp(dir / "out.txt");
  }
}

// Golden pictures rest on this: the stars and the panel's lamps of a run come
// from --seed alone, so the same seed draws the same pixels and another seed
// other stars.
TEST(HeadlessRun, TheSeedMakesTheRunsPicture) {
  TempDir dir;
  std::ofstream(dir / "SEED.cfg", std::ios::binary)
      << " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
  std::ofstream(dir / "keys.txt", std::ios::binary) << "x";
  auto picture = [&](const std::string& seed, const std::string& png) {
    std::string command = "cd '" + (dir / "").string() +
                          "' && timeout 20 '" QV_BINARY_DIR
                          "/qelvar' SEED --headless --fast-clock --keys keys.txt --seed " +
                          seed + " --screenshot " + png + " > out.txt 2>&1";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(dir / "out.txt");
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRgb((dir / png).string(), pixels, width, height)) << png;
    EXPECT_EQ(width * height, Display::kWidth * Display::kHeight);
    return pixels;
  };
  std::vector<uint32_t> first = picture("5", "a.png");
  std::vector<uint32_t> again = picture("5", "b.png");
  std::vector<uint32_t> other = picture("6", "c.png");
  ASSERT_EQ(first.size(), size_t(Display::kWidth) * Display::kHeight);
  ASSERT_EQ(again.size(), first.size());
  ASSERT_EQ(other.size(), first.size());
  size_t changed = 0, differ = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    changed += first[i] != again[i];
    differ += first[i] != other[i];
  }
  EXPECT_EQ(changed, 0u);
  EXPECT_GT(differ, 100u);  // the stars lie elsewhere
}

// A key script may end anywhere: at the exit question, inside a menu, in the
// middle of typing a name. The program then shuts down from that wait through
// its normal shut-down (the settings written, the universe size chosen in the
// menu kept), writes its screenshot and ends with status 0.
TEST(HeadlessRun, AScriptUsedUpAnywhereEndsThroughTheShutDown) {
  struct Case {
    const char* keys;
    const char* universe;
  } cases[] = {
      {"<Ctrl-X>", "1000"},      // the exit question, unanswered
      {"<F8>6<Enter>", "1500"},  // the configuration menu, still open
      {"<F1>", "1000"},          // the ship's library
      {"<F3>ab", "1000"},        // half a capture file's name
  };
  const std::string written = " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
  for (const Case& c : cases) {
    TempDir dir;
    std::ofstream(dir / "END.cfg", std::ios::binary) << written;
    std::ofstream(dir / "keys.txt", std::ios::binary) << c.keys;
    std::string command = "cd '" + (dir / "").string() +
                          "' && timeout 20 '" QV_BINARY_DIR
                          "/qelvar' END --headless --fast-clock --seed 1 --keys keys.txt"
                          " --screenshot shot.png > out.txt 2>&1";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.keys << ": " << Slurp(dir / "out.txt");
    // Written anew (the ship password line comes back padded to its width),
    // with what the menu chose.
    std::string cfg = Slurp(dir / "END.cfg");
    EXPECT_NE(cfg, written) << c.keys;
    EXPECT_NE(cfg.find(std::string("\r\n 3  2400  ") + c.universe + " \r\n"), std::string::npos)
        << c.keys << cfg;
    EXPECT_TRUE(fs::exists(dir / "shot.png")) << c.keys;
  }
}

// Ended from outside (the session's terminal went away, the system stops),
// the program saves as it does at Ctrl-X Y and ends with status 0.
TEST(HeadlessRun, ATerminationSignalEndsTheProgramThroughTheShutDown) {
  for (int sig : {SIGTERM, SIGHUP}) {
    TempDir dir;
    const std::string written = " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
    std::ofstream(dir / "SIG.cfg", std::ios::binary) << written;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir((dir / "").c_str()) != 0) _exit(126);
      execl(QV_BINARY_DIR "/qelvar", "qelvar", "SIG", "--headless", "--text-log", "text.log",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // Start-up is done once the panel names the game.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Slurp(dir / "text.log").find(" SIG\r\n") == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
      usleep(20000);
    }
    kill(pid, sig);
    int status = -1;
    end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program did not end after signal " << sig;
        break;
      }
      usleep(20000);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sig << " " << status;
    EXPECT_NE(Slurp(dir / "SIG.cfg"), written) << "the settings were not written at signal " << sig;
  }
}

TEST(HeadlessRun, TerminationSignalsAskForTheShutDown) {
  for (int sig : {SIGTERM, SIGINT}) {
    PlatformOptions o;
    o.headless = true;
    Platform platform;
    std::string error;
    ASSERT_TRUE(OpenPlatform(platform, o, &error)) << error;
    EXPECT_FALSE(platform.ShutdownRequested());  // headless without keys: runs on
    raise(sig);
    EXPECT_TRUE(platform.ShutdownRequested()) << sig;
    EXPECT_FALSE(MakeTestPlatform()->ShutdownRequested());  // only the opened run listens
  }
}

// Over telnet the game's text reaches <until> with the telnet commands taken
// out: an IAC NOP and an option offer inside the prompt do not hide it.
TEST(HeadlessRun, UntilSeesTheGameTextThroughTelnet) {
  TempDir dir;
  std::ofstream(dir / "keys.txt", std::ios::binary) << "<until Command [TL>M";
  PlatformOptions o;
  o.headless = true;
  o.keysFile = (dir / "keys.txt").string();
  Platform platform;
  std::string error;
  ASSERT_TRUE(OpenPlatform(platform, o, &error)) << error;
  LoopbackServer server;
  ASSERT_TRUE(AttachLine(platform, "telnet:127.0.0.1:" + std::to_string(server.Port()), 9600, 0, &error))
      << error;
  int game = server.Accept();
  ASSERT_GE(game, 0);
  platform.line.Open(1, 0, 0, 0, 9600, 0, false);
  EXPECT_EQ(platform.keyboard->Read(), "");
  ASSERT_TRUE(WriteAll(game, std::string("\x1b[35mComm\xff\xf1"
                                         "and \xff\xfb\x03[\x1b[1mTL=00:00:00]",
                                         35)));
  std::string key;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (key.empty() && std::chrono::steady_clock::now() < end) {
    platform.Idle(5);
    // Each byte read is handed over as the terminal hands over what it took.
    while (platform.line.BytesWaiting()) {
      const uint8_t byte = static_cast<uint8_t>(platform.line.ReadByte());
      platform.keyboard->Received(&byte, 1);
    }
    key = platform.keyboard->Read();
  }
  EXPECT_EQ(key, "M");
  close(game);
}

}  // namespace
