// Real game sessions captured by other players, fed to the terminal exactly as
// the network handed them over (one read at a time, lines and escape
// sequences cut anywhere).
#include "gametext.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "core/text.h"
#include "terminal/capture.h"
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
  qv.cfg.UniverseSize = 5000;
  qv.db.BustedFlags.assign(5001, 0);
  qv.term.PromptTable[18] = s.startSector;
  // The log of the session, opened the way the F3 key leaves it.
  qv.term.captureFile.reset(std::fopen("SESSION.LOG", "wb"));
  qv.term.CaptureState = "ON";

  std::vector<std::string> sectors;
  std::vector<int> contexts;
  std::string stream;
  for (const std::string& chunk : chunks) {
    if (chunk.find("\n\r") == std::string::npos) {
      TerminalFeed(qv, chunk);
    } else {
      // A text holding LF CR is taken for a played-back line and cut there;
      // the main loop hands received bytes over one at a time.
      for (char c : chunk) TerminalFeed(qv, std::string_view(&c, 1));
    }
    stream += chunk;
    const std::string sector = Trim(Entry(18));
    if (!sector.empty() && (sectors.empty() || sectors.back() != sector)) sectors.push_back(sector);
    if (contexts.empty() || contexts.back() != qv.term.PromptContext)
      contexts.push_back(qv.term.PromptContext);
  }
  EXPECT_EQ(sectors, s.sectors);
  EXPECT_EQ(Entry(15), s.lastMove);
  EXPECT_EQ(Entry(19), s.portClass);
  // The logins reach the main prompt once; the scripts start and stay there
  // (port menus, probes and the quick-stats bar are no menus of their own).
  const std::vector<int> expected =
      std::string_view(s.file).ends_with(".script") ? std::vector<int>{1} : std::vector<int>{0, 1};
  EXPECT_EQ(contexts, expected);

  CloseCaptureAndRecording(qv);
  const std::vector<std::string> logged = PlainLines(ScratchDirectory::Read("SESSION.LOG"));
  ASSERT_FALSE(logged.empty());
  const std::vector<std::string> plain = PlainLines(stream);
  // The log holds every line, and the unfinished one the session ended in.
  std::vector<std::string> all = PlainLines(stream + "\n");
  if (all.back().empty()) all.pop_back();
  EXPECT_EQ(logged, all);
  // History holds the same lines as the log, the last hundred of them.
  std::vector<std::string> history;
  for (int i = 1; i <= qv.term.historyCount; ++i) history.push_back(HistoryLine(qv, i));
  const size_t kept = std::min<size_t>(plain.size(), 100);
  EXPECT_EQ(history, std::vector<std::string>(plain.end() - static_cast<long>(kept), plain.end()));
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
        Session{"mrdon-twist_integration-parsing_multiple_sectors_data@ff2ed7f.txt",
                {"2142", "18964", "2142"},
                "18964 > 2142",
                "Class 1",
                ""},
        Session{"mrdon-twist_integration-parsing_new_sector_data@ff2ed7f.txt",
                {"2142", "8247", "13975"},
                "8247 > 13975",
                "Class 1",
                ""},
        Session{"mrdon-twist_integration-parsing_sector_and_port_data@ff2ed7f.txt",
                {"2142"},
                " > 2142",
                "Class 1",
                ""},
        Session{"mrdon-twist_integration-parsing_sector_move.script", {"705", "279"}, " 705 >  279", "", ""},
        Session{"mrdon-twist_integration-parsing_port-buy.script", {"286"}, " >  286", "Class 7", ""},
        Session{"mrdon-twist_integration-parsing_quick_stats.script", {"286"}, " >  286", "Class 7", ""},
        // The StarDock sector, re-displayed, then the ship info screen.
        Session{"mrdon-twist_integration-parsing_info_test.script", {"190"}, " >  190", "Class 9", ""},
        // The probe looks into eight sectors; the ship stays in 190.
        Session{"mrdon-twist_integration-parsing_probe_test.script", {"190"}, "", "Class 2", " 190"}),
    CaseName);

}  // namespace
