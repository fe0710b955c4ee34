// The universe scan against the practice game: the reports become the sector
// and port files, which load into exactly what the game knows; ESC or a
// dropped line never leaves a partial file over a good one.
#include "mapper/universe_scan.h"

#include <map>
#include <random>
#include <set>
#include <sstream>

#include "analysis/analysis_common.h"
#include "analysis/path_finder.h"
#include "core/text.h"
#include "mapper/mapper_fixture.h"
#include "support/practice_truth.h"
#include "support/whole_run.h"
#include "terminal/gametext.h"
#include "ui/screen.h"

namespace {

// The sectors of a route as the path finder shows it: "12> 5> 77".
std::vector<std::string> RouteElementsOf(const std::string& route) {
  std::vector<std::string> hops;
  for (size_t at = 0; at < route.size();) {
    size_t end = route.find("> ", at);
    hops.push_back(route.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? route.size() : end + 2;
  }
  return hops;
}

class Scan : public MapperFixture {
 protected:
  // The table a game's files load into.
  std::vector<std::string> Loaded(const std::string& game) {
    LoadUniverseDatabase(qv(), game, qv().db.KnownPercent);
    EXPECT_EQ(qv().db.DatabaseLoaded, 1) << game;
    return qv().db.SectorTable;
  }
  // The lines of a file that begin with a sector number, line ends removed.
  std::vector<std::string> SectorLines(const std::string& name) {
    std::vector<std::string> lines;
    std::string text = Read(name);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      at = end + 2;
      if (line.size() >= 4 && std::atoi(line.substr(0, 4).c_str()) > 0) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(Scan, EverythingKnownLoadsIntoTheTrueWarpsAndClasses) {
  Connect(1000, {"--known", "100"});
  speaker->heard.clear();
  UniverseScan(qv());
  EXPECT_EQ(qv().term.WatchMode, 0);
  // The game is back at its computer prompt, out of the interrogation mode.
  ASSERT_TRUE(PumpUntil([&] { return EndsWith(qv().term.LineBuffer, "(?=Help)? "); }));
  EXPECT_EQ(qv().term.PromptContext, 2);
  EXPECT_EQ(SectorLines("GAME.SCT").size(), 1000u);
  // The scan ends by saying what it stored, and the new files are loaded at
  // once: KNOWN shows the whole universe without a reload.
  const size_t truthPorts = SectorLines("TRUTH.PRT").size();
  EXPECT_TRUE(Showed("Scan done: 1000 sectors, " + std::to_string(truthPorts) + " ports")) << truthPorts;
  EXPECT_EQ(qv().db.DatabaseLoaded, 1);
  EXPECT_EQ(qv().db.KnownPercent, 100);
  EXPECT_TRUE(Drew("120 272 141 -1  100%"));
  const std::vector<std::string> inMemory = qv().db.SectorTable;
  std::vector<std::string> truth = Loaded("TRUTH");
  std::vector<std::string> scanned = Loaded("GAME");
  ASSERT_EQ(truth.size(), scanned.size());
  EXPECT_EQ(inMemory, scanned);
  for (size_t s = 1; s < truth.size(); ++s) ASSERT_EQ(scanned[s], truth[s]) << "sector " << s;
  EXPECT_FALSE(Showed("Scan aborted! GAME.SCT and GAME.PRT left as they were."));
  // Sound on: the seven rising tones.
  std::vector<std::string> tones;
  for (const auto& h : speaker->heard)
    if (h.starts_with("tone")) tones.push_back(h);
  EXPECT_EQ(tones, (std::vector<std::string>{"tone 500 1", "tone 750 1", "tone 1000 1", "tone 1250 1",
                                             "tone 1500 1", "tone 1750 1", "tone 2000 1"}));
}

// A universe of 20,000 sectors, its reports five characters wide: the
// scanned files load into exactly the true warps and classes, the whole
// universe with --known 100 and FedSpace alone by default; the path finder
// over them agrees with a breadth-first search of the truth.
TEST_F(Scan, TwentyThousandSectorsLoadIntoTheTrueWarpsAndClasses) {
  for (bool everything : {true, false}) {
    SCOPED_TRACE(everything ? "--known 100" : "the default known share");
    std::vector<std::string> options{"--latency", "0"};
    if (everything) options.insert(options.end(), {"--known", "100"});
    Connect(20000, options);
    UniverseScan(qv());
    ASSERT_TRUE(PumpUntil([&] { return EndsWith(qv().term.LineBuffer, "(?=Help)? "); }));
    ASSERT_EQ(qv().db.DatabaseLoaded, 1);
    EXPECT_EQ(qv().db.KnownPercent, everything ? 100 : 0);
    const std::vector<std::string> scanned = qv().db.SectorTable;
    std::vector<std::string> truth = Loaded("TRUTH");
    ASSERT_EQ(scanned.size(), truth.size());
    ASSERT_EQ(scanned[1].size(), 38u);  // six slots of 5 + 1 and the class
    size_t known = 0;
    for (size_t s = 1; s < truth.size(); ++s) {
      if (IsUnexplored(qv(), scanned[s])) continue;
      ++known;
      ASSERT_EQ(scanned[s], truth[s]) << "sector " << s;
    }
    EXPECT_EQ(known, everything ? 20000u : 10u);
    if (!everything) break;

    Loaded("GAME");
    PracticeTruth game;
    ASSERT_TRUE(game.Load(dir() / "TRUTH"));
    std::mt19937 rng(21);
    for (int q = 0; q < 200; ++q) {
      const int from = 1 + static_cast<int>(rng() % 20000), to = 1 + static_cast<int>(rng() % 20000);
      std::string path = SectorText(qv(), from);
      int count = 100;
      FindPath(qv(), path, SectorText(qv(), to), count);
      const std::vector<int> route = game.Route(from, to);
      SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + ": " + path);
      if (from == to || route.empty()) {
        EXPECT_EQ(count, 0);
        continue;
      }
      ASSERT_EQ(count, static_cast<int>(route.size()) - 1);
      std::vector<int> shown;
      for (const std::string& hop : RouteElementsOf(path)) shown.push_back(std::stoi(hop));
      ASSERT_EQ(shown.size(), route.size());
      EXPECT_EQ(shown.front(), from);
      EXPECT_EQ(shown.back(), to);
      for (size_t i = 1; i < shown.size(); ++i) EXPECT_TRUE(game.Adjacent(shown[i - 1], shown[i]));
    }
    platform().line.Close();
  }
}

TEST_F(Scan, APartlyKnownUniverseGivesExactlyTheKnownPart) {
  Connect(1000, {"--known", "30"});
  UniverseScan(qv());
  std::vector<std::string> truthSectors = SectorLines("TRUTH.SCT");
  std::vector<std::string> truthPorts = SectorLines("TRUTH.PRT");
  std::vector<std::string> sectors = SectorLines("GAME.SCT");
  std::vector<std::string> ports = SectorLines("GAME.PRT");
  // 30 % of the universe, each line as the game's truth has it (the truth
  // file adds the class behind the warps).
  ASSERT_EQ(sectors.size(), 300u);
  std::set<int> known;
  for (const std::string& line : sectors) {
    int s = std::atoi(line.substr(0, 4).c_str());
    known.insert(s);
    EXPECT_EQ(line, RTrim(Left(truthSectors[static_cast<size_t>(s - 1)], 34))) << s;
  }
  std::set<std::string> truthPortLines(truthPorts.begin(), truthPorts.end());
  std::set<int> portSectors;
  for (const std::string& line : ports) {
    EXPECT_TRUE(truthPortLines.count(line)) << line;
    portSectors.insert(std::atoi(line.substr(0, 4).c_str()));
  }
  std::set<int> expected;
  for (const std::string& line : truthPorts) {
    int s = std::atoi(line.substr(0, 4).c_str());
    if (known.count(s)) expected.insert(s);
  }
  EXPECT_EQ(portSectors, expected);
  EXPECT_FALSE(ports.empty());
  EXPECT_TRUE(Showed("Scan done: 300 sectors, " + std::to_string(ports.size()) + " ports"));
  EXPECT_EQ(qv().db.KnownPercent, 30);
}

// The mapper's course plots marked every sector partial, and each mark
// still matches the warps the report brings: the report is the game's own
// list, so the sectors it lists are complete; the marks of the sectors it
// does not list stay as they were.
TEST_F(Scan, TheSectorsTheReportListsAreCompleteWhateverTheMapperMarked) {
  Connect(1000, {"--known", "30"});
  const std::string heading = "Sectors whose warp lists came from course plots and may lack warps:";
  std::string marks = heading + "\r\n";
  std::map<int, std::string> markOf;
  for (const std::string& line : SectorLines("TRUTH.SCT")) {
    const std::string mark = RTrim(Left(line, 34));
    markOf[std::atoi(line.substr(0, 4).c_str())] = mark;
    marks += mark + "\r\n";
  }
  Write("GAME.SCX", marks);
  UniverseScan(qv());
  ASSERT_TRUE(Showed("Scan done: 300 sectors, " + std::to_string(SectorLines("GAME.PRT").size()) + " ports"));
  EXPECT_EQ(qv().db.KnownPercent, 30);
  EXPECT_TRUE(Drew("120 272 141 -1   30%"));
  std::string kept = heading + "\r\n";
  std::set<int> listed;
  for (const std::string& line : SectorLines("GAME.SCT")) listed.insert(std::atoi(line.substr(0, 4).c_str()));
  for (const auto& [s, mark] : markOf)
    if (!listed.contains(s)) kept += mark + "\r\n";
  EXPECT_EQ(Read("GAME.SCX"), kept);
  // Loaded again, it stays so.
  LoadUniverseDatabase(qv(), "GAME", qv().db.KnownPercent);
  EXPECT_EQ(qv().db.KnownPercent, 30);
}

TEST_F(Scan, EscDuringEitherReportLeavesNoPartialFile) {
  Connect(1000, {"--known", "100", "--latency", "0"});
  const std::string oldSectors = "   1    2\r\n   2    1\r\n",
                    oldPorts = "   2 -  100  10%   200  20%   300  30% \r\n";
  // During the sector report: both files stay as they were.
  Write("GAME.SCT", oldSectors);
  Write("GAME.PRT", oldPorts);
  EscapeWhen("\r\n 100 ");
  UniverseScan(qv());
  EXPECT_EQ(Read("GAME.SCT"), oldSectors);
  EXPECT_EQ(Read("GAME.PRT"), oldPorts);
  EXPECT_TRUE(Showed("Scan aborted! GAME.SCT and GAME.PRT left as they were."));
  // The scan left the interrogation mode: the game comes back to its computer prompt.
  ASSERT_TRUE(PumpUntil([&] { return EndsWith(qv().term.LineBuffer, "(?=Help)? "); }));
  EXPECT_EQ(qv().platform.display.GetPixel(186, 216), 12) << "the bar box is not filled after ESC here";

  // During the port report: the sector report was whole and takes its
  // place; the port file stays.
  qv().term.PromptContext = 2;
  drawn.clear();
  EscapeWhen("%", 3);
  UniverseScan(qv());
  EXPECT_EQ(SectorLines("GAME.SCT").size(), 1000u);
  EXPECT_EQ(Read("GAME.PRT"), oldPorts);
  EXPECT_TRUE(Showed("Scan aborted! GAME.PRT left as it was."));
  EXPECT_EQ(qv().platform.display.GetPixel(186, 216), 3) << "the bar box is filled after the port report";
}

TEST_F(Scan, AStaleEscDoesNotEndTheScanAndTheFullLayoutTurnsSplit) {
  Connect(1000, {"--known", "50"});
  Write("GAME.SCT", "   1    2\r\n");
  qv().macro.AbortKey = "\x1b";
  ToggleLayout(qv());
  ASSERT_FALSE(qv().screen.SplitLayout());
  qv().cfg.sound = 0;
  speaker->heard.clear();
  UniverseScan(qv());
  EXPECT_TRUE(qv().screen.SplitLayout());
  // The panel came back with the layout: the help of the computer prompt
  // the scan went through is on it, not left blank until the next prompt.
  EXPECT_EQ(qv().term.PromptContext, 2);
  EXPECT_TRUE(Drew("496 206 0 7 ( ) Plot Course"));
  EXPECT_EQ(SectorLines("GAME.SCT").size(), 500u);
  // Sound off: no tones, but the bar box is filled with colour 3.
  for (const auto& h : speaker->heard) EXPECT_FALSE(h.starts_with("tone")) << h;
  EXPECT_EQ(qv().platform.display.GetPixel(200, 216), 3);
}

TEST_F(Scan, AtAnotherPromptOrOfflineNothingIsWritten) {
  Connect(1000);
  qv().term.PromptContext = 3;
  UniverseScan(qv());
  EXPECT_TRUE(Showed("Need to be at the Computer or Main prompt first."));
  EXPECT_FALSE(Exists("GAME.SCT"));
  EXPECT_FALSE(Exists("GAME.PRT"));
  platform().line.Close();
  platform().line.SetTransport(nullptr);
  platform().line.Open(1, 0, 0, 0, 9600, 0, false);
  drawn.clear();
  UniverseScan(qv());
  EXPECT_TRUE(Showed("You need to be on-line to run this feature."));
  EXPECT_FALSE(Exists("GAME.SCT"));
}

// The sector report of a real 20,000-sector game, as its server sent it,
// taken whole: every line the game sent is a line of the sector file.
class RealScan : public MacroFixture {
 protected:
  std::string Read(const std::string& name) const {
    std::ifstream in(dir() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(RealScan, TheSectorReportOfARealGameIsStoredLineForLine) {
  std::vector<std::string> chunks =
      gametext::Chunks("mrdon-twist_integration-parsing_sector_report_data@cb38ebc.txt");
  if (chunks.size() < 2) GTEST_SKIP() << "no real game text here";
  // The first read is the prompt the access sequence brought; the last one
  // ends at the next prompt, whose trailing blank the capture lost (its read
  // is one byte longer than the text it shows).
  ASSERT_EQ(chunks.front(), "\r\n: ");
  std::string report;
  for (size_t i = 1; i < chunks.size(); ++i) report += chunks[i];
  ASSERT_TRUE(report.ends_with("\r\n:"));
  report += ' ';
  qv().core.GameName = "GAME";
  qv().cfg.UniverseSize = 20000;
  qv().term.PromptContext = 2;
  const std::string access = "\xed\xf9\xe2\xee\xf7\xeb";
  Game({{access, chunks.front()},
        {"I", report},
        {"R", "\r\n: "},
        {"Q", "\r\nComputer command [TL=00:00:00]:[2142] (?=Help)? "}});
  UniverseScan(qv());
  StopFeeding();
  EXPECT_EQ(peer->TakeSent(), access + "IRQ");
  std::string expected = report.substr(0, report.size() - 2);
  EXPECT_EQ(Read("GAME.SCT"), expected);
  EXPECT_EQ(Read("GAME.PRT"), "\r\n");
  EXPECT_FALSE(Showed("Scan aborted! GAME.SCT and GAME.PRT left as they were."));

  // Loaded, the table holds exactly the warps the report lists: each line is
  // a sector and its warps, numbers apart by blanks; no other sector is known.
  ASSERT_EQ(qv().db.DatabaseLoaded, 1);
  std::map<int, std::vector<int>> listed;
  for (const std::string& line : SplitLines(expected)) {
    std::istringstream numbers(line);
    int sector = 0, warp = 0;
    if (!(numbers >> sector)) continue;
    while (numbers >> warp) listed[sector].push_back(warp);
  }
  ASSERT_EQ(listed.size(), 91u);
  EXPECT_EQ(listed[1104], (std::vector<int>{968, 8008, 8751}));
  for (int s = 1; s <= 20000; ++s) {
    auto it = listed.find(s);
    const std::string& record = qv().db.SectorTable[static_cast<size_t>(s)];
    if (it == listed.end()) {
      EXPECT_TRUE(IsUnexplored(qv(), record)) << s << " [" << record << "]";
      continue;
    }
    EXPECT_EQ(RecordWarps(qv(), record), it->second) << s;
  }
  EXPECT_EQ(qv().db.KnownPercent, 0);  // 91 of 20,000
}

TEST_F(RealScan, AReportFarLargerThanAnyUniverseIsRefusedAndTheOldFilesStay) {
  qv().core.GameName = "GAME";
  qv().term.PromptContext = 2;
  const std::string oldSectors = "   1    2\r\n   2    1\r\n", oldPorts = "   2 -  100  10%\r\n";
  std::ofstream(dir() / "GAME.SCT", std::ios::binary) << oldSectors;
  std::ofstream(dir() / "GAME.PRT", std::ios::binary) << oldPorts;
  // 17 MB of sector lines, where a 20,000-sector report is about 1 MB.
  const std::string line = "   1" + std::string(70, ' ') + "2\r\n";
  std::string flood;
  while (flood.size() < (size_t{17} << 20)) flood += line;
  Game({{"\xeb", "\r\n: "},
        {"I", flood + ": "},
        {"R", "   2 -  300  30%\r\n: "},
        {"Q", "\r\nComputer command (?=Help)? "}},
       120);
  UniverseScan(qv());
  StopFeeding();
  EXPECT_TRUE(Showed("GAME.SCT not stored: the game's report ran past 16 MB - old file kept"));
  EXPECT_TRUE(Read("GAME.SCT") == oldSectors);
  // The port report was whole and takes its place.
  EXPECT_EQ(Read("GAME.PRT"), "   2 -  300  30%\r\n");
  EXPECT_FALSE(Showed("Scan done: 0 sectors, 1 ports"));
}

TEST(ScanBar, StepsAreSizedForBothReports) {
  EXPECT_EQ(ScanBarStep(1000), 17);
  EXPECT_EQ(ScanBarStep(1500), 26);
  EXPECT_EQ(ScanBarStep(5000), 87);
}

}  // namespace
