// Whole runs of build/qelvar --headless against the practice game: Alt-key
// macros that fly, dock and trade with haggling; ESC at any wait; the game
// dropping the line while a macro waits.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "practice/practice_client.h"
#include "support/practice_truth.h"
#include "support/whole_run.h"

namespace fs = std::filesystem;

namespace {

// Class letters of the trading ports, Fuel Ore, Organics, Equipment: B buys, S sells.
const char* ClassLetters(int cls) {
  static const char* const kLetters[] = {"", "BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};
  return cls >= 1 && cls <= 8 ? kLetters[cls] : "";
}

// A trade the ship can fly without leaving FedSpace (sectors 1 to 10, where
// no mines or fighters wait): from sector 1 to a port that sells what the
// port next door buys.
struct TradeRoute {
  std::vector<int> path;  // sector 1 .. the selling port's sector
  int buyer = 0;
};

bool FindTradeRoute(const PracticeTruth& truth, TradeRoute* route) {
  auto fed = [](int s) { return s >= 1 && s <= 10; };
  if (truth.warps.size() <= 10) return false;
  // The warps between FedSpace sectors alone: the way to the seller keeps to them.
  std::vector<std::vector<int>> fedWarps(11);
  for (int s = 1; s <= 10; ++s)
    for (int w : truth.warps[s])
      if (fed(w)) fedWarps[s].push_back(w);
  for (int seller = 2; seller <= 10; ++seller) {
    auto sc = truth.portClass.find(seller);
    if (sc == truth.portClass.end()) continue;
    const std::string letters = ClassLetters(sc->second);
    size_t product = letters.find('S');
    if (product == std::string::npos) continue;
    for (int buyer : truth.warps[seller]) {
      auto bc = truth.portClass.find(buyer);
      if (!fed(buyer) || bc == truth.portClass.end() || ClassLetters(bc->second)[product] != 'B') continue;
      std::vector<int> path = ShortestRoute(fedWarps, 1, seller);
      if (path.empty()) continue;
      route->path = path;
      route->buyer = buyer;
      return true;
    }
  }
  return false;
}

class MacroProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv-macro-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::path sheet = fs::path(QV_BINARY_DIR) / "data" / "qelvar.gfx";
    if (!fs::exists(sheet)) WriteFile(dir_ / "qelvar.gfx", "");
    WriteFile(dir_ / "GAME.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Runs qelvar against the game; its exit status, and how long it took.
  int Run(int port, const std::string& keys, double* seconds = nullptr) {
    auto start = std::chrono::steady_clock::now();
    int status = RunQelvar(
        dir_,
        "GAME --connect 127.0.0.1:" + std::to_string(port) + " --text-log text.log --screenshot shot.png",
        keys);
    if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status;
  }
  // What the terminal drew, character after character, as one text.
  std::string TerminalText() {
    std::istringstream in(Slurp(dir_ / "text.log"));
    std::string line, text;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();  // the log's lines end in CR LF
      std::istringstream fields(line);
      int x, y, fg, bg;
      if (!(fields >> x >> y >> fg >> bg)) continue;
      size_t at = static_cast<size_t>(fields.tellg()) + 1;
      if (y < 200 && at + 1 == line.size()) text += line[at];
    }
    return text;
  }
  fs::path dir_;
};

constexpr const char* kPrompt = "(?=Help)? :";

TEST_F(MacroProgram, AnAltKeyMacroFliesDocksBuysAndSellsWithHaggling) {
  // A universe with a trade inside FedSpace.
  TradeRoute route;
  std::unique_ptr<practice_test::PracticeServer> game;
  for (int seed = 1; seed <= 40 && route.path.empty(); ++seed) {
    game = std::make_unique<practice_test::PracticeServer>(
        std::vector<std::string>{"--seed", std::to_string(seed), "--truth", (dir_ / "U").string()});
    ASSERT_GT(game->port(), 0) << game->firstLine();
    PracticeTruth truth;
    if (!truth.Load(dir_ / "U") || !FindTradeRoute(truth, &route)) route.path.clear();
  }
  ASSERT_FALSE(route.path.empty()) << "no seed gives a trade inside FedSpace";
  // The macro file: a line per move, one to buy, one to sell.
  std::string mac;
  for (size_t i = 1; i < route.path.size(); ++i)
    mac += "{send m}{sector? }{send " + std::to_string(route.path[i]) + ";}{%0}\r\n";
  mac += "{send p}{T] ?}{send t}{]? }{send ;}{] ?}{haggle -}{%0}\r\n";
  mac += "{send m}{sector? }{send " + std::to_string(route.buyer) + ";}{%0}\r\n";
  mac += "{send p}{T] ?}{send t}{]? }{send ;}{] ?}{haggle +}{purchase them!}\r\n";
  ASSERT_LE(route.path.size() + 2, 10u);
  WriteFile(dir_ / "trade.mac", mac);
  std::string keys = std::string("<until ") + kPrompt + "><Alt-1><until purchase them!><Ctrl-X>y";
  ASSERT_EQ(Run(game->port(), keys), 0) << Slurp(dir_ / "err.txt");
  std::string text = TerminalText();
  // Every question of the ports got its answer, the last one by the buyer.
  EXPECT_NE(text.find("do you want to buy ["), std::string::npos) << text;
  EXPECT_NE(text.find("do you want to sell ["), std::string::npos) << text;
  EXPECT_EQ(Count(text, "Agreed! We'll purchase them!"), 1) << text;
  EXPECT_EQ(Count(text, "We're not interested."), 0) << text;
  EXPECT_NE(text.find("Sector  : " + std::to_string(route.buyer) + " "), std::string::npos) << text;
  // Each offer prompt was answered with a figure: the game echoed digits after it.
  for (size_t at = text.find("Your offer ["); at != std::string::npos;
       at = text.find("Your offer [", at + 1)) {
    size_t answer = text.find("] ? ", at);
    ASSERT_NE(answer, std::string::npos);
    size_t figure = text.find_first_not_of(' ', answer + 4);
    ASSERT_NE(figure, std::string::npos);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[figure]))) << text.substr(at, 60);
  }
}

TEST_F(MacroProgram, EscEndsTheRunAtEveryKindOfWait) {
  practice_test::PracticeServer game({"--seed", "3"});
  ASSERT_GT(game.port(), 0);
  // Alt-B waits for a text that never comes; Alt-H asks the player for %7.
  WriteFile(dir_ / "qvmacros.fil", "{send ;}{this never comes}\r\n{send %7}{x}\r\n");
  // After each ESC the main loop has the keys again: "d" reaches the game and
  // it shows the sector (a key swallowed by a macro still running would not).
  // Alt-B's ESC comes once the game has answered its Enter, so the macro is
  // waiting; Alt-H's "x" is the key typed ahead that the step's start drops,
  // so its ESC meets the question.
  std::string keys = std::string("<until ") + kPrompt + "><Alt-B><until " + kPrompt +
                     "><Esc>d<until Re-Display>" + "<until " + kPrompt + "><Alt-H>x<Esc>d<until Re-Display>" +
                     "<Ctrl-X>y";
  double seconds = 0;
  ASSERT_EQ(Run(game.port(), keys, &seconds), 0) << Slurp(dir_ / "err.txt");
  EXPECT_LT(seconds, 20);
}

TEST_F(MacroProgram, TheGameDroppingTheLineMidMacroLeavesQelvarResponsive) {
  practice_test::PracticeServer game({"--seed", "3"});
  ASSERT_GT(game.port(), 0);
  // Ctrl-D makes the practice game drop the line at once; the macro then
  // waits for ESC with NO CARRIER on the screen.
  WriteFile(dir_ / "drop.mac", "{send \x04}{never}{send d}{x}");
  // The first Ctrl-X comes while the macro still waits (NO CARRIER shown) and
  // is swallowed by it; after ESC, once the main loop has told of the drop,
  // the second one asks the exit question.
  std::string keys = std::string("<until ") + kPrompt +
                     "><Alt-1><shown NO CARRIER><Ctrl-X><Esc><shown Ctrl-R reconnects>" +
                     "<shot dropped.png><Ctrl-X>y";
  double seconds = 0;
  ASSERT_EQ(Run(game.port(), keys, &seconds), 0) << Slurp(dir_ / "err.txt");
  EXPECT_LT(seconds, 20);
  std::string log = Slurp(dir_ / "text.log");
  EXPECT_EQ(Count(log, "NO CARRIER"), 1);
  EXPECT_EQ(Count(log, "Do you really want to exit QELVAR?  Y/N"), 1);
  EXPECT_TRUE(game.Alive()) << "the game keeps running";
}

}  // namespace
