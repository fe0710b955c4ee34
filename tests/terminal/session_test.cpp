// The whole program: a session with the practice game, or a real game's
// capture, over loopback telnet is logged (F3) and recorded (Ctrl-B); a second
// run, offline, plays the recording back into a new log, which must come out
// the same.
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gametext.h"
#include "practice/practice_client.h"
#include "support/telnet_peer.h"
#include "terminal_fixture.h"

namespace fs = std::filesystem;

namespace {

class SessionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv-session-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << text;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A game seen before (so start-up goes straight to the terminal), without a line.
  void KnownGame() { Write("TRIP.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n"); }
  int Run(const std::string& args, const std::string& keys) {
    Write("keys.txt", keys);
    const std::string command = "cd '" + dir_.string() + "' && timeout 60 '" QV_BINARY_DIR "/qelvar' TRIP " +
                                args +
                                " --headless --fast-clock --seed 1 --keys keys.txt > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path dir_;
};

TEST_F(SessionRun, RecordedSessionReplaysIntoTheSameLog) {
  practice_test::PracticeServer game({"--seed", "7"});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  KnownGame();
  const std::string connect = "--connect 127.0.0.1:" + std::to_string(game.port());
  // The recording starts with the first key, before the program has read
  // anything of the game's greeting; the log starts one key later.
  ASSERT_EQ(
      Run(connect,
          "<Ctrl-B><F3>live<Enter><until (?=Help)? :>d<until <Re-Display>><until (?=Help)? :><Ctrl-B><F3>"
          "<Ctrl-X>y"),
      0)
      << Read("err.txt");
  const std::string live = Read("live.LOG");
  ASSERT_NE(live.find("\r\nSector  : "), std::string::npos) << live;
  ASSERT_NE(live.find("\r\n<Re-Display>\r\n"), std::string::npos) << live;
  ASSERT_NE(Read("qvrecord.qvt").find("\n\r\n"), std::string::npos);

  KnownGame();  // offline now
  // The played-back prompt after the re-display is the recording's last line.
  ASSERT_EQ(Run("", "<F3>replay<Enter><Ctrl-B><until <Re-Display>><until (?=Help)? :><F3><Ctrl-X>y"), 0)
      << Read("err.txt");
  const std::string replay = Read("replay.LOG");
  const size_t header = live.find("\r\n") + 2;
  ASSERT_EQ(replay.substr(0, header), live.substr(0, header));
  // Every logged line came back, in order, up to the last one; the replay may
  // hold a few more greeting lines from before the live log was opened.
  EXPECT_TRUE(replay.ends_with(live.substr(header))) << "live:\n" << live << "\nreplay:\n" << replay;
}

// A real game's session, sent read by read as its server sent it, once the
// player has typed an "x"; then the server hangs up in the middle of its
// prompt line.
class CaptureServer {
 public:
  explicit CaptureServer(std::vector<std::string> reads) : reads_(std::move(reads)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~CaptureServer() {
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return server_.Port(); }
  // Whether every read went out, once the server is done with its client.
  bool sentAll() {
    if (thread_.joinable()) thread_.join();
    return sentAll_;
  }

 private:
  void Serve() {
    const int fd = server_.Accept(20000);
    if (fd < 0) return;
    // The telnet options the program asks for are not answered: a game
    // server need not. The player's "x" starts the session.
    const std::string typed =
        ReadFor(fd, 20000, [](const std::string& got) { return got.find('x') != std::string::npos; });
    if (typed.find('x') != std::string::npos) {
      bool ok = true;
      for (const std::string& read : reads_) {
        ok = ok && WriteAll(fd, read);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      sentAll_ = ok;
    }
    close(fd);
  }
  std::vector<std::string> reads_;
  LoopbackServer server_;
  std::thread thread_;
  std::atomic<bool> sentAll_{false};
};

TEST_F(SessionRun, DroppedLineKeepsTheLastPromptInTheLogAndTheRecording) {
  const std::vector<std::string> reads =
      gametext::Chunks("mrdon-twist_integration-parsing_sector_move.script");
  if (reads.empty()) GTEST_SKIP() << "no real game text here";
  std::string stream;
  for (const std::string& read : reads) stream += read;
  KnownGame();
  {
    CaptureServer game(reads);
    const std::string connect = "--connect 127.0.0.1:" + std::to_string(game.port());
    ASSERT_EQ(Run(connect,
                  "<Ctrl-B><F3>live<Enter>x<until seconds until termination.><shown Line dropped>"
                  "<Ctrl-B><F3><Ctrl-X>y"),
              0)
        << Read("err.txt");
    ASSERT_TRUE(game.sentAll());
  }
  const std::string live = Read("live.LOG");
  std::vector<std::string> logged = gametext::PlainLines(live);
  ASSERT_FALSE(logged.empty());
  logged.erase(logged.begin());  // the header
  std::vector<std::string> expected = gametext::PlainLines(stream + "\n");
  EXPECT_EQ(expected.back(), "Command [TL=00:00:00]:[279] (?=Help)? : ");
  EXPECT_EQ(logged, expected);
  EXPECT_TRUE(Read("qvrecord.qvt").ends_with("?=Help\x1b[0;35m)? : \r\n"));

  KnownGame();  // offline now
  ASSERT_EQ(Run("",
                "<F3>replay<Enter><Ctrl-B><until seconds until termination.><until :[279] (?=Help)? : >"
                "<Ctrl-X>y"),
            0)
      << Read("err.txt");
  EXPECT_EQ(Read("replay.LOG"), live);
}

}  // namespace
