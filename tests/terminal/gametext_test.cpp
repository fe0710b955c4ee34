// Real game sessions captured by other players, sent to the program over a
// loopback telnet connection exactly as the server sent them (one network
// read at a time, lines and escape sequences cut anywhere).
#include "gametext.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "core/text.h"
#include "platform/line.h"
#include "support/image_compare.h"
#include "support/telnet_peer.h"
#include "terminal/capture.h"
#include "terminal/line_pump.h"
#include "terminal_fixture.h"

namespace {

using gametext::Chunks;
using gametext::PlainLines;

struct Session {
  const char* file;
  std::vector<std::string> sectors;  // entry 18 as it changes, trimmed
  const char* lastMove;              // entry 15 at the end
  const char* portClass;
  std::string startSector;
  const char* golden = nullptr;  // the screen at the end, checked by eye once
  int universe = 5000;           // the game's universe size
};

// ctest lists a case by the capture it reads, not by its bytes.
void PrintTo(const Session& s, std::ostream* out) { *out << s.file; }

// "mrdon-twist_integration-parsing_port-buy.script" -> "port_buy": the
// capture's own name, without the repository it came from or its commit.
std::string CaseName(const ::testing::TestParamInfo<Session>& info) {
  std::string_view file = info.param.file;
  if (size_t at = file.rfind("parsing_"); at != std::string_view::npos) file.remove_prefix(at + 8);
  file = file.substr(0, std::min(file.find('@'), file.rfind('.')));
  std::string name;
  for (char c : file) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// The game's server on the loopback interface: it sends a capture's network
// reads one at a time over telnet, and each is taken in by the program (as
// its main loop does, through the line pump) before the next goes out.
class LoopbackGame {
 public:
  explicit LoopbackGame(Qelvar& qv) : qv_(qv) {
    std::string error;
    auto transport = MakeTransport("telnet:127.0.0.1:" + std::to_string(server_.Port()), 0, 0, &error);
    EXPECT_TRUE(transport) << error;
    fd_ = server_.Accept();
    EXPECT_GE(fd_, 0);
    qv.platform.line.SetTransport(std::move(transport));
    qv.platform.line.Open(1, 0, 0, 0, 0, 0, false);
  }
  ~LoopbackGame() {
    if (fd_ >= 0) close(fd_);
  }
  // False when the program did not take the whole read within a few seconds.
  bool Send(const std::string& read) {
    if (!WriteAll(fd_, read)) return false;
    size_t fed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (fed < read.size() && std::chrono::steady_clock::now() < deadline) {
      const int n = PumpLine(qv_);
      fed += static_cast<size_t>(n);
      if (n == 0) Wait();
    }
    return fed == read.size();
  }
  // The server hangs up; the program sees the line drop once it has read everything.
  bool HangUp() {
    close(fd_);
    fd_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (qv_.platform.line.CarrierLost() != 1) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (PumpLine(qv_) == 0) Wait();
    }
    NoteLineDropped(qv_);
    return true;
  }

 private:
  void Wait() {
    pollfd p{qv_.platform.line.WaitFd(), POLLIN, 0};
    if (p.fd >= 0) poll(&p, 1, 20);
  }
  Qelvar& qv_;
  LoopbackServer server_;
  int fd_ = -1;
};

class GameTextTest : public TerminalTest, public ::testing::WithParamInterface<Session> {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(QV_GAMETEXT_DIR)) GTEST_SKIP() << "no real game text here";
  }
};

TEST_P(GameTextTest, FollowsTheShipAndThePrompts) {
  const Session& s = GetParam();
  const std::vector<std::string> chunks = Chunks(s.file);
  ASSERT_FALSE(chunks.empty()) << s.file;
  ScratchDirectory dir;
  qv.cfg.UniverseSize = s.universe;
  qv.db.BustedFlags.assign(static_cast<size_t>(s.universe) + 1, 0);
  qv.term.PromptTable[18] = s.startSector;
  LoopbackGame game(qv);
  // The session is recorded (Ctrl-B) and logged (F3) from its first byte.
  RecordToggle(qv);
  ASSERT_EQ(qv.term.RecordState, 2);
  Type("session");
  CaptureToggle(qv);
  ASSERT_EQ(qv.term.CaptureState, "ON");

  std::vector<std::string> sectors;
  std::vector<int> contexts;
  std::string stream;
  for (const std::string& chunk : chunks) {
    ASSERT_TRUE(game.Send(chunk)) << "a read of " << chunk.size() << " bytes did not arrive";
    stream += chunk;
    const std::string sector = Trim(Entry(18));
    if (!sector.empty() && (sectors.empty() || sectors.back() != sector)) sectors.push_back(sector);
    if (contexts.empty() || contexts.back() != qv.term.PromptContext)
      contexts.push_back(qv.term.PromptContext);
  }
  ASSERT_TRUE(game.HangUp());
  EXPECT_EQ(sectors, s.sectors);
  EXPECT_EQ(Entry(15), s.lastMove);
  EXPECT_EQ(Entry(19), s.portClass);
  // The logins reach the main prompt once; the scripts start and stay there
  // (port menus, probes and the quick-stats bar are no menus of their own).
  const std::vector<int> expected =
      std::string_view(s.file).ends_with(".script") ? std::vector<int>{1} : std::vector<int>{0, 1};
  EXPECT_EQ(contexts, expected);
  RecordToggle(qv);
  if (s.golden) {
    EXPECT_TRUE(MatchesGolden(platform->display, 0, s.golden));
  }
  const std::vector<uint8_t> liveScreen(platform->display.Pixels(0),
                                        platform->display.Pixels(0) + Display::kWidth * Display::kHeight);
  CaptureToggle(qv);

  const std::string log = ScratchDirectory::Read("session.LOG");
  const std::vector<std::string> logged = PlainLines(log);
  ASSERT_FALSE(logged.empty());
  const std::vector<std::string> plain = PlainLines(stream);
  // The log holds every line, and the unfinished one the line dropped in.
  std::vector<std::string> all = PlainLines(stream + "\n");
  if (all.back().empty()) all.pop_back();
  EXPECT_EQ(std::vector<std::string>(logged.begin() + 1, logged.end()), all);
  // History holds the same lines as the log, the last hundred of them.
  std::vector<std::string> history;
  for (int i = 1; i <= qv.term.historyCount; ++i) history.push_back(HistoryLine(qv, i));
  const size_t kept = std::min<size_t>(plain.size(), 100);
  EXPECT_EQ(history, std::vector<std::string>(plain.end() - static_cast<long>(kept), plain.end()));

  // Offline, the recording played back into a fresh program shows the same
  // screen and, when that program ends, has written the same log.
  auto other = MakeTestPlatform();
  other->line.Open(1, 0, 0, 0, 0, 0, false);  // a COM port with no modem on it
  Qelvar replay(*other);
  replay.cfg.UniverseSize = s.universe;
  replay.db.BustedFlags.assign(static_cast<size_t>(s.universe) + 1, 0);
  replay.term.PromptTable[18] = s.startSector;
  auto keys = std::make_unique<TypedKeys>();
  keys->keys = {"s", "e", "s", "s", "i", "o", "n", "\r"};
  other->keyboard = std::move(keys);
  RecordToggle(replay);
  ASSERT_EQ(replay.term.RecordState, 1);
  CaptureToggle(replay);
  for (int passes = 0; replay.term.RecordState == 1 && passes < 100000; ++passes) PlaybackStep(replay);
  EXPECT_EQ(replay.term.RecordState, 0);
  const uint8_t* played = other->display.Pixels(0);
  EXPECT_TRUE(std::equal(liveScreen.begin(), liveScreen.end(), played))
      << "the played-back screen differs from the live one";
  CloseCaptureAndRecording(replay);  // the program ends, in the same unfinished line
  EXPECT_EQ(ScratchDirectory::Read("session.LOG"), log);
  EXPECT_EQ(Trim(replay.term.PromptTable[18]), sectors.empty() ? "" : sectors.back());
  EXPECT_EQ(replay.term.PromptTable[15], Entry(15));
}

// A rich sector display quoted by another player: planets and a trader are
// marked, the player's own corporation's mines are not.
TEST_F(TerminalTest, RichSectorDisplayMarksItsCompany) {
  std::ifstream in(std::string(QV_GAMETEXT_DIR) +
                   "/TW2002-mombot_mombot5.0-source-modes-cashing-gpm.ts.holo-sector.txt");
  if (!in) GTEST_SKIP() << "no real game text here";
  for (int i = 0; i < kIconCount; ++i) {
    Display sheet;
    sheet.FillBox(0, 0, 15, 15, 1);
    qv.screen.icons.push_back(sheet.GetImage(0, 0, 15, 15));
  }
  qv.term.PromptContext = 1;
  std::string line;
  while (std::getline(in, line) && line != "## WITH LEADING # REMOVED") {
  }
  std::vector<int> rows;  // the row after each line
  while (std::getline(in, line)) {
    Feed(line + "\r\n");
    rows.push_back(Row());
  }
  ASSERT_EQ(rows.size(), 14u);
  // Box borders: planets (line 3) at x 593, traders (line 9) at x 570; the
  // mines (line 12) would have had theirs at x 547.
  EXPECT_EQ(Pixel(593, 8 * rows[2] - 30), 7);
  EXPECT_EQ(Pixel(570, 8 * rows[8] - 30), 10);
  EXPECT_EQ(Pixel(547, 8 * rows[11] - 29), 0);
  EXPECT_EQ(Pixel(558, 8 * rows[11] - 20), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Captures, GameTextTest,
    ::testing::Values(
        // A game of 20,000 sectors: entry 18 holds five characters.
        Session{"mrdon-twist_integration-parsing_multiple_sectors_data@ff2ed7f.txt",
                {"2142", "18964", "2142"},
                "18964 >  2142",
                "Class 1",
                "",
                nullptr,
                20000},
        Session{"mrdon-twist_integration-parsing_new_sector_data@ff2ed7f.txt",
                {"2142", "8247", "13975"},
                " 8247 > 13975",
                "Class 1",
                "",
                "terminal/golden/new_sector_data.png",
                20000},
        Session{"mrdon-twist_integration-parsing_sector_and_port_data@ff2ed7f.txt",
                {"2142"},
                " >  2142",
                "Class 1",
                "",
                nullptr,
                20000},
        Session{"mrdon-twist_integration-parsing_sector_move.script",
                {"705", "279"},
                " 705 >  279",
                "",
                "",
                "terminal/golden/sector_move.png"},
        Session{"mrdon-twist_integration-parsing_port-buy.script", {"286"}, " >  286", "Class 7", ""},
        Session{"mrdon-twist_integration-parsing_quick_stats.script", {"286"}, " >  286", "Class 7", ""},
        // The StarDock sector, re-displayed, then the ship info screen.
        Session{"mrdon-twist_integration-parsing_info_test.script", {"190"}, " >  190", "Class 9", ""},
        // The probe looks into eight sectors; the ship stays in 190.
        Session{"mrdon-twist_integration-parsing_probe_test.script", {"190"}, "", "Class 2", " 190"}),
    CaseName);

}  // namespace
