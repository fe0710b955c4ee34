#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "core/qelvar.h"
#include "database/universe.h"
#include "platform/platform.h"
#include "practice_client.h"
#include "support/practice_truth.h"
#include "support/whole_run.h"
#include "terminal/gametext.h"

using practice_test::Client;
using practice_test::PracticeServer;

namespace {

const std::string kMainTail = "] (?=Help)? : ";
const std::string kComputerTail = "] (?=Help)? ";
const std::string kAccess = "\xED\xF9\xE2\xEE\xF7\xEB";

std::string MainPrompt(int sector) { return "Command [TL=00:00:00]:[" + std::to_string(sector) + kMainTail; }
std::string ComputerPrompt(int sector) {
  return "Computer command [TL=00:00:00]:[" + std::to_string(sector) + kComputerTail;
}

std::string Col(const std::string& s, size_t first, size_t last) {  // 1-based, inclusive
  if (first > s.size()) return "";
  return s.substr(first - 1, last - first + 1);
}

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Hops from `from` to every sector it reaches, by the true warps.
std::map<int, int> Distances(const PracticeTruth& t, int from) {
  const WarpSearch search = t.From(from);
  std::map<int, int> dist;
  for (int s : search.order) dist[s] = search.level[s];
  return dist;
}

// A route as the plotter prints it, its lines joined again (its own "FM >"
// and "TO >" prompts passed over): each sector and whether it stood in
// parentheses.
struct Hop {
  int sector;
  bool unexplored;
};
std::vector<Hop> ParseRoute(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines)
    if (l.rfind("FM", 0) != 0 && Col(l, 3, 4) != "TO") text += l;
  std::vector<Hop> hops;
  std::stringstream in(text);
  std::string word;
  while (in >> word) {
    if (word == ">") continue;
    bool paren = word.front() == '(';
    hops.push_back({std::atoi(word.c_str() + (paren ? 1 : 0)), paren});
  }
  return hops;
}

class PracticeGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dir[] = "/tmp/qv-practice-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    server_ = new PracticeServer({"--sectors", "1000", "--seed", "7", "--truth", dir_ + "/GAME"});
    ASSERT_GT(server_->port(), 0) << server_->firstLine();
    truth_ = new PracticeTruth;
    ASSERT_TRUE(truth_->Load(dir_ + "/GAME"));
  }
  static void TearDownTestSuite() {
    delete server_;
    delete truth_;
    std::system(("rm -rf " + dir_).c_str());
  }

  // A new player at the main prompt in sector 1.
  static void Start(Client& c) {
    ASSERT_TRUE(c.connected());
    c.Send("\r");
    ASSERT_TRUE(c.WaitFor(MainPrompt(1))) << c.text();
  }
  static std::vector<int> Path(int from, int to) { return truth_->Route(from, to); }
  // Types a sector number at the main prompt: in a universe of 1000 sectors
  // the game takes four digits without Enter, fewer only with it.
  static std::string SectorKeys(int sector) { return std::to_string(sector) + (sector >= 1000 ? "" : "\r"); }
  // Flies the express autopilot from `from` to `sector`, ending at its main prompt.
  static void FlyTo(Client& c, int from, int sector) {
    c.Take();
    c.Send(SectorKeys(sector));
    if (Path(from, sector).size() > 2) {
      ASSERT_TRUE(c.WaitFor("(Y/N/Single step/Express) [Y] ")) << c.text();
      c.Send("E");
    }
    Arrive(c, MainPrompt(sector));
  }
  // Waits for `tail`, passing through someone else's mines on the way: the
  // game asks whether to avoid such a sector, and the answer is no.
  static void Arrive(Client& c, const std::string& tail) {
    for (int mined = 0; mined < 50; ++mined) {
      int got = c.WaitForOneOf({tail, "Avoid this sector in the future? (Y/N) "});
      ASSERT_GE(got, 0) << c.text();
      if (got == 0) return;
      c.Send("N");
    }
  }

  // Sends each step's keys and waits until the text since the step began ends
  // with its tail, the way the macro runner waits for a prompt.
  struct Step {
    std::string keys, tail;
  };
  static void Walk(Client& c, const std::vector<Step>& steps) {
    for (const auto& step : steps) {
      c.Take();
      c.Send(step.keys);
      ASSERT_TRUE(c.WaitFor(step.tail))
          << "after \"" << step.keys << "\" waiting for \"" << step.tail << "\":\n"
          << c.text();
    }
  }

  static inline std::string dir_;
  static inline PracticeServer* server_ = nullptr;
  static inline PracticeTruth* truth_ = nullptr;
};

TEST_F(PracticeGame, TruthFilesHaveTheSectorAndPortFileLayouts) {
  ASSERT_EQ(truth_->sct.size(), 1000u);
  std::set<std::pair<int, int>> edges;
  int deadEnds = 0;
  for (size_t i = 0; i < truth_->sct.size(); ++i) {
    const std::string& line = truth_->sct[i];
    ASSERT_EQ(std::atoi(Col(line, 1, 4).c_str()), static_cast<int>(i + 1)) << line;
    EXPECT_EQ(line[4], ' ') << line;
    EXPECT_EQ(line, RTrim(line)) << "trailing blanks";
    // Warp slots: a number right-justified in 4 columns and a blank, up to six.
    const auto& w = truth_->warps[static_cast<int>(i + 1)];
    ASSERT_GE(w.size(), 1u) << line;
    ASSERT_LE(w.size(), 6u) << line;
    for (int target : w) {
      EXPECT_GE(target, 1);
      EXPECT_LE(target, 1000);
      edges.insert({static_cast<int>(i + 1), target});
    }
    if (w.size() == 1) ++deadEnds;
    if (line.size() > 35) {
      EXPECT_EQ(line.size(), 37u) << line;
      EXPECT_EQ(line[35], 'P');
      EXPECT_TRUE(line[36] >= '0' && line[36] <= '8') << line;
    }
  }
  int oneWay = 0, close = 0;
  for (auto [a, b] : edges) {
    oneWay += !edges.count({b, a});
    close += std::abs(a - b) <= 61;
  }
  EXPECT_GT(oneWay, 0);
  EXPECT_GT(deadEnds, 0);
  // Warps join sectors from all over the universe, not neighbours by number;
  // sector 1 leads to the rest of FedSpace, 2 to 7.
  EXPECT_LT(close * 4, static_cast<int>(edges.size())) << close << " of " << edges.size();
  EXPECT_EQ(truth_->warps[1], (std::vector<int>{2, 3, 4, 5, 6, 7}));
  for (int s = 1; s <= 10; ++s)
    for (int w : truth_->warps[s]) EXPECT_TRUE(s > 2 || w <= 10) << s << " > " << w;
  EXPECT_EQ(truth_->portClass[1], 0) << "sector 1 holds a Class 0 port";
  int classZero = 0;
  for (auto [sector, c] : truth_->portClass) classZero += c == 0;
  EXPECT_EQ(classZero, 3);
  // Every sector is reachable from sector 1.
  std::set<int> seen{1};
  std::deque<int> queue{1};
  while (!queue.empty()) {
    int s = queue.front();
    queue.pop_front();
    for (int t : truth_->warps[s])
      if (seen.insert(t).second) queue.push_back(t);
  }
  EXPECT_EQ(seen.size(), 1000u);

  // Port lines: 41 characters, in sector order, a sign per product ("-" buys),
  // percentages right-justified in columns 13-15, 25-27 and 37-39.
  ASSERT_GT(truth_->prt.size(), 100u);
  std::set<int> classes;
  int last = 0;
  for (const auto& line : truth_->prt) {
    ASSERT_EQ(line.size(), 41u) << line;
    int sector = std::atoi(Col(line, 1, 4).c_str());
    EXPECT_GT(sector, last);
    last = sector;
    std::string signs;
    for (size_t col : {6u, 18u, 30u}) {
      ASSERT_TRUE(line[col - 1] == '-' || line[col - 1] == ' ') << line;
      signs += line[col - 1] == '-' ? 'B' : 'S';
    }
    for (size_t col : {13u, 25u, 37u}) {
      int pct = std::atoi(Col(line, col, col + 2).c_str());
      EXPECT_TRUE(pct >= 0 && pct <= 100) << line;
      EXPECT_EQ(line[col + 2], '%') << line;
    }
    static const std::map<std::string, int> kClass = {{"BBS", 1}, {"BSB", 2}, {"SBB", 3}, {"SSB", 4},
                                                      {"SBS", 5}, {"BSS", 6}, {"SSS", 7}, {"BBB", 8}};
    int c = kClass.at(signs);
    classes.insert(c);
    EXPECT_EQ(truth_->portClass[sector], c) << "the port file and the sector file agree on " << sector;
  }
  EXPECT_EQ(classes.size(), 8u);
}

// The program's own loader reads the truth files as a game's sector and port files.
TEST_F(PracticeGame, TruthFilesLoadIntoTheUniverseDatabase) {
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  auto platform = MakeTestPlatform();
  Qelvar qv(*platform);
  qv.cfg.UniverseSize = 1000;
  qv.screen.TerminalBottomRow = 40;
  int percent = -1;
  LoadUniverseDatabase(qv, "GAME", percent);
  std::filesystem::current_path(old);
  ASSERT_EQ(qv.db.DatabaseLoaded, 1);
  EXPECT_EQ(percent, 100);
  ASSERT_EQ(qv.db.SectorTable.size(), 1001u);
  for (int s = 1; s <= 1000; ++s) {
    const std::string& record = qv.db.SectorTable[s];
    std::vector<int> warps;
    for (int slot = 0; slot < 6; ++slot) {
      int w = std::atoi(record.substr(slot * 5, 4).c_str());
      if (w > 0) warps.push_back(w);
    }
    EXPECT_EQ(warps, truth_->warps[s]) << "sector " << s;
    auto cls = truth_->portClass.find(s);
    std::string expected = cls == truth_->portClass.end() ? "  " : "P" + std::to_string(cls->second);
    // Only sector 1 of the Class 0 ports is known without the statistics file.
    if (cls != truth_->portClass.end() && cls->second == 0 && s != 1) expected = "  ";
    EXPECT_EQ(record.substr(30, 2), expected) << "sector " << s;
  }
}

TEST_F(PracticeGame, SameSeedBuildsTheSameUniverseAndBadOptionsAreRefused) {
  PracticeServer again({"--sectors", "1000", "--seed", "7", "--truth", dir_ + "/AGAIN"});
  ASSERT_GT(again.port(), 0);
  EXPECT_EQ(Slurp(dir_ + "/AGAIN.SCT"), Slurp(dir_ + "/GAME.SCT"));
  EXPECT_EQ(Slurp(dir_ + "/AGAIN.PRT"), Slurp(dir_ + "/GAME.PRT"));
  PracticeServer other({"--sectors", "5000", "--seed", "8", "--truth", dir_ + "/BIG"});
  ASSERT_GT(other.port(), 0);
  std::vector<std::string> big;
  ASSERT_TRUE(CrLfLines(Slurp(dir_ + "/BIG.SCT"), big));
  EXPECT_EQ(big.size(), 5000u);
  for (const char* bad : {"9", "20001", "x"}) {
    PracticeServer refused({"--sectors", bad});
    EXPECT_EQ(refused.port(), 0) << bad;
  }
}

TEST_F(PracticeGame, NegotiatesLikeAGameServerAndWaitsForTheFirstEnter) {
  Client c(server_->port());
  ASSERT_TRUE(c.connected());
  c.WaitFor("never", 300);
  const std::string& raw = c.raw();
  for (std::string option :
       {"\xFF\xFB\x01", "\xFF\xFB\x03", "\xFF\xFB\x00", "\xFF\xFD\x00", "\xFF\xFD\x18", "\xFF\xFD\x1F"})
    EXPECT_NE(raw.find(option), std::string::npos) << "missing negotiation";
  EXPECT_EQ(c.text(), "") << "nothing shown before the first Enter";
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(1)));
  auto lines = c.Lines();
  bool sector = false, port = false, warps = false;
  for (const auto& l : lines) {
    sector |= l == "Sector  : 1 in The Federation.";
    port |= l == "Ports   : Sol, Class 0 (Special)";
    warps |= l == "Warps to Sector(s) :  2 - 3 - 4 - 5 - 6 - 7";
  }
  EXPECT_TRUE(sector && port && warps) << c.text();
  // The prompt is shown with the game's colours between its parts.
  EXPECT_NE(c.raw().find("\x1b[35mCommand [\x1b[1;33mTL\x1b[0;33m=\x1b[1m00:00:00\x1b[0;35m]"),
            std::string::npos);
}

// Enters the computer's interrogation mode from the main prompt.
void Interrogate(Client& c, int sector) {
  c.Send("C");
  ASSERT_TRUE(c.WaitFor(ComputerPrompt(sector)));
  c.Send(kAccess);
  ASSERT_TRUE(c.WaitFor("\r\n: "));
}

// One bare report of the interrogation mode: its lines, without the prompt.
std::vector<std::string> Report(Client& c, const std::string& keys) {
  c.Take();
  c.Send(keys);
  if (!c.WaitFor("\r\n: ", 10000)) return {"(no prompt)"};
  std::vector<std::string> got;
  for (const auto& l : c.Lines())
    if (!l.empty() && l != ": ") got.push_back(l);
  return got;
}

// The reports list only what the trader has explored, line for line as the
// truth files have it; --known decides how much that is at the start.
TEST_F(PracticeGame, InterrogationReportsListWhatTheTraderHasExplored) {
  struct Case {
    std::string known;  // "" for the default
    size_t sectors;
  };
  for (const Case& test : {Case{"", 10}, Case{"30", 300}, Case{"100", 1000}}) {
    SCOPED_TRACE("--known " + test.known);
    std::string prefix = dir_ + "/KNOWN" + test.known;
    std::vector<std::string> args{"--sectors", "1000", "--seed", "7", "--truth", prefix};
    if (!test.known.empty()) args.insert(args.end(), {"--known", test.known});
    PracticeServer game(args);
    ASSERT_GT(game.port(), 0) << game.firstLine();
    PracticeTruth truth;
    ASSERT_TRUE(truth.Load(prefix));
    Client c(game.port());
    Start(c);
    Interrogate(c, 1);
    std::vector<std::string> sectors = Report(c, "I");
    ASSERT_EQ(sectors.size(), test.sectors);
    std::set<int> known;
    int last = 0;
    for (const auto& line : sectors) {
      int s = std::atoi(Col(line, 1, 4).c_str());
      ASSERT_GT(s, last) << line;
      last = s;
      known.insert(s);
      EXPECT_EQ(line, RTrim(Col(truth.sct[s - 1], 1, 35)));
    }
    for (int s = 1; s <= 10; ++s) EXPECT_EQ(known.count(s), test.known.empty() ? 1u : known.count(s)) << s;
    EXPECT_TRUE(known.count(1));
    std::vector<std::string> expected;
    for (const auto& line : truth.prt)
      if (known.count(std::atoi(Col(line, 1, 4).c_str()))) expected.push_back(line);
    EXPECT_EQ(Report(c, "R"), expected);
    // The plotter knows every warp and shows unexplored sectors in parentheses.
    auto dist = Distances(truth, 1);
    int far = 1;
    for (auto [s, d] : dist)
      if (d > dist[far]) far = s;
    std::vector<Hop> route = ParseRoute(Report(c, "F1\r" + std::to_string(far) + "\r"));
    ASSERT_EQ(route.size(), static_cast<size_t>(dist[far] + 1));
    for (size_t i = 0; i < route.size(); ++i) {
      EXPECT_EQ(route[i].unexplored, !known.count(route[i].sector)) << route[i].sector;
      if (i > 0) {
        const auto& w = truth.warps[route[i - 1].sector];
        EXPECT_TRUE(std::find(w.begin(), w.end(), route[i].sector) != w.end()) << route[i].sector;
      }
    }
    EXPECT_EQ(route.back().sector, far);
  }
}

// What the ship has seen for itself, by moving or by probe, joins the reports.
TEST_F(PracticeGame, MovesAndProbesExploreSectorsForTheReports) {
  Client c(server_->port());
  Start(c);
  int out = 0;
  for (int w : truth_->warps[3])
    if (w > 10) out = w;
  ASSERT_GT(out, 0);
  FlyTo(c, 1, out);
  // A sector far away, so that the probe passes many unexplored ones.
  int probed = out;
  auto dist = Distances(*truth_, out);
  for (auto [s, d] : dist)
    if (d > dist[probed]) probed = s;
  ASSERT_GT(dist[probed], 3);
  c.Send("E");
  ASSERT_TRUE(c.WaitFor("probe :  "));
  c.Send(SectorKeys(probed));
  ASSERT_TRUE(c.WaitFor(MainPrompt(out)));
  Interrogate(c, out);
  std::set<int> listed, expected;
  for (const auto& line : Report(c, "I")) listed.insert(std::atoi(Col(line, 1, 4).c_str()));
  for (int s = 1; s <= 10; ++s) expected.insert(s);
  for (int s : Path(1, out)) expected.insert(s);
  for (int s : Path(out, probed)) expected.insert(s);
  EXPECT_EQ(listed, expected);
}

// Plots longer than a line wrap before column 80: the continued line ends
// with " >", the next begins with a blank; leaving says "ENDINTERROG".
TEST_F(PracticeGame, CoursePlotsWrapAsTheComputerPrintsThem) {
  // The longest plot, as text, from FedSpace.
  int from = 1, to = 1;
  size_t longest = 0;
  for (int origin : {1, 5, 9}) {
    auto dist = Distances(*truth_, origin);
    for (auto [s, d] : dist) {
      size_t width = 0;
      for (int hop : Path(origin, s)) width += std::to_string(hop).size() + (hop > 10 ? 2 : 0) + 3;
      if (width > longest) {
        longest = width;
        from = origin;
        to = s;
      }
    }
  }
  ASSERT_GT(longest, 85u) << "no plot in this universe needs two lines";
  Client c(server_->port());
  Start(c);
  Interrogate(c, 1);
  std::vector<std::string> lines = Report(c, "F" + std::to_string(from) + "\r" + std::to_string(to) + "\r");
  // The plotter's own prompts come first; the route follows.
  auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find('>') != std::string::npos && l.rfind("FM", 0) != 0 && Col(l, 3, 4) != "TO";
  });
  ASSERT_NE(first, lines.end());
  std::vector<std::string> route(first, lines.end());
  ASSERT_GE(route.size(), 2u);
  for (size_t i = 0; i < route.size(); ++i) {
    EXPECT_LT(route[i].size(), 80u) << route[i];
    EXPECT_EQ(route[i].ends_with(" >"), i + 1 < route.size()) << route[i];
    EXPECT_EQ(route[i].starts_with(" "), i > 0) << route[i];
    EXPECT_FALSE(route[i].starts_with("  ")) << route[i];
  }
  std::vector<Hop> hops = ParseRoute(route);
  std::vector<int> sectors;
  for (const auto& h : hops) sectors.push_back(h.sector);
  EXPECT_EQ(sectors.size(), Path(from, to).size());
  EXPECT_EQ(sectors.front(), from);
  EXPECT_EQ(sectors.back(), to);
  // An impossible route is reported on a line beginning "*".
  auto error = Report(c, "F1\r4000\r");
  EXPECT_TRUE(std::any_of(error.begin(), error.end(), [](const std::string& l) { return l[0] == '*'; }));
  c.Take();
  c.Send("Q");
  ASSERT_TRUE(c.WaitFor(ComputerPrompt(1)));
  EXPECT_NE(c.text().find("\r\nENDINTERROG\r\n"), std::string::npos) << c.text();

  // The computer's own plotter says how far it is and colours the hops; the
  // route wraps the same way.
  c.Take();
  c.Send("F" + SectorKeys(from) + SectorKeys(to));
  ASSERT_TRUE(c.WaitFor(ComputerPrompt(1))) << c.text();
  auto shown = c.Lines();
  std::string head = "The shortest path (" + std::to_string(sectors.size() - 1) + " hops, " +
                     std::to_string((sectors.size() - 1) * 3) + " turns) from sector " +
                     std::to_string(from) + " to sector " + std::to_string(to) + " is:";
  auto at = std::find(shown.begin(), shown.end(), head);
  ASSERT_NE(at, shown.end()) << c.text();
  std::vector<std::string> again(at + 1, at + 1 + static_cast<long>(route.size()));
  EXPECT_EQ(again, route);
  EXPECT_NE(c.raw().find("\x1b[0;35m(\x1b[1;31m"), std::string::npos) << "unexplored hops in colour";
}

TEST_F(PracticeGame, MovesShowSectorDisplaysStopInQuestionsAndProbeReports) {
  Client c(server_->port());
  Start(c);
  int next = truth_->warps[1][0];
  c.Take();
  c.Send(std::to_string(next) + "\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(next))) << c.text();
  EXPECT_TRUE(c.WaitForAnywhere("\nSector  : " + std::to_string(next) + " in ", 0)) << c.text();
  // D shows the same sector again; sector 1 is now explored, so no parentheses.
  c.Take();
  c.Send("D");
  ASSERT_TRUE(c.WaitFor(MainPrompt(next)));
  EXPECT_NE(c.text().find("<Re-Display>"), std::string::npos);
  EXPECT_NE(c.text().find(" 1"), std::string::npos);
  EXPECT_EQ(c.text().find("(1)"), std::string::npos) << c.text();

  // A long move asks "Stop in" in every sector on the way.
  std::vector<int> path = Path(next, 900);
  ASSERT_GT(path.size(), 3u);
  c.Take();
  c.Send("M");
  c.Send("900\r");
  ASSERT_TRUE(c.WaitFor("(Y/N/Single step/Express) [Y] ")) << c.text();
  c.Send("Y");
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    Arrive(c, "[N] ? ");
    EXPECT_NE(c.text().find("Sector  : " + std::to_string(path[i]) + " in "), std::string::npos);
    auto lines = c.Lines();
    EXPECT_EQ(lines.back().rfind("Stop in", 0), 0u) << lines.back();
    c.Take();
    c.Send("\r");
  }
  Arrive(c, MainPrompt(900));

  // An ether probe: a line beginning "Probe" two lines above each sector line.
  c.Take();
  c.Send("E");
  ASSERT_TRUE(c.WaitFor("probe :  "));
  c.Send("1\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(900)));
  auto lines = c.Lines();
  int shown = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("Sector  :", 0) != 0) continue;
    ++shown;
    ASSERT_GE(i, 2u);
    EXPECT_EQ(lines[i - 2].rfind("Probe", 0), 0u) << lines[i - 2];
  }
  EXPECT_EQ(shown, static_cast<int>(Path(900, 1).size()) - 1);
}

// Finds a trading port near sector 1 that sells a product (class letter S).
int SellingPortNear(const PracticeTruth& t, int& product) {
  for (int s = 2; s <= 1000; ++s) {
    auto it = t.portLine.find(s);
    if (it == t.portLine.end()) continue;
    for (int k = 0; k < 3; ++k)
      if (it->second[5 + 12 * k] == ' ' && std::atoi(Col(it->second, 7, 11).c_str()) > 0) {
        product = k;
        return s;
      }
  }
  return 0;
}

TEST_F(PracticeGame, PortTradingHagglesWithOffersInBrackets) {
  Client c(server_->port());
  Start(c);
  int product = 0;
  int port = SellingPortNear(*truth_, product);
  ASSERT_GT(port, 0);
  FlyTo(c, 1, port);
  c.Take();
  c.Send("P");
  ASSERT_TRUE(c.WaitFor("Enter your choice [T] ? "));
  c.Send("T");
  ASSERT_TRUE(c.WaitFor("]? ")) << c.text();
  EXPECT_NE(c.text().find("Commerce report for "), std::string::npos);
  EXPECT_NE(c.text().find(" Items     Status  Trading % of max OnBoard"), std::string::npos);
  auto lines = c.Lines();
  EXPECT_EQ(lines.back().rfind("How many holds of ", 0), 0u) << lines.back();
  EXPECT_NE(lines.back().find(" do you want to buy ["), std::string::npos) << lines.back();
  c.Take();
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor("] ? "));
  // "Your offer [2,765] ? ": the port's figure, thousands with a comma.
  std::string prompt = c.Lines().back();
  ASSERT_EQ(prompt.rfind("Your offer [", 0), 0u) << prompt;
  std::string figure = prompt.substr(12, prompt.find(']') - 12);
  std::string digits;
  for (char ch : figure)
    if (ch != ',') digits += ch;
  long price = std::atol(digits.c_str());
  ASSERT_GT(price, 0);
  if (price >= 1000) {
    EXPECT_NE(figure.find(','), std::string::npos);
  }
  // A low offer draws a counter-offer in the same form; a fair one is accepted.
  c.Take();
  c.Send(std::to_string(price * 80 / 100) + "\r");
  ASSERT_TRUE(c.WaitFor("] ? ")) << c.text();
  EXPECT_NE(c.text().find("We'll sell them for "), std::string::npos);
  c.Take();
  c.Send(std::to_string(price) + "\r");
  ASSERT_TRUE(c.WaitForAnywhere("SOLD!  Come back anytime!")) << c.text();
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(port)));
  // Each deal ends with one credits line; the port adds no second one when it is done.
  std::string previous;
  for (const auto& l : c.Lines()) {
    if (l.empty()) continue;
    EXPECT_FALSE(previous.rfind("You have ", 0) == 0 && l.rfind("You have ", 0) == 0) << c.text();
    previous = l;
  }
}

// The credits line of the ship information.
long Credits(Client& c, int sector) {
  c.Take();
  c.Send("I");
  if (!c.WaitFor(MainPrompt(sector))) return -1;
  for (const auto& l : c.Lines())
    if (l.rfind("Credits", 0) == 0) {
      std::string digits;
      for (char ch : l.substr(l.find(':')))
        if (isdigit(static_cast<unsigned char>(ch))) digits += ch;
      return std::atol(digits.c_str());
    }
  return -1;
}

// Docks and trades: every quantity and every offer as the port proposes it.
void TradeAtPort(Client& c, int sector) {
  c.Take();
  c.Send("P");
  ASSERT_TRUE(c.WaitFor("Enter your choice [T] ? "));
  c.Send("T");
  for (int step = 0; step < 20; ++step) {
    int got = c.WaitForOneOf({"]? ", "] ? ", MainPrompt(sector)});
    ASSERT_GE(got, 0) << c.text();
    if (got == 2) return;
    c.Take();
    c.Send("\r");
  }
  FAIL() << "the trade did not end";
}

// Two neighbouring ports that each buy what the other sells, both well stocked:
// trading between them makes money, pass after pass, as in the real game.
TEST_F(PracticeGame, APairTradeBetweenMatchedPortsGainsCreditsOverFivePasses) {
  auto percent = [](const std::string& line, int k) {
    return std::atoi(Col(line, 13 + 12 * k, 15 + 12 * k).c_str());
  };
  auto buys = [](const std::string& line, int k) { return line[5 + 12 * k] == '-'; };
  int a = 0, b = 0;
  for (auto& [s, line] : truth_->portLine) {
    if (a) break;
    for (int t : truth_->warps[s]) {
      auto other = truth_->portLine.find(t);
      const auto& back = truth_->warps[t];
      if (other == truth_->portLine.end() || std::find(back.begin(), back.end(), s) == back.end()) continue;
      bool there = false, home = false, full = true;
      for (int k = 0; k < 3; ++k) {
        bool out = !buys(line, k) && buys(other->second, k), in = buys(line, k) && !buys(other->second, k);
        if (out || in) full &= percent(line, k) >= 70 && percent(other->second, k) >= 70;
        there |= out;
        home |= in;
      }
      if (there && home && full) {
        a = s;
        b = t;
        break;
      }
    }
  }
  ASSERT_GT(a, 0) << "no matched pair of ports in this universe";
  Client c(server_->port());
  Start(c);
  FlyTo(c, 1, a);
  long start = Credits(c, a), last = start;
  ASSERT_GT(start, 0);
  for (int pass = 1; pass <= 5; ++pass) {
    TradeAtPort(c, a);
    c.Send(SectorKeys(b));
    Arrive(c, MainPrompt(b));
    TradeAtPort(c, b);
    c.Send(SectorKeys(a));
    Arrive(c, MainPrompt(a));
    long now = Credits(c, a);
    // From the second pass on, each pass ends with the same cargo as the last.
    if (pass > 1) {
      EXPECT_GT(now, last) << "pass " << pass;
    }
    last = now;
  }
  EXPECT_GT(last, start) << "five passes between " << a << " and " << b;
}

TEST_F(PracticeGame, RobbingShowsTheTradeJournalsAndABustIsAnnounced) {
  Client c(server_->port());
  Start(c);
  int product = 0;
  int port = SellingPortNear(*truth_, product);
  FlyTo(c, 1, port);
  // The routines' own waits: "T] ?", "use]", "lp)", "uit)".
  c.Send("P");
  ASSERT_TRUE(c.WaitFor("T] ? "));
  c.Send("r");
  ASSERT_TRUE(c.WaitFor("[Pause]"));
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor("(R)ob this port, (S)teal product (?=Help)? "));
  c.Take();
  c.Send("r");
  ASSERT_TRUE(c.WaitFor("(Q=Quit) "));
  std::string journal;
  for (const auto& l : c.Lines())
    if (l.find("Trade Journals") != std::string::npos) journal = l;
  ASSERT_FALSE(journal.empty()) << c.text();
  size_t creds = journal.find(" creds");
  ASSERT_NE(creds, std::string::npos);
  EXPECT_TRUE(isdigit(static_cast<unsigned char>(journal[55])))
      << "the figure starts in column 56: " << journal;
  EXPECT_EQ(journal[54], ' ');
  // Asking for far more than the port holds gets the player caught.
  c.Take();
  c.Send("99999999\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(port)));
  bool bust = false;
  for (const auto& l : c.Lines()) bust |= l == "Suddenly you're Busted!";
  EXPECT_TRUE(bust) << c.text();
  // A busted player is not let near the port again.
  c.Take();
  c.Send("Pr");
  ASSERT_TRUE(c.WaitFor(MainPrompt(port)));
  EXPECT_EQ(c.text().find("[Pause]"), std::string::npos);

  // Stealing, as the steal routines go: "uit) ?" for the product, "]" for the
  // number of holds; it ends in success or in a bust.
  Client thief(server_->port());
  Start(thief);
  FlyTo(thief, 1, port);
  Walk(thief, {{"P", "T] ? "},
               {"r", "[Pause]"},
               {"\r", "(?=Help)? "},
               {"s", "Which product? (1=Fuel Ore 2=Organics 3=Equipment Q=Quit) ? "},
               {"3", "]? "},
               {"1\r", MainPrompt(port)}});
  bool success = false, busted = false;
  for (const auto& l : thief.Lines()) {
    success |= l.rfind("Success!", 0) == 0;
    busted |= l == "Suddenly you're Busted!";
  }
  EXPECT_NE(success, busted) << thief.text();
}

TEST_F(PracticeGame, StatisticsAndScansStandInTheColumnsTheScannerReads) {
  Client c(server_->port());
  Start(c);
  c.Take();
  c.Send("V");
  ASSERT_TRUE(c.WaitFor(MainPrompt(1)));
  auto lines = c.Lines();
  size_t stats = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (Col(lines[i], 10, 22) == "Current Stats") stats = i;
  ASSERT_GT(stats, 0u) << c.text();
  EXPECT_EQ(lines[stats + 1], "");
  EXPECT_EQ(Col(lines[stats + 2], 16, 19), "open") << lines[stats + 2];
  EXPECT_NE(lines[stats + 2].find("worth of "), std::string::npos);
  EXPECT_NE(lines[stats + 3].find("planets exist"), std::string::npos);
  EXPECT_EQ(lines[stats + 3].substr(lines[stats + 3].size() - 9), "Citadels.");
  EXPECT_EQ(lines[stats + 5].substr(lines[stats + 5].size() - 9), "Universe.") << lines[stats + 5];

  // Fighters and mines left in sector 1, then the scans that list them.
  c.Take();
  // Personal defensive fighters in sector 1, corporate toll fighters in 2.
  Walk(c,
       {{"F100\r", "(P)ersonal fighters? "}, {"P", "(T)oll ? "}, {"D", MainPrompt(1)}, {"D", MainPrompt(1)}});
  EXPECT_NE(c.text().find("Fighters: 100 (yours) [Defensive]"), std::string::npos) << c.text();
  Walk(c, {{"2\r", MainPrompt(2)}, {"F40\rCT", MainPrompt(2)}, {"D", MainPrompt(2)}});
  EXPECT_NE(c.text().find("Fighters: 40 (belong to your Corp) [Toll]"), std::string::npos) << c.text();
  Walk(c, {{"1\r", MainPrompt(1)}});
  c.Send("H1");
  ASSERT_TRUE(c.WaitFor("deploy? "));
  c.Send("3\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(1)));
  c.Take();
  c.Send("G");
  ASSERT_TRUE(c.WaitFor(MainPrompt(1)));
  lines = c.Lines();
  // The scan: "Personal" or "Corp" where the scanner looks (columns 28-31),
  // the mode, then the Tolls column; the totals of both.
  bool heading = false, tolls = false, personal = false, corporate = false, total = false;
  for (const auto& l : lines) {
    heading |= Col(l, 10, 21) == "  Fighters  ";
    tolls |= l.ends_with("Mode      Tolls");
    personal |= Col(l, 28, 31) == "rson" && std::atoi(Col(l, 1, 6).c_str()) == 1 &&
                Col(l, 36, 45) == "Defensive " && RTrim(Col(l, 46, 55)) == "       N/A";
    corporate |= Col(l, 28, 31) == "Corp" && std::atoi(Col(l, 1, 6).c_str()) == 2 &&
                 Col(l, 36, 45) == "Toll      " && Col(l, 46, 55) == "         0";
    total |= Col(l, 20, 24) == "Total" && std::atoi(Col(l, 1, 18).c_str()) == 140 && l.ends_with("0 Total");
  }
  EXPECT_TRUE(heading && tolls && personal && corporate && total) << c.text();
  c.Take();
  c.Send("K");
  ASSERT_TRUE(c.WaitFor(MainPrompt(1)));
  bool armid = false, limpet = false, mine = false, none = false;
  for (const auto& l : c.Lines()) {
    armid |= Col(l, 18, 27) == "Mine  Scan";
    limpet |= Col(l, 17, 28) == "Limpet  Scan";
    mine |= Col(l, 28, 31) == "rson";
    none |= l.rfind("No m", 0) == 0;
  }
  EXPECT_TRUE(armid && limpet && mine && none) << c.text();

  // Ship information, the personal planet scan and the active ship scan.
  c.Take();
  c.Send("I");
  ASSERT_TRUE(c.WaitFor(MainPrompt(1)));
  lines = c.Lines();
  auto info = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("<Info>", 0) == 0; });
  ASSERT_NE(info, lines.end());
  EXPECT_EQ(*(info + 1), "");
  EXPECT_EQ((info + 2)->rfind("Trader Name    : ", 0), 0u);
  c.Take();
  // One key at a time: a message may come over the computer prompt between them.
  Walk(c, {{"C", ComputerPrompt(1)}, {"Y", ComputerPrompt(1)}});
  bool planetScan = false, planetTotal = false;
  for (const auto& l : c.Lines()) {
    planetScan |= Col(l, 37, 47) == "Planet Scan";
    planetTotal |= Col(l, 52, 56) == "Total";
  }
  EXPECT_TRUE(planetScan && planetTotal) << c.text();
  c.Take();
  c.Send("Z");
  ASSERT_TRUE(c.WaitFor(ComputerPrompt(1)));
  lines = c.Lines();
  auto scan = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("<Active Ship Scan>", 0) == 0; });
  ASSERT_NE(scan, lines.end());
  auto dashes = std::find_if(scan, lines.end(), [](const std::string& l) { return l.rfind("----", 0) == 0; });
  ASSERT_NE(dashes, lines.end());
  EXPECT_NE((dashes + 1)->find("Merchant Cruiser"), std::string::npos);
  c.Take();
  c.Send("QT");
  ASSERT_TRUE(c.WaitFor("] (?=Help)? "));
  EXPECT_EQ(c.Lines().back().rfind("Corporate command", 0), 0u);
  c.Take();
  c.Send("L");
  ASSERT_TRUE(c.WaitFor("] (?=Help)? "));
  bool corp = false, noPlanets = false;
  for (const auto& l : c.Lines()) {
    corp |= Col(l, 38, 48) == "Planet Scan";
    noPlanets |= l.rfind("No P", 0) == 0;
  }
  EXPECT_TRUE(corp && noPlanets) << c.text();
}

TEST_F(PracticeGame, OtherShipsAreSeenAndDeployedFightersReport) {
  Client owner(server_->port()), visitor(server_->port());
  Start(owner);
  int target = truth_->warps[1][1];
  owner.Send(std::to_string(target) + "\r");
  ASSERT_TRUE(owner.WaitFor(MainPrompt(target)));
  owner.Send("F50\rPD");
  ASSERT_TRUE(owner.WaitFor(MainPrompt(target)));
  owner.Take();
  Start(visitor);
  visitor.Take();
  visitor.Send(std::to_string(target) + "\r");
  ASSERT_TRUE(visitor.WaitFor(MainPrompt(target)));
  bool traders = false;
  for (const auto& l : visitor.Lines()) traders |= l.rfind("Traders : ", 0) == 0;
  EXPECT_TRUE(traders) << visitor.text();
  // The report is written over the owner's prompt, which is shown again after it.
  std::string report = owner.WaitForInterrupt(" entered the sector.");
  ASSERT_NE(report, "") << owner.text();
  EXPECT_TRUE(report.ends_with("\r\n\r\n" + MainPrompt(target))) << report;
  auto lines = Client::Screen(report);
  // The arrival itself is told first.
  EXPECT_NE(lines.front().find(" warps into the sector."), std::string::npos) << report;
  auto head = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("Received from Deployed", 0) == 0; });
  ASSERT_NE(head, lines.end()) << owner.text();
  // Time in columns 36-46, the stardate in 52-59; the sector and the
  // trader's name on the next line, around its first ":".
  EXPECT_EQ(Col(*head, 38, 38), ":");
  EXPECT_TRUE(Col(*head, 45, 46) == "AM" || Col(*head, 45, 46) == "PM") << *head;
  EXPECT_EQ(Col(*head, 54, 54), "/");
  const std::string& body = *(head + 1);
  size_t colon = body.find(':');
  ASSERT_NE(colon, std::string::npos);
  EXPECT_EQ(std::atoi(body.substr(16, colon - 16).c_str()), target) << body;
  EXPECT_NE(body.find("'s "), std::string::npos);
}

TEST_F(PracticeGame, PlanetCitadelAndStarDockPromptsBeginAsPromptRecognitionExpects) {
  Client c(server_->port());
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(1)));
  std::string welcome = c.text();
  size_t at = welcome.find("The StarDock is in sector ");
  ASSERT_NE(at, std::string::npos);
  int dock = std::atoi(welcome.c_str() + at + 26);
  // Homestead in sector 2 has a citadel.
  c.Send("2\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(2)));
  c.Take();
  c.Send("L");
  ASSERT_TRUE(c.WaitFor("[D] ? "));
  // Today's planet display: who made and who holds the planet, then a table
  // of seven columns with thousands separators, then the citadel and its
  // treasury.
  auto lines = c.Lines();
  auto head = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("Planet #", 0) == 0; });
  ASSERT_NE(head, lines.end()) << c.text();
  EXPECT_TRUE(head->ends_with(" in sector 2: Homestead")) << *head;
  EXPECT_EQ(*(head + 1), "Class M, Earth Type");
  EXPECT_EQ((head + 2)->rfind("Created by: ", 0), 0u) << *(head + 2);
  EXPECT_EQ(*(head + 3),
            "Claimed by: Trader " + std::to_string(std::atoi(welcome.c_str() + welcome.find("Trader ") + 7)));
  std::map<std::string, std::vector<std::string>> rows;
  for (auto l = head; l != lines.end(); ++l) {
    std::stringstream words(*l);
    std::vector<std::string> cells;
    for (std::string w; words >> w;) cells.push_back(w);
    if (cells.empty()) continue;
    if (cells[0] == "Fuel" || cells[0] == "Equipment" || cells[0] == "Organics" || cells[0] == "Fighters")
      rows[cells[0]] = cells;
  }
  ASSERT_EQ(rows.size(), 4u) << c.text();
  EXPECT_EQ(rows["Fuel"].size(), 8u) << "Fuel Ore and six figures";
  EXPECT_EQ(rows["Organics"].size(), 7u);
  EXPECT_EQ(rows["Fighters"][1], "N/A");
  EXPECT_EQ(rows["Fighters"][5], "2,500") << "the ship's fighters, with a separator";
  EXPECT_EQ(rows["Fuel"].back(), "200,000");
  auto citadel = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.rfind("Planet has a level ", 0) == 0; });
  ASSERT_NE(citadel, lines.end());
  EXPECT_EQ(Col(*citadel, 14, 20), "level 1");
  EXPECT_NE(citadel->find(" Citadel, treasury contains "), std::string::npos) << *citadel;
  EXPECT_EQ(lines.back(), "Planet command (?=help) [D] ? ");
  // Take a product: the prompt tails the planet routines wait for.
  c.Send("t");
  ASSERT_TRUE(c.WaitFor("planet? "));
  c.Send("n");
  ASSERT_TRUE(c.WaitFor("[T] "));
  c.Send("t");
  ASSERT_TRUE(c.WaitFor("nt ? "));
  c.Send("1");
  ASSERT_TRUE(c.WaitFor("ds) ? "));
  EXPECT_NE(c.Lines().back().find("(["), std::string::npos);
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor("[D] ? "));
  c.Take();
  c.Send("C");
  ASSERT_TRUE(c.WaitFor("(?=help) "));
  lines = c.Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("<Enter C", 0) == 0; }));
  EXPECT_EQ(lines.back().rfind("Citadel ", 0), 0u);
  c.Send("Q");
  ASSERT_TRUE(c.WaitFor("[D] ? "));
  c.Take();
  c.Send("Q");
  ASSERT_TRUE(c.WaitFor(MainPrompt(2)));
  bool blastOff = false;
  for (const auto& l : c.Lines()) blastOff |= l.rfind("Blasting off", 0) == 0;
  EXPECT_TRUE(blastOff) << c.text();
  // Landing claimed Homestead: the personal planet scan lists it with its sector
  // where the log scanner looks, columns 2-5 once the line's leading blank is gone.
  c.Take();
  Walk(c, {{"C", ComputerPrompt(2)}, {"Y", ComputerPrompt(2)}});
  bool listed = false;
  for (const auto& l : c.Lines())
    if (l.find("Homestead") != std::string::npos) listed = Col(l, 3, 6) == "   2";
  EXPECT_TRUE(listed) << c.text();
  c.Send("Q");
  ASSERT_TRUE(c.WaitFor(MainPrompt(2)));

  FlyTo(c, 2, dock);
  EXPECT_NE(c.text().find("(StarDock)"), std::string::npos);
  c.Take();
  c.Send("P");
  ASSERT_TRUE(c.WaitFor("(?=Help)? "));
  EXPECT_EQ(c.Lines().back().rfind("<StarDock>", 0), 0u);
  c.Take();
  c.Send("H");
  ASSERT_TRUE(c.WaitFor("(?) ? "));
  EXPECT_EQ(c.Lines().back().rfind("<Hardware", 0), 0u);
  c.Take();
  c.Send("E2\r");
  ASSERT_TRUE(c.WaitFor("(?) ? "));
  EXPECT_NE(c.text().find("You now have 12 Ether Probes"), std::string::npos) << c.text();
  c.Send("Q");
  ASSERT_TRUE(c.WaitFor("(?=Help)? "));
  c.Take();
  c.Send("T");
  ASSERT_TRUE(c.WaitFor("(?) ? "));
  EXPECT_EQ(c.Lines().back().rfind("<Tavern>", 0), 0u);
  c.Send("t");
  ASSERT_TRUE(c.WaitFor("> "));
  c.Send("hello\r");
  ASSERT_TRUE(c.WaitFor("> "));
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor(") ? "));
  // Kal Durak's Underground, the way the unlocking routine goes there.
  Walk(c, {{"t", "> "}, {"Underground\r", "it?\" "}, {"Y", "in?\" "}, {"Y", "ay? "}, {"Y", "> "}});
  bool password = false;
  for (const auto& l : c.Lines()) password |= l.find("today is: ") != std::string::npos;
  EXPECT_TRUE(password) << c.text();
  Walk(c, {{"\r", "(?) ? "},
           {"q", "lp)? "},
           {"u", "eply : "},
           {std::to_string(dock) + "\r", "ord? "},
           {"y", "?\" > "},
           {"ABC\r", "(?) "},
           {"?", "(?) "},
           {"Q", "(?=Help)? "},
           {"Q", MainPrompt(dock)}});
}

// The dialogues of the planet, combat and StarDock routines, step by step.
TEST_F(PracticeGame, RoutineDialoguesEndWithTheTailsTheRoutinesWaitFor) {
  Client c(server_->port());
  Start(c);
  int adjacent = truth_->warps[1][0];
  std::string home = MainPrompt(1), computer = ComputerPrompt(1);
  Walk(c, {
              // Colonists from Terra.
              {"l", "rt> ? "},
              {"1\r", "ave) "},
              {"t", "ds) ? "},
              {"\r", home},
              // Photon missile and mine disruptor from the computer.
              {"c", computer},
              {"p", "one ? "},
              {"y", "t) "},
              {std::to_string(adjacent) + "\r", computer},
              {"w", "one ? "},
              {"Y", "uit) "},
              {std::to_string(adjacent) + "\r", computer},
          });
  auto launched = c.Lines();
  EXPECT_TRUE(std::any_of(launched.begin(), launched.end(), [](const std::string& l) {
    return l.rfind("Disruptor launched", 0) == 0;
  })) << c.text();
  Walk(c, {
              {"q", home},
              // Homestead: leave colonists in a production, set the military.
              {"2\r", MainPrompt(2)},
              {"l", "[D] ? "},
              {"s", "net? "},
              {"n", "[L] "},
              {"l", "tion? "},
              {"2\r", "rd) ? "},
              {"\r", "D] ? "},
              {"t", "net? "},
              {"n", "[T] "},
              {"l", "nt ? "},
              {" 1", "d) ? "},
              {"\r", "[D] ? "},
              {"m", "net? "},
              {"n", "Exit) "},
              {"t\r", "[D] ? "},
              {"q", MainPrompt(2)},
          });

  // Someone else's mines make the game ask before the ship goes on.
  int mined = 0;
  for (int w : truth_->warps[2])
    if (w != 1 && mined == 0) mined = w;
  ASSERT_GT(mined, 0);
  Client layer(server_->port());
  Start(layer);
  Walk(layer, {{"2\r", MainPrompt(2)},
               {SectorKeys(mined), MainPrompt(mined)},
               {"H1", "deploy? "},
               {"2\r", MainPrompt(mined)}});
  c.Take();
  c.Send(SectorKeys(mined));
  ASSERT_TRUE(c.WaitFor("(Y/N) ")) << c.text();
  EXPECT_EQ(c.Lines().back().rfind("Mined S", 0), 0u) << c.Lines().back();
  // The mines that go off are reported on a line of its own beginning "You lost".
  bool lost = false;
  for (const auto& l : c.Lines()) lost |= l.rfind("You lost ", 0) == 0;
  EXPECT_TRUE(lost) << c.text();
  Walk(c, {{"N", MainPrompt(mined)}});
}

TEST_F(PracticeGame, GarbageFloodsAndDroppedLinesNeverStopTheServer) {
  std::mt19937 rng(42);
  for (int round = 0; round < 100; ++round) {
    Client bad(server_->port());
    ASSERT_TRUE(bad.connected()) << "round " << round;
    std::string junk;
    int length = static_cast<int>(rng() % 2000);
    for (int i = 0; i < length; ++i) junk += static_cast<char>(rng() % 256);
    if (round % 3 == 0) junk = "\r" + junk;                             // in the game, then junk
    if (round % 5 == 0) junk += "\xFF\xFA\x18";                         // a subnegotiation never ended
    if (round % 7 == 0) junk = "\rP" + std::string("T") + "\r" + junk;  // closed in mid-trade
    bad.Send(junk);
    bad.Close();
  }
  // One client floods without reading while another plays normally.
  Client flood(server_->port());
  flood.Send("\r" + std::string(2'000'000, 'D'));
  Client good(server_->port());
  Start(good);
  good.Send("C");
  EXPECT_TRUE(good.WaitFor(ComputerPrompt(1), 3000)) << good.text();
  flood.Close();
  good.Send("Q");
  EXPECT_TRUE(good.WaitFor(MainPrompt(1)));
  EXPECT_TRUE(server_->Alive());
  Client next(server_->port());
  Start(next);
}

// Each "I" asks for the whole report of a large universe; a client that sends
// thousands of them and reads nothing must neither hold up the others nor make
// the server queue the reports it does not read.
TEST(PracticeFlood, ReportRequestsFromAClientThatDoesNotReadWaitTheirTurn) {
  PracticeServer big({"--sectors", "5000", "--seed", "3", "--known", "100"});
  ASSERT_GT(big.port(), 0) << big.firstLine();
  Client flood(big.port());
  flood.Send("\rC" + kAccess);
  ASSERT_TRUE(flood.WaitFor(": "));
  flood.Send(std::string(4000, 'I'));
  Client good(big.port());
  good.Send("\r");
  EXPECT_TRUE(good.WaitFor(MainPrompt(1), 2000)) << good.text();
  good.Send("C");
  EXPECT_TRUE(good.WaitFor(ComputerPrompt(1), 2000)) << good.text();
  std::ifstream status("/proc/" + std::to_string(big.pid()) + "/status");
  std::string line;
  long peakKb = 0;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) peakKb = std::atol(line.c_str() + 6);
  EXPECT_LT(peakKb, 64 * 1024) << "peak memory in kB";
  // The reports still come, in full, once the client reads them.
  flood.Take();
  ASSERT_TRUE(flood.WaitForAnywhere("\r\n5000 ", 5000));
}

// Universes from 10 to 20,000 sectors. Above 9,999 the reports print every
// sector five characters wide, as the real game's: the sector report of a
// 20,000-sector game begins byte for byte as a real server's does.
TEST(PracticeSizes, TheSmallestAndTheLargestUniverse) {
  ScratchFolder dir("qv-practice-size");
  PracticeServer small({"--sectors", "10", "--seed", "1", "--truth", (dir.path() / "SMALL").string()});
  ASSERT_GT(small.port(), 0) << small.firstLine();
  PracticeTruth truth;
  ASSERT_TRUE(truth.Load(dir.path() / "SMALL"));
  EXPECT_EQ(truth.sct.size(), 10u);

  PracticeServer big(
      {"--sectors", "20000", "--seed", "1", "--known", "100", "--truth", (dir.path() / "BIG").string()});
  ASSERT_GT(big.port(), 0) << big.firstLine();
  ASSERT_TRUE(truth.Load(dir.path() / "BIG"));
  ASSERT_EQ(truth.sct.size(), 20000u);
  for (size_t i = 0; i < truth.sct.size(); i += 97) {
    const std::string& line = truth.sct[i];
    EXPECT_EQ(Col(line, 1, 5), Pad(static_cast<int64_t>(i + 1), 5)) << line;
    EXPECT_EQ(line[5], ' ') << line;
    ASSERT_FALSE(truth.warps[static_cast<int>(i + 1)].empty()) << line;
  }
  for (const std::string& line : truth.prt) {
    EXPECT_EQ(line.size(), 42u) << line;
    EXPECT_NE(line[5 - 1], ' ') << line;
    EXPECT_TRUE(line[6] == '-' || line[6] == ' ') << line;
  }

  Client c(big.port());
  c.Send("\r");
  ASSERT_TRUE(c.WaitFor(MainPrompt(1)));
  c.Send("C");
  ASSERT_TRUE(c.WaitFor(ComputerPrompt(1)));
  c.Send(kAccess);
  ASSERT_TRUE(c.WaitFor("\r\n: "));
  c.Take();
  c.Send("I");
  ASSERT_TRUE(c.WaitForAnywhere("\r\n20000 ", 20000)) << c.text().substr(0, 200);
  const std::vector<std::string> real =
      gametext::Chunks("mrdon-twist_integration-parsing_sector_report_data@cb38ebc.txt");
  if (real.size() < 2) GTEST_SKIP() << "no real game text here";
  // The report's first read: its line end, then sectors 1 and 2 (FedSpace,
  // the same in every game); the real sector 3 already leads out of it.
  size_t end = 0;
  for (int i = 0; i < 3; ++i) end = real[1].find("\r\n", end) + 2;
  const std::string expected = real[1].substr(0, end);
  ASSERT_EQ(expected.substr(0, 8), "\r\n    1 ");
  const size_t report = c.raw().find("\r\n    1 ");
  ASSERT_NE(report, std::string::npos);
  EXPECT_EQ(c.raw().substr(report, expected.size()), expected);
}

// Above 9,999 sectors the game prints the sector of a visit to the player's
// fighters five wide, as it widens every sector field; the trader scan
// reads it from column 17 to the ":".
TEST(PracticeSizes, AVisitToDeployedFightersNamesTheSectorInTheUniversesWidth) {
  ScratchFolder dir("qv-practice-visit");
  PracticeServer big({"--sectors", "20000", "--seed", "1", "--truth", (dir.path() / "BIG").string()});
  ASSERT_GT(big.port(), 0) << big.firstLine();
  PracticeTruth truth;
  ASSERT_TRUE(truth.Load(dir.path() / "BIG"));
  const int target = truth.warps[1][1];
  Client owner(big.port()), visitor(big.port());
  owner.Send("\r");
  ASSERT_TRUE(owner.WaitFor(MainPrompt(1)));
  owner.Send(std::to_string(target) + "\r");
  ASSERT_TRUE(owner.WaitFor(MainPrompt(target)));
  owner.Send("F50\rPD");
  ASSERT_TRUE(owner.WaitFor(MainPrompt(target)));
  owner.Take();
  visitor.Send("\r");
  ASSERT_TRUE(visitor.WaitFor(MainPrompt(1)));
  visitor.Send(std::to_string(target) + "\r");
  ASSERT_TRUE(visitor.WaitFor(MainPrompt(target)));
  const std::string report = owner.WaitForInterrupt(" entered the sector.");
  EXPECT_NE(report.find("Your fighters in" + Pad(target, 5) + ": "), std::string::npos) << report;
}

TEST_F(PracticeGame, AStormOfConnectionsIsTurnedAwayWithoutHarm) {
  std::vector<std::unique_ptr<Client>> crowd;
  for (int i = 0; i < 220; ++i) crowd.push_back(std::make_unique<Client>(server_->port()));
  int turnedAway = 0;
  ASSERT_TRUE(crowd.back()->WaitForAnywhere("The game is full", 3000))
      << crowd.back()->connected() << " [" << crowd.back()->raw() << "]";
  for (auto& c : crowd) {
    c->ReadAvailable();
    turnedAway += c->text().find("The game is full") != std::string::npos;
  }
  EXPECT_GE(turnedAway, 15);
  crowd.clear();
  EXPECT_TRUE(server_->Alive());
  // The places come free again once the crowd hangs up.
  for (int attempt = 0; attempt < 50; ++attempt) {
    Client c(server_->port());
    c.Send("\r");
    if (c.WaitFor(MainPrompt(1), 200)) return;
  }
  ADD_FAILURE() << "no place after the crowd left";
}

}  // namespace

// How a typed sector number ends, in each of the three ways game servers
// have: "?" typed after the digits is help at the main prompt when the game
// ended the number by itself, and is passed over while the game still waits
// for Enter. A re-display after them shows where the game stands.
TEST_F(PracticeGame, SectorNumbersEndAsTheNumbersOptionSays) {
  // A sector next to sector 1's neighbourhood with a three-digit neighbour
  // above 100, so that one warp takes the ship there.
  int from = 0, to = 0;
  for (int s = 2; s < 1000 && to == 0; ++s)
    for (int w : truth_->warps[s])
      if (w > 100 && w < 1000 && !Path(1, s).empty()) {
        from = s, to = w;
        break;
      }
  ASSERT_GT(to, 0);
  struct Case {
    const char* numbers;
    std::string digits;
    bool endedByItself;
  } cases[] = {
      {"enter", std::to_string(to), false},  {"enter", "9999", false}, {"auto", std::to_string(to), true},
      {"digits", std::to_string(to), false}, {"digits", "9999", true},
  };
  for (const auto& c : cases) {
    PracticeServer game({"--sectors", "1000", "--seed", "7", "--numbers", c.numbers});
    ASSERT_GT(game.port(), 0) << game.firstLine();
    Client client(game.port());
    Start(client);
    if (from != 1) {
      client.Send("M");
      ASSERT_TRUE(client.WaitFor("To which sector? "));
      FlyTo(client, 1, from);
    }
    client.Take();
    client.Send("M");
    ASSERT_TRUE(client.WaitFor("To which sector? "));
    client.Send(c.digits + "?\r");
    Arrive(client, kMainTail);
    client.Send("D");
    ASSERT_TRUE(client.WaitForAnywhere("<Re-Display>"));
    Arrive(client, kMainTail);
    const std::string text = client.Take();
    EXPECT_EQ(text.find("<D> Re-Display Sector") != std::string::npos, c.endedByItself)
        << c.numbers << " " << c.digits << ":\n"
        << text;
  }
  PracticeServer refused({"--numbers", "sometimes"});
  EXPECT_EQ(refused.port(), 0);
}

// The day's turns pay for warps (3 each, as the ship screen says) and port
// trades (1 each); without enough left the game refuses in its own words.
TEST_F(PracticeGame, TurnsPayForWarpsAndTradesAndRunOut) {
  int port = 0;
  for (int w : truth_->warps[1])
    if (truth_->portClass.count(w) && truth_->portClass[w] >= 1 && truth_->portClass[w] <= 8) port = w;
  ASSERT_GT(port, 0) << "no trading port next to sector 1";
  const int other = truth_->warps[port].front();
  struct Case {
    const char* turns;
    bool docks;
  } cases[] = {{"4", true}, {"3", false}};
  for (const auto& c : cases) {
    PracticeServer game({"--sectors", "1000", "--seed", "7", "--turns", c.turns});
    ASSERT_GT(game.port(), 0);
    Client client(game.port());
    Start(client);
    Walk(client, {{"m", "To which sector? "}, {std::to_string(port) + "\r", kMainTail}, {"p", "[T] ? "}});
    client.Take();
    client.Send("t");
    // Nothing bought or sold: every question is declined.
    std::string trade;
    for (int asked = 0; asked < 5; ++asked) {
      const int got = client.WaitForOneOf({kMainTail, "]? "});
      ASSERT_GE(got, 0) << client.text();
      trade += client.Take();
      if (got == 0) break;
      client.Send("0\r");
    }
    EXPECT_EQ(trade.find("One turn deducted, 0 turns left.") != std::string::npos, c.docks) << trade;
    EXPECT_EQ(trade.find("You don't have enough turns left.") != std::string::npos, !c.docks) << trade;
    // No turns left for a warp either way.
    Walk(client, {{"m", "To which sector? "}, {std::to_string(other) + "\r", kMainTail}});
    EXPECT_NE(client.text().find("You don't have enough turns left."), std::string::npos) << client.text();
    EXPECT_EQ(client.text().find("Warping"), std::string::npos);
  }
}
