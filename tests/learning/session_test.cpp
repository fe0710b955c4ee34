// A player's session against the practice game, no scan and no mapper: forty
// sectors visited, one probe sent out, three ports docked at. The game's own
// text is all the database learns from; the practice game's universe
// (--truth) says whether it learned right. Then the mapper on top, and the
// same session's recording learned from again into an empty game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/dead_ends.h"
#include "analysis/one_way_warps.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/merge.h"
#include "practice/practice_client.h"
#include "support/practice_truth.h"
#include "support/whole_run.h"
#include "terminal/gametext.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 1000;
constexpr const char* kSettings = " 0  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
const std::string kPrompt = "<until (?=Help)? :>";

// The game's text in a recording: a line ends only at the CR LF the recorder
// wrote, and the line feeds the game sent stand on lines of their own.
std::vector<std::string> RecordedLines(const std::string& recording) {
  std::string stream;
  for (size_t at = 0; at < recording.size();) {
    size_t end = recording.find("\r\n", at);
    if (end == std::string::npos) end = recording.size();
    stream += recording.substr(at, end - at);
    at = end + 2;
  }
  return gametext::PlainLines(stream);
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  for (size_t at = 0; at < line.size();) {
    size_t start = line.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    size_t end = line.find(' ', start);
    words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    at = end == std::string::npos ? line.size() : end;
  }
  return words;
}

// The sector-file lines of a file by sector, and the sectors of its side file.
std::map<int, std::string> LinesBySector(const std::string& text) {
  std::map<int, std::string> lines;
  for (const std::string& line : SplitLines(text))
    if (SectorOfLine(line) > 0) lines[SectorOfLine(line)] = line;
  return lines;
}

class LearningSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    game_ = std::make_unique<practice_test::PracticeServer>(
        std::vector<std::string>{"--sectors", std::to_string(kSize), "--seed", "1", "--known", "0",
                                 "--numbers", "enter", "--truth", (dir_.path() / "TRUTH").string()});
    ASSERT_GT(game_->port(), 0) << game_->firstLine();
    ASSERT_TRUE(truth_.Load(dir_.path() / "TRUTH"));
    // Another trader looks up where the StarDock is, and leaves.
    practice_test::Client look(game_->port());
    look.Send("\r");
    ASSERT_TRUE(look.WaitForAnywhere("StarDock is in sector "));
    ASSERT_TRUE(look.WaitForAnywhere("."));
    std::string text = look.text();
    stardock_ = std::atoi(text.c_str() + text.find("StarDock is in sector ") + 22);
    look.Close();
    ASSERT_GT(stardock_, 0);
    WriteFile(dir_.path() / "GAME.cfg", kSettings);
  }
  int Run(const std::string& keys) {
    return RunQelvar(dir_.path(),
                     "GAME --connect 127.0.0.1:" + std::to_string(game_->port()) + " --text-log text.log",
                     keys, 240);
  }
  std::string Read(const std::string& name) { return Slurp(dir_.path() / name); }
  std::string Signs(int sector) const {
    const std::string& line = truth_.portLine.at(sector);
    return {line[5], line[17], line[29]};
  }

  // The walk: the way to the StarDock, then on to sectors not seen yet (back
  // through seen ones where a sector leads nowhere new), forty in all.
  std::vector<int> Walk() const {
    std::vector<int> moves;
    std::set<int> seen{1};
    int here = 1;
    auto go = [&](int to) {
      moves.push_back(to);
      seen.insert(to);
      here = to;
    };
    std::vector<int> route = truth_.Route(1, stardock_);
    for (size_t i = 1; i < route.size(); ++i) go(route[i]);
    while (seen.size() < 40) {
      bool moved = false;
      for (int w : truth_.warps[here])
        if (!seen.contains(w)) {
          go(w);
          moved = true;
          break;
        }
      if (moved) continue;
      // The nearest seen sector that leads somewhere new.
      WarpSearch search = truth_.From(here);
      int target = 0;
      for (int s : search.order)
        if (std::any_of(truth_.warps[s].begin(), truth_.warps[s].end(),
                        [&](int w) { return !seen.contains(w); })) {
          target = s;
          break;
        }
      if (target == 0) break;
      std::vector<int> way = search.RouteTo(target);
      for (size_t i = 1; i < way.size(); ++i) go(way[i]);
    }
    return moves;
  }

  ScratchFolder dir_{"qv-learn-session"};
  std::unique_ptr<practice_test::PracticeServer> game_;
  PracticeTruth truth_;
  int stardock_ = 0;
};

// The computer's port report of another sector than the ship's, and of the
// ship's own by Enter alone: each goes to the port line of the sector it was
// asked for.
TEST_F(LearningSession, TheComputersPortReportGoesToTheSectorAskedAbout) {
  auto nearestPort = [&](int from, int other) {
    for (int s : truth_.From(from).order) {
      auto cls = truth_.portClass.find(s);
      if (s != from && s != other && cls != truth_.portClass.end() && cls->second >= 1 && cls->second <= 8)
        return s;
    }
    return 0;
  };
  const int first = nearestPort(1, 0);
  ASSERT_GT(first, 0);
  const int second = nearestPort(first, 1);
  ASSERT_GT(second, 0);
  std::string keys = "<Enter>" + kPrompt;
  std::vector<int> way = truth_.Route(1, first), on = truth_.Route(first, second);
  way.insert(way.end(), on.begin() + 1, on.end());
  for (size_t i = 1; i < way.size(); ++i)
    keys += std::to_string(way[i]) + "<Enter><until Warps to Sector(s)>N" + kPrompt;
  // At the second port: its own report by Enter, then the first one's.
  keys += "C<until Computer command>R<until What sector is the port in?><Enter><until Equipment>" +
          std::string("<until (?=Help)? >R<until What sector is the port in?>") + std::to_string(first) +
          "<Enter><until Equipment><until (?=Help)? >Q" + kPrompt;
  ASSERT_EQ(Run(keys), 0) << Read("err.txt");
  const std::map<int, std::string> prt = LinesBySector(Read("GAME.PRT"));
  for (int s : {first, second}) {
    ASSERT_TRUE(prt.contains(s)) << s;
    EXPECT_EQ(RTrim(prt.at(s)), RTrim(truth_.portLine.at(s))) << s;
  }
}

TEST_F(LearningSession, FortySectorsAProbeAndThreePortsLearnedAsTheGameHasThem) {
  std::vector<int> moves = Walk();
  std::set<int> visited(moves.begin(), moves.end());
  visited.insert(1);
  ASSERT_EQ(visited.size(), 40u);

  // A probe from the StarDock five warps out, along a way that is mostly
  // new: it shows the ports of the sectors it enters, and each hop is a warp;
  // some of its sectors are visited later, and their displays say the rest.
  WarpSearch around = truth_.From(stardock_, 5);
  int target = 0, fewest = 4;
  for (int s : around.order) {
    if (around.level[s] != 5) continue;
    std::vector<int> way = around.RouteTo(s);
    int seen = static_cast<int>(
        std::count_if(way.begin() + 1, way.end(), [&](int w) { return visited.contains(w); }));
    if (seen >= 1 && seen < fewest) {
      target = s;
      fewest = seen;
    }
  }
  ASSERT_GT(target, 0);

  // Recording from the first byte; each move waits for the display and
  // answers "N" should a mined sector ask (the main prompt takes no N).
  std::string keys = "<Ctrl-B><Enter>" + kPrompt;
  std::set<int> docked;
  for (int s : moves) {
    keys += std::to_string(s) + "<Enter><until Warps to Sector(s)>N" + kPrompt;
    if (s == stardock_ && keys.find("E<until") == std::string::npos)
      keys += "E<until destination for this probe>" + std::to_string(target) +
              "<Enter><until Probe Self Destructs>" + kPrompt;
    auto cls = truth_.portClass.find(s);
    if (docked.size() < 3 && !docked.contains(s) && cls != truth_.portClass.end() && cls->second >= 1) {
      docked.insert(s);
      keys += "P<until [T] ?>T";
      // Nothing is bought: each product the port sells is asked for.
      const std::string& line = truth_.portLine.at(s);
      for (int k = 0; k < 3; ++k)
        if (line[5 + 12 * k] == ' ' && std::atoi(line.substr(6 + 12 * k, 5).c_str()) > 0)
          keys += "<until do you want to buy>0<Enter>";
      keys += kPrompt;
    }
  }
  ASSERT_EQ(docked.size(), 3u);
  keys += "<Ctrl-B>";
  ASSERT_EQ(Run(keys), 0) << Read("err.txt");

  const std::vector<std::string> recorded = RecordedLines(Read("qvrecord.qvt"));
  std::vector<int> flight;
  for (const std::string& line : recorded)
    if (line.starts_with("Probe entering sector : ")) flight.push_back(std::atoi(line.c_str() + 24));
  ASSERT_EQ(flight.size(), 5u);

  const std::map<int, std::string> sct = LinesBySector(Read("GAME.SCT"));
  const std::map<int, std::string> scx = LinesBySector(Read("GAME.SCX"));
  // Every sector visited has the game's warps and class; its list is complete.
  for (int s : visited) {
    ASSERT_TRUE(sct.contains(s)) << s;
    EXPECT_EQ(WarpsOfLine(sct.at(s)), truth_.warps[s]) << s;
    auto cls = truth_.portClass.find(s);
    const std::string expected = cls == truth_.portClass.end() ? "" : "P" + std::to_string(cls->second);
    EXPECT_EQ(sct.at(s).size() >= 37 ? sct.at(s).substr(35, 2) : "", expected) << s;
    EXPECT_FALSE(scx.contains(s)) << s;
  }
  // No other sector claims a complete list; the probe's sectors have the warps
  // of its flight, all of them the game's, and their ports.
  for (const auto& [s, line] : sct) {
    if (visited.contains(s)) continue;
    EXPECT_TRUE(scx.contains(s)) << s;
    for (int w : WarpsOfLine(line)) EXPECT_TRUE(truth_.Adjacent(s, w)) << s << " > " << w;
  }
  for (size_t i = 0; i + 1 < flight.size(); ++i) {
    const std::vector<int> warps = WarpsOfLine(sct.at(flight[i]));
    EXPECT_NE(std::find(warps.begin(), warps.end(), flight[i + 1]), warps.end()) << flight[i];
  }
  const std::map<int, std::string> prt = LinesBySector(Read("GAME.PRT"));
  for (int s : flight) {
    auto cls = truth_.portClass.find(s);
    if (cls == truth_.portClass.end() || cls->second == 0) {
      EXPECT_FALSE(prt.contains(s)) << s;
      continue;
    }
    ASSERT_TRUE(prt.contains(s)) << s;
    EXPECT_EQ(std::string({prt.at(s)[5], prt.at(s)[17], prt.at(s)[29]}), Signs(s)) << s;
  }

  // The StarDock: in the statistics file, and on the panel once seen.
  EXPECT_NE(Read("GAME.DAT").find(Pad(stardock_) + " : Stardock, Class 9"), std::string::npos);
  EXPECT_NE(Read("text.log").find("237 244 14 3 " + Pad(stardock_)), std::string::npos);

  // The ports docked at hold what their commerce reports showed.
  for (int s : docked) {
    const std::string& line = prt.at(s);
    EXPECT_EQ(std::string({line[5], line[17], line[29]}), Signs(s)) << s;
    // "Fuel Ore   Buying    2780    100%       0": the amount and percentage of each product.
    std::string report;
    for (size_t i = 0; i < recorded.size(); ++i) {
      if (!recorded[i].starts_with("Commerce report for ")) continue;
      size_t at = i;
      while (at < recorded.size() && !recorded[at].starts_with(" -----")) ++at;
      report.clear();
      for (size_t k = at + 1; k < at + 4 && k < recorded.size(); ++k) {
        std::vector<std::string> w = Words(recorded[k]);
        if (w.size() < 4) break;
        report += w[w.size() - 3] + " " + w[w.size() - 2] + " ";
      }
      std::string ours;
      for (int k = 0; k < 3; ++k)
        ours += std::to_string(std::atoi(line.substr(6 + 12 * k, 5).c_str())) + " " +
                std::to_string(std::atoi(line.substr(12 + 12 * k, 3).c_str())) + "% ";
      if (report == ours) break;
      report.clear();
    }
    EXPECT_FALSE(report.empty()) << "no commerce report shows " << line;
  }

  // The recording, learned from into a game that knows nothing, gives the same files.
  ScratchFolder again("qv-learn-again");
  fs::copy_file(dir_.path() / "qvrecord.qvt", again.path() / "session.qvt");
  WriteFile(again.path() / "NEW.cfg", kSettings);
  ASSERT_EQ(Shell("cd '" + again.path().string() +
                  "' && '" QV_BINARY_DIR "/qelvar' NEW --learn-from session.qvt" + " >out.txt 2>err.txt"),
            0)
      << Slurp(again.path() / "err.txt");
  for (const char* ext : {".SCT", ".SCX", ".PRT", ".DAT"})
    EXPECT_EQ(Slurp(again.path() / (std::string("NEW") + ext)), Read(std::string("GAME") + ext)) << ext;
  EXPECT_NE(Slurp(again.path() / "out.txt")
                .find("NEW: " + std::to_string(sct.size()) + " sectors with warps, 40 of them complete"),
            std::string::npos)
      << Slurp(again.path() / "out.txt");

  // The mapper on top: every sector gets warps from the course plots, and
  // KNOWN still counts only the forty whole lists.
  ASSERT_EQ(Run("<Enter>" + kPrompt +
                "<F6>6<until ENDINTERROG><until (?=Help)? ><F4>MGAME.WRP<Enter><Enter>" + "<Ctrl-Y>D"),
            0)
      << Read("err.txt");
  ASSERT_TRUE(fs::exists(dir_.path() / "GAME.WRP"));
  EXPECT_NE(Read("text.log").find("4 % complete, 100 % with some warps"), std::string::npos);
  EXPECT_NE(Read("text.log").find("   4%"), std::string::npos);
  for (int s : visited) EXPECT_FALSE(LinesBySector(Read("GAME.SCX")).contains(s)) << s;

  // The analyses on mapper-only data judge nothing they cannot: no tunnel and
  // no one-way warp is listed, and they say how many sectors they left.
  auto platform = MakeTestPlatform();
  Qelvar qv(*platform);
  qv.cfg.UniverseSize = kSize;
  qv.screen.TerminalBottomRow = 40;
  const fs::path previous = fs::current_path();
  ScratchFolder mapOnly("qv-learn-map");
  fs::copy_file(dir_.path() / "GAME.WRP", mapOnly.path() / "GAME.WRP");
  fs::current_path(mapOnly.path());
  MergeDatabase(qv, "GAME.WRP", "MAP");
  int notJudged = 0;
  EXPECT_TRUE(TunnelEntries(qv, &notJudged).empty());
  EXPECT_GT(notJudged, 0);
  EXPECT_TRUE(OneWayEntries(qv, &notJudged).empty());
  EXPECT_GT(notJudged, 0);
  fs::current_path(previous);
}

}  // namespace
