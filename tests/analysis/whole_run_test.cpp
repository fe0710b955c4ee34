// The analyses run the way a player runs them: build/qelvar --headless with a
// key script (F4, the item letters, the answers; F5), over a universe the
// practice game wrote with --truth. Every report and panel is checked
// against our own searches over the truth files themselves.
#include "support/whole_run.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "practice/practice_client.h"
#include "support/practice_truth.h"

namespace fs = std::filesystem;

namespace {

// A number in the print form the settings file writes: a blank, the digits, a blank.
std::string NumberText(int n) { return " " + std::to_string(n) + " "; }

std::string Mid(const std::string& s, size_t from, size_t len) {
  return from - 1 >= s.size() ? std::string() : s.substr(from - 1, len);
}

// The class of every sector's port as the port file's signs tell it ("-"
// buys), ' ' where the port file has none; sector 1 holds a Class 0 port.
// The port lines' fields follow the sector's `width` columns and a blank.
std::vector<char> PortClasses(const PracticeTruth& truth, int size, size_t width) {
  static const std::map<std::string, char> kClasses = {{"---", '8'}, {"-- ", '1'}, {"- -", '2'},
                                                       {"-  ", '6'}, {" --", '3'}, {" - ", '5'},
                                                       {"  -", '4'}, {"   ", '7'}};
  std::vector<char> cls(static_cast<size_t>(size) + 1, ' ');
  cls[1] = '0';
  for (const std::string& line : truth.prt)
    cls[std::stoi(line.substr(0, width))] =
        kClasses.at({line[width + 1], line[width + 13], line[width + 25]});
  return cls;
}

// One line of the text log: "x y fg bg text".
struct Drawn {
  int x, y;
  std::string text;
};
// Keeps the lines in drawing order, which the tests rely on when they compare lists; the colours
// are read only to get past them.
std::vector<Drawn> TextLog(const fs::path& path) {
  std::vector<Drawn> out;
  for (const std::string& line : SplitLines(Slurp(path))) {
    std::istringstream in(line);
    Drawn d{};
    int fg = 0, bg = 0;
    in >> d.x >> d.y >> fg >> bg;
    std::getline(in, d.text);
    // Only the one separating blank goes. Blanks that belong to the text, as in "   5 : BBS (1)",
    // must stay for the exact comparisons.
    if (!d.text.empty() && d.text[0] == ' ') d.text.erase(0, 1);
    out.push_back(d);
  }
  return out;
}
// The texts drawn after the first `from` text and before the next `to` text.
std::vector<Drawn> Between(const std::vector<Drawn>& log, const std::string& from, const std::string& to) {
  // Both markers must match a whole text. Without the first the result is empty; without the
  // second it runs to the end of the log.
  std::vector<Drawn> out;
  auto it = std::find_if(log.begin(), log.end(), [&](const Drawn& d) { return d.text == from; });
  if (it == log.end()) return out;
  for (++it; it != log.end() && it->text != to; ++it) out.push_back(*it);
  return out;
}

// Universes on both sides of 9,999 sectors: the reports print sector numbers
// as wide as the game's, 4 or 5 characters.
class WholeRun : public ::testing::TestWithParam<int> {
 protected:
  const int kSize = GetParam();
  const size_t kWidth = kSize > 9999 ? 5 : 4;
  std::string Number(int n) const { return Pad(n, kWidth); }
  std::string Key(int n) const { return Number(n) + " "; }

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv-analysis-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    {
      practice_test::PracticeServer server(
          {"--sectors", std::to_string(kSize), "--seed", "3", "--truth", (dir_ / "UNI").string()});
      ASSERT_NE(server.port(), 0) << server.firstLine();
    }
    ASSERT_TRUE(truth_.Load(dir_ / "UNI"));
    cls_ = PortClasses(truth_, kSize, kWidth);
    std::ofstream(dir_ / "UNI.cfg", std::ios::binary)
        << " 0  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400 " << NumberText(kSize) << "\r\n\r\n";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  int Run(const std::string& keys) {
    return RunQelvar(dir_, "UNI --text-log text.log --screenshot shot.png", keys);
  }
  // The report's lines after its dated first line.
  std::vector<std::string> Body(const std::string& file) {
    std::vector<std::string> lines = SplitLines(Slurp(dir_ / file));
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }

  std::vector<std::string> ExpectedTunnels() const {
    std::vector<std::string> entries;
    for (const auto& [r, length] : DeadEndTunnels(truth_.warps))
      entries.push_back(std::to_string(length) + "-(" + cls_[r] + ") " + Number(r));
    return entries;
  }
  std::vector<std::string> ExpectedOneWay() const {
    std::vector<std::string> entries;
    for (int s = 1; s <= kSize; ++s)
      for (int w : truth_.warps[s])
        if (!truth_.Adjacent(w, s) && entries.size() < static_cast<size_t>(kSize / 5))
          entries.push_back(Key(s) + " -> " + Number(w));
    return entries;
  }
  // Type 1: organics and equipment; lists A class 1, B 2, C 4, D 5.
  std::vector<std::string> ExpectedPairs() const {
    std::vector<int> lists[4];
    const char classes[4] = {'1', '2', '4', '5'};
    for (int s = 1; s <= kSize; ++s)
      for (int l = 0; l < 4; ++l)
        if (cls_[s] == classes[l] && lists[l].size() < static_cast<size_t>(kSize / 10)) lists[l].push_back(s);
    auto stocked = [&](int s) {
      // The stock of organics and equipment, 7 columns into their fields.
      const std::string& line = truth_.portLine.at(s);
      return Mid(line, kWidth + 21, 3) > " 92" && Mid(line, kWidth + 33, 3) > " 92";
    };
    std::vector<std::string> pairs;
    for (int keyList : {1, 2})
      for (int key : lists[keyList])
        for (int l : {0, 3})
          for (int holder : lists[l])
            if (truth_.Adjacent(holder, key) && pairs.size() < static_cast<size_t>(kSize / 20)) {
              std::string pair = Key(key) + "<> " + Key(holder);
              if (stocked(key)) pair = "* " + pair;
              if (stocked(holder)) pair += "*";
              pairs.push_back(pair);
            }
    std::vector<std::string> lines = {"Paired-Ports Listing  (* = those at or near max quantity)", " "};
    for (size_t i = 0; i < pairs.size(); i += 2) {
      std::string first = pairs[i];
      if (first[0] != '*') first = " " + first;
      if (first.back() != '*') first += " ";
      std::string line = "    " + first;
      if (i + 1 < pairs.size())
        line += "    " + (pairs[i + 1][0] == '*' ? "" : std::string(" ")) + pairs[i + 1];
      lines.push_back(line);
    }
    return lines;
  }
  std::vector<std::string> ExpectedRobbing() const {
    std::vector<std::string> ports;
    for (const auto& [s, line] : truth_.portLine) {
      // The equipment's sign and its stock.
      if (line[kWidth + 25] != ' ') continue;
      int stock = std::stoi(line.substr(kWidth + 32, 3));
      if (stock < 86) ports.push_back(Number(s) + (stock < 50 ? "*" : ""));
    }
    std::vector<std::string> lines = {"Best Ports For Robbing Credits    (* denotes a first choice)", " "};
    for (size_t i = 0; i < ports.size() && i < 500; i += 3) {
      std::string line(7, ' ');
      for (size_t k = i; k < i + 3 && k < ports.size(); ++k)
        line += ports[k] + std::string(9 - ports[k].size(), ' ');
      lines.push_back(line);
    }
    return lines;
  }

  fs::path dir_;
  PracticeTruth truth_;
  std::vector<char> cls_;
};

TEST_P(WholeRun, DataMenuAnalysesAgreeWithTheTruth) {
  // The two sectors farthest apart, and the ports three warps round sector 500.
  WarpSearch fromOne = truth_.From(1);
  int a = fromOne.order.back();
  WarpSearch fromA = truth_.From(a);
  // The farthest sector from a, or one 20 warps out when the universe is
  // larger: the path finder's panel shows routes of up to three rows.
  int b = fromA.order.back();
  for (int s : fromA.order)
    if (fromA.level[s] == 20) b = s;
  std::vector<int> chain = fromA.RouteTo(b);
  std::string route;
  for (int s : chain) route += (route.empty() ? "" : "> ") + std::to_string(s);

  WarpSearch near = truth_.From(500, 3);
  std::vector<std::string> ports;
  for (size_t i = 1; i < near.order.size() && i < 700; ++i) {
    int s = near.order[i];
    if (cls_[s] == ' ') continue;
    static const char* const kNames[9] = {"0", "BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};
    ports.push_back(Number(s) + " : " + kNames[cls_[s] - '0'] + " (" + std::to_string(near.level[s]) + ")");
  }
  std::vector<std::string> oneWay = ExpectedOneWay();

  std::string keys = "<F4>P1EW" + std::string(oneWay.size() / 23, ' ');
  keys += "Hx" + std::to_string(a) + "<Enter>" + std::to_string(b) + "<Enter>";
  keys += "N500<Enter>3<Enter>" + std::string(ports.size() / 19, ' ') + "#";  // "#": typed ahead, thrown away
  keys += "<Enter>";
  ASSERT_EQ(Run(keys), 0) << Slurp(dir_ / "err.txt");

  EXPECT_EQ(Body("UNI.BST"), ExpectedPairs());
  std::vector<std::string> tunnels = ExpectedTunnels();
  ASSERT_FALSE(tunnels.empty());
  std::vector<std::string> end = SplitLines(Slurp(dir_ / "UNI.END"));
  ASSERT_GE(end.size(), 3u);
  EXPECT_NE(end[0].find(" Total: " + std::to_string(tunnels.size()) + " "), std::string::npos) << end[0];
  std::vector<std::string> endLines;
  for (size_t i = 0; i < tunnels.size(); i += 4) {
    std::string line;
    for (size_t k = i; k < i + 4 && k < tunnels.size(); ++k) line += "    " + tunnels[k];
    endLines.push_back(line);
  }
  EXPECT_EQ(std::vector<std::string>(end.begin() + 3, end.end()), endLines);

  std::string oneWayFile;
  for (size_t i = 0; i < oneWay.size(); ++i) oneWayFile += oneWay[i] + "     " + (i % 4 == 3 ? "\r\n" : "");
  EXPECT_EQ(Slurp(dir_ / "UNI.one"), oneWayFile);

  std::vector<Drawn> log = TextLog(dir_ / "text.log");
  std::string shownRoute;
  for (const Drawn& d : Between(log, "Please wait while path is calculated...", "Choose An Option..."))
    if (d.x == 48 && (d.y == 168 || d.y == 176 || d.y == 184)) shownRoute += d.text;
  EXPECT_EQ(shownRoute, route);
  bool count = false;
  for (const Drawn& d : Between(log, "Number of warps:", "Choose An Option..."))
    count = count || d.text == " " + std::to_string(chain.size() - 1);
  EXPECT_TRUE(count);

  std::vector<std::string> shownPorts;
  for (const Drawn& d : Between(log, "Enter distance (max 5) :", "All Done!"))
    if (d.y >= 152 && d.y <= 184 && (d.x - 16) % 160 == 0 && d.text.size() > 8 && d.text.back() == ')')
      shownPorts.push_back(d.text);
  EXPECT_EQ(shownPorts, ports);
}

TEST_P(WholeRun, PortsToRobUnexploredAndTheSectorMap) {
  int start = 250;
  ASSERT_EQ(Run("<F4>RU" + std::to_string(start) + "<Enter><Enter><F5>" + std::to_string(start) + "<Enter>L"),
            0)
      << Slurp(dir_ / "err.txt");
  EXPECT_EQ(Body("UNI.BST"), ExpectedRobbing());
  std::vector<Drawn> log = TextLog(dir_ / "text.log");
  bool none = false;
  for (const Drawn& d : log)
    none = none || d.text == "Scanners report no unexplored sectors found within range.";
  EXPECT_TRUE(none);  // the practice game's truth knows every sector
  // The map: the sector in the middle (row 13, column 17 of the 25-row
  // grid), its warps round it.
  std::vector<std::string> labels;
  const int slots[6][2] = {{11, 12}, {8, 17}, {11, 22}, {15, 22}, {18, 17}, {15, 12}};
  bool middle = false;
  for (const Drawn& d : log) {
    middle = middle || (d.x == 128 && d.y == 168 && d.text == std::to_string(start));
    for (const auto& [row, column] : slots)
      if (d.x == 8 * (column - 1) && d.y == 14 * (row - 1)) labels.push_back(d.text);
  }
  EXPECT_TRUE(middle);
  std::vector<std::string> warps;
  for (int w : truth_.warps[start]) warps.push_back(std::to_string(w));
  EXPECT_EQ(labels, warps);
  // A key script used up while the map covers the panel (and its lamps)
  // still ends the run.
  EXPECT_EQ(RunQelvar(dir_, "UNI", "<F5>" + std::to_string(start) + "<Enter><wait 300>", 20), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WholeRun, ::testing::Values(1000, 20000));

}  // namespace
