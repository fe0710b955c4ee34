// The built-in routines in whole runs of build/qelvar --headless against the
// practice game, which writes the universe it built (--truth) so that each
// test can find the ports, the planet and the StarDock it needs and fly
// there first. The capture log (F3) is what the test reads afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "practice/practice_client.h"
#include "support/practice_truth.h"
#include "support/whole_run.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A number with thousands separators, as the game writes credits.
long Number(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits.empty() ? -1 : std::stol(digits);
}

class RoutineRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv-routine-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::path sheet = fs::path(QV_BINARY_DIR) / "data" / "qelvar.gfx";
    if (!fs::exists(sheet)) std::ofstream(dir_ / "qelvar.gfx");
    // A game seen before, so that start-up goes straight to the terminal.
    std::ofstream(dir_ / "TRIP.cfg", std::ios::binary)
        << " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
  }
  void TearDown() override {
    game_.reset();
    std::error_code ignored;
    if (!std::getenv("QV_KEEP")) fs::remove_all(dir_, ignored);
  }
  // Starts the practice game and reads the universe it wrote.
  void StartGame(int seed, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--seed", std::to_string(seed), "--truth", (dir_ / "TRUTH").string()};
    args.insert(args.end(), more.begin(), more.end());
    game_.reset();
    game_ = std::make_unique<practice_test::PracticeServer>(args);
    ASSERT_GT(game_->port(), 0) << game_->firstLine();
    ASSERT_TRUE(truth_.Load(dir_ / "TRUTH"));
  }
  // The StarDock's sector, as the game's welcome names it.
  int StarDock() {
    practice_test::Client probe(game_->port());
    probe.Send("\r");
    if (!probe.WaitForAnywhere("(?=Help)? :")) return 0;
    const std::string text = probe.text();
    size_t at = text.find("The StarDock is in sector ");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 26);
  }
  // Keys that fly the ship along a route from where it is; "n" after each
  // warp answers a mined sector's question (and is nothing at the prompt).
  static std::string Fly(const std::vector<int>& route) {
    std::string keys;
    for (size_t i = 1; i < route.size(); ++i) keys += "m" + std::to_string(route[i]) + "<Enter>n";
    return keys;
  }
  // The start of every run: the capture log on, into the game, along the
  // route, and the sector shown again so that its number and port are known.
  static std::string Start(const std::vector<int>& route) {
    return "<F3>run<Enter><Enter><until (?=Help)? :>" + Fly(route) +
           "d<until <Re-Display>><until (?=Help)? :>";
  }
  // Runs qelvar against the game with the key script; its exit status.
  int Run(const std::string& keys, int seconds = 90) {
    return RunQelvar(dir_,
                     "TRIP --connect 127.0.0.1:" + std::to_string(game_->port()) + " --text-log text.log",
                     keys, seconds);
  }
  std::string Log() { return Slurp(dir_ / "run.LOG"); }
  void PairTradingUntilEsc(const std::string& numbers, int sectors);
  void SellStealMoveUntilABust(const std::string& numbers);
  void DisruptorsAndAPhoton(const std::string& numbers);
  std::string Err() { return Slurp(dir_ / "err.txt"); }
  // The log from the re-display that ends the start of the run, so that the
  // trip there does not count.
  std::string RoutinePart() {
    const std::string log = Log();
    size_t at = log.find("<Re-Display>");
    return at == std::string::npos ? log : log.substr(at);
  }
  // The game stands at a prompt, waiting for the player: the last line is a
  // question or a menu's prompt, which ends the game's text.
  static bool EndsAtPrompt(const std::string& log) {
    std::vector<std::string> lines = SplitLines(log);
    if (lines.empty()) return false;
    const std::string& last = lines.back();
    for (const char* end : {"? ", ": ", "] ", ") ", "> ", "(?)", "?"})
      if (last.ends_with(end)) return true;
    return false;
  }

  fs::path dir_;
  std::unique_ptr<practice_test::PracticeServer> game_;
  PracticeTruth truth_;
};

// Port classes by what they do with a product (Fuel Ore, Organics, Equipment).
const std::set<int> kSellsOrganicsBuysEquipment = {2, 4};
const std::set<int> kBuysOrganicsSellsEquipment = {1, 5};
const std::set<int> kBuysEquipment = {2, 3, 4, 8};

// On a game of each of the three kinds of number entry: Enter always, by
// itself once another digit would pass the universe size, or at four digits
// (five in a universe of 20,000 sectors, where both ports lie in sectors of
// five digits).
TEST_F(RoutineRun, PairTradingTradesBothWaysUntilEsc) {
  for (int sectors : {1000, 20000})
    for (const char* numbers : {"enter", "auto", "digits"}) {
      SCOPED_TRACE(std::string(numbers) + " " + std::to_string(sectors));
      PairTradingUntilEsc(numbers, sectors);
    }
}

void RoutineRun::PairTradingUntilEsc(const std::string& numbers, int sectors) {
  StartGame(1, {"--numbers", numbers, "--sectors", std::to_string(sectors)});
  std::ofstream(dir_ / "TRIP.cfg", std::ios::binary)
      << " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  " << sectors << " \r\n\r\n";
  fs::remove(dir_ / "run.LOG");
  auto pair = truth_.NearestPair(kSellsOrganicsBuysEquipment, kBuysOrganicsSellsEquipment,
                                 sectors > 9999 ? 10000 : 1);
  ASSERT_TRUE(pair) << "no matched pair in this universe";
  const auto [a, b] = *pair;
  // Alt-T, trade type 1 (Equipment and Organics), the other port's sector;
  // after six dockings ESC at the next wait, the port's first question;
  // the rest of its screen is read up to that question, and a while longer,
  // where anything sent after the ESC would show.
  std::string keys = Start(truth_.Route(1, a)) + "<Alt-T>1" + std::to_string(b) + "<Enter>";
  for (int i = 0; i < 6; ++i) keys += "<until Docking...>";
  keys += "<Esc><until ]? ><wait 500>";
  ASSERT_EQ(Run(keys), 0) << Err();
  const std::string log = RoutinePart();
  EXPECT_GE(Count(log, "Docking..."), 6);
  EXPECT_GE(Count(log, "Warping to Sector " + std::to_string(b)), 2);
  EXPECT_GE(Count(log, "Warping to Sector " + std::to_string(a)), 2);
  // Every first offer is on the player's side of the port's figure: above it
  // when selling, below it when buying.
  std::vector<std::string> lines = SplitLines(log);
  int offers = 0;
  bool selling = false, first = false;
  for (const std::string& line : lines) {
    if (line.find("How many holds of") != std::string::npos) {
      selling = line.find(" sell ") != std::string::npos;
      first = true;
    }
    size_t open = line.find("Your offer [");
    if (open == std::string::npos || !first) continue;
    size_t close = line.find("] ?", open);
    ASSERT_NE(close, std::string::npos) << line;
    const long figure = Number(line.substr(open, close - open));
    const long offer = Number(line.substr(close + 3));
    if (offer < 0) continue;  // the last prompt, not answered
    EXPECT_TRUE(selling ? offer > figure : offer < figure) << line;
    first = false;
    ++offers;
  }
  EXPECT_GE(offers, 4);
  // The pair pays: after each purchase (the holds full again) the ship has
  // more credits than after the first.
  std::vector<long> loaded;
  for (const std::string& line : lines)
    if (line.find("You have ") == 0 && line.ends_with(" credits and 0 empty cargo holds."))
      loaded.push_back(Number(line.substr(0, line.find(" credits"))));
  ASSERT_GE(loaded.size(), 3u);
  EXPECT_GT(loaded.back(), loaded.front());
  // ESC left the game waiting at its question: nothing was sent after it.
  EXPECT_TRUE(EndsAtPrompt(log)) << SplitLines(log).back();
}

TEST_F(RoutineRun, CreditDrainRunsToItsEnd) {
  StartGame(1);
  // The nearest port of any trading class.
  int port = 0;
  size_t length = 0;
  for (const auto& [sector, cls] : truth_.portClass) {
    std::vector<int> route = truth_.Route(1, sector);
    if (cls >= 1 && cls <= 8 && !route.empty() && (port == 0 || route.size() < length))
      port = sector, length = route.size();
  }
  ASSERT_GT(port, 0);
  // Alt-D; the amount to take each time is asked once.
  std::string keys = Start(truth_.Route(1, port)) +
                     // The "x" is the key typed ahead that the step asking
                     // for the amount drops.
                     "<Alt-D><until (Q=Quit)>x3000<Enter>"
                     // The routine ends by itself, a bust or the journal's
                     // figure spent, and says so with the robberies made.
                     "<shown robber>d<until <Re-Display>><until (?=Help)? :>";
  ASSERT_EQ(Run(keys), 0) << Err();
  const std::string log = RoutinePart();
  const int robbed = Count(log, "Success! You make off with");
  const bool busted = log.find("Busted!") != std::string::npos;
  EXPECT_TRUE(busted || robbed >= 1) << log;
  // Each pass took the amount asked, until the rest was less than that.
  EXPECT_GE(Count(log, "(Q=Quit) 3000"), robbed > 0 ? 1 : 0);
}

TEST_F(RoutineRun, SellStealMoveEndsAtABust) {
  for (const char* numbers : {"enter", "auto", "digits"}) {
    SCOPED_TRACE(numbers);
    SellStealMoveUntilABust(numbers);
  }
}

void RoutineRun::SellStealMoveUntilABust(const std::string& numbers) {
  StartGame(1, {"--numbers", numbers});
  fs::remove(dir_ / "run.LOG");
  // A new game has busted nobody yet: the busts the last run saved go.
  fs::remove(dir_ / "TRIP.DAT");
  // The ship comes empty to a port that sells nothing, steals equipment
  // there and sells it at the other port, which buys it, and back.
  auto pair = truth_.NearestPair({8}, kBuysEquipment);
  ASSERT_TRUE(pair);
  const auto [a, b] = *pair;
  std::string keys = Start(truth_.Route(1, a)) + "<Alt-C>" + std::to_string(b) +
                     "<Enter><until Busted!><shown Busted>d<until <Re-Display>>";
  ASSERT_EQ(Run(keys), 0) << Err();
  const std::string log = RoutinePart();
  EXPECT_GE(Count(log, "Success! You load"), 1);
  // After the bust the routine went no further: the next thing the game
  // did was the player's own re-display.
  const size_t bust = log.find("Busted!");
  ASSERT_NE(bust, std::string::npos);
  const std::string after = log.substr(bust);
  const size_t redisplay = after.find("<Re-Display>");
  ASSERT_NE(redisplay, std::string::npos);
  EXPECT_EQ(after.substr(0, redisplay).find("Warping"), std::string::npos) << after;
  EXPECT_EQ(after.substr(0, redisplay).find("Docking"), std::string::npos) << after;
}

TEST_F(RoutineRun, ColonizingCarriesColonistsHomeUntilEsc) {
  StartGame(1);
  // Homestead, the practice planet in sector 2; no Trans-Warp drive (asked
  // first), no planet scanner (asked once the routine has shown the sector).
  std::string keys =
      Start(truth_.Route(1, 2)) +
      // The "x" is the key typed ahead that the macro step asking
      // for the production drops as it starts.
      "<Alt-K><shown Trans-Warp Drive>n<until <Re-Display>><shown Planet Scanner>n"
      "<until which production?>x1<Enter><until The planet now has><until which production?><Esc>";
  ASSERT_EQ(Run(keys), 0) << Err();
  const std::string log = RoutinePart();
  EXPECT_GE(Count(log, "The colonists file aboard."), 2);
  EXPECT_NE(log.find("Done. The planet now has"), std::string::npos);
  // Home next to sector 1 or not, no question goes unanswered: the last
  // thing the game asked is the question ESC stopped at.
  EXPECT_TRUE(SplitLines(log).back().find("which production?") != std::string::npos)
      << SplitLines(log).back();
}

TEST_F(RoutineRun, PlanetTradeThenUpkeep) {
  StartGame(1);
  // Homestead in sector 2 shares its sector with a port.
  const auto port = truth_.portClass.find(2);
  if (port == truth_.portClass.end() || port->second < 4 || port->second > 7)
    GTEST_SKIP() << "no port selling Fuel Ore beside Homestead in this universe";
  // Alt-O: buy Fuel Ore at the port and leave it on the planet; no scanner.
  // ESC once two loads are on the planet: the routine stops at the planet's
  // prompt. Alt-M there sets the planet's military (its citadel is level 1)
  // without leaving it.
  std::string keys = Start(truth_.Route(1, 2)) +
                     "<Alt-O>BFn<until The planet now has><until The planet now has><Esc>"
                     "<Alt-M><until Planetary defences set.><until [D] ? >"
                     "<shown military reaction is set>q<until (?=Help)? :>";
  ASSERT_EQ(Run(keys), 0) << Err();
  const std::string log = RoutinePart();
  std::vector<long> stock;
  for (const std::string& line : SplitLines(log))
    if (line.starts_with("Done. The planet now has ") && line.ends_with(" Fuel Ore."))
      stock.push_back(Number(line));
  ASSERT_EQ(stock.size(), 2u) << log;
  EXPECT_GT(stock[1], stock[0]);
  // Each load was bought below the port's figure.
  EXPECT_EQ(Count(log, "How many holds of Fuel Ore do you want to buy"), 2);
  EXPECT_NE(log.find("Planetary defences set."), std::string::npos);
  EXPECT_NE(log.find("Blasting off from"), std::string::npos);
}

TEST_F(RoutineRun, DisruptorsAndAPhotonFromTheComputer) {
  for (const char* numbers : {"enter", "auto", "digits"}) {
    SCOPED_TRACE(numbers);
    DisruptorsAndAPhoton(numbers);
  }
}

void RoutineRun::DisruptorsAndAPhoton(const std::string& numbers) {
  StartGame(1, {"--numbers", numbers});
  fs::remove(dir_ / "run.LOG");
  // A sector with a neighbour of three digits above 100, which a game that
  // ends numbers past the universe size ends by itself.
  int from = 0, target = 0;
  for (int s = 1; s < static_cast<int>(truth_.warps.size()) && target == 0; ++s)
    for (int w : truth_.warps[s])
      if (w > 100 && w < 1000 && truth_.Adjacent(w, s) && !truth_.Route(1, s).empty()) {
        from = s, target = w;
        break;
      }
  ASSERT_GT(target, 0);
  std::string keys = Start(truth_.Route(1, from)) +
                     // Four disruptors into one sector, asked once: the ship
                     // has three, and the fourth launch is refused.
                     // Each "x" is the key typed ahead that the step asking for
                     // the sector drops as it starts.
                     "<Alt-L>4<Enter><until (Q=Quit)>x" + std::to_string(target) +
                     "<Enter><until Computer deactivated><until (?=Help)? :>"
                     // A photon into the same sector, and the ship follows it there.
                     "<Alt-F><until (Enter=Abort)>x" +
                     std::to_string(target) + "<Enter><until Warping to Sector><until (?=Help)? :>";
  ASSERT_EQ(Run(keys), 0) << Err();
  const std::string log = RoutinePart();
  EXPECT_EQ(Count(log, "Disruptor launched into sector " + std::to_string(target)), 3) << log;
  EXPECT_NE(Slurp(dir_ / "text.log")
                .find("No Mine Disruptors left: 3 disruptors launched into sector " + std::to_string(target)),
            std::string::npos);
  EXPECT_EQ(Count(log, "Photon Missile launched into sector " + std::to_string(target)), 1) << log;
  EXPECT_NE(log.find("[" + std::to_string(target) + "] (?=Help)? :"), std::string::npos);
}

TEST_F(RoutineRun, UndergroundVisitAndAlignment) {
  StartGame(1);
  const int dock = StarDock();
  ASSERT_GT(dock, 0);
  std::string keys = Start(truth_.Route(1, dock)) + "i<until Alignment=><until (?=Help)? :>" +
                     "p<until Where to? (?=Help)? >"
                     // The Underground: the password bought from the grimy trader gets in.
                     "<Alt-U><until What do you want here (?)><until What do you want here (?)>"
                     "q<until Where to? (?=Help)? >"
                     // Three points of alignment lost at the tavern.
                     "<Alt-A>3<Enter><until Where to? (?=Help)? >"
                     "q<until (?=Help)? :>i<until Alignment=><until (?=Help)? :>";
  ASSERT_EQ(Run(keys), 0) << Err();
  const std::string log = RoutinePart();
  size_t at = log.find("The password for today is: ");
  ASSERT_NE(at, std::string::npos) << log;
  std::string password = log.substr(at + 27, log.find('.', at + 27) - at - 27);
  EXPECT_NE(log.find("Give your reply : " + password), std::string::npos) << log;
  EXPECT_NE(log.find("<Underground>"), std::string::npos);
  // Alignment: before and after.
  std::vector<int> alignments;
  const std::string whole = Log();
  for (size_t a = whole.find("Alignment="); a != std::string::npos; a = whole.find("Alignment=", a + 1))
    alignments.push_back(std::atoi(whole.c_str() + a + 10));
  ASSERT_EQ(alignments.size(), 2u);
  EXPECT_EQ(alignments[1], alignments[0] - 3);
  EXPECT_NE(Slurp(dir_ / "text.log").find("All done"), std::string::npos);
}

TEST_F(RoutineRun, ADroppedLineLeavesTheProgramResponsive) {
  StartGame(1);
  auto pair = truth_.NearestPair(kSellsOrganicsBuysEquipment, kBuysOrganicsSellsEquipment);
  ASSERT_TRUE(pair);
  const auto [a, b] = *pair;
  // The game drops every line after the fourth docking; the routine shows
  // "NO CARRIER" and waits for ESC, and the program then goes on to its end.
  std::string keys = Start(truth_.Route(1, a)) + "<Alt-T>1" + std::to_string(b) +
                     "<Enter><until Docking...><until Docking...><until Docking...><until Docking...>"
                     "<shown NO CARRIER><Esc>";
  std::thread dropper([this] {
    auto until = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until && Count(Log(), "Docking...") < 4)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(game_->pid(), SIGUSR1);
  });
  const auto start = Clock::now();
  const int status = Run(keys);
  dropper.join();
  EXPECT_EQ(status, 0) << Err();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
  EXPECT_NE(Slurp(dir_ / "text.log").find("NO CARRIER"), std::string::npos);
}

TEST_F(RoutineRun, ARoutineCutOffByADropSendsNothingAfterTheReconnect) {
  StartGame(1);
  auto pair = truth_.NearestPair(kSellsOrganicsBuysEquipment, kBuysOrganicsSellsEquipment);
  ASSERT_TRUE(pair);
  const auto [a, b] = *pair;
  // The game drops the line in the middle of a pair trade; ESC ends the
  // routine, Ctrl-R connects again, and after a while the player's own
  // re-display is the first thing the new connection hears.
  std::string keys =
      Start(truth_.Route(1, a)) + "<Alt-T>1" + std::to_string(b) +
      "<Enter><until Docking...><until Docking...><shown NO CARRIER><Esc><shown Ctrl-R reconnects>"
      "<Ctrl-R>"
      "<until Welcome to the practice game><until (?=Help)? :><wait 2000>"
      "d<until <Re-Display>><until (?=Help)? :>";
  std::thread dropper([this] {
    auto until = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until && Count(Log(), "Docking...") < 2)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(game_->pid(), SIGUSR1);
  });
  const int status = Run(keys);
  dropper.join();
  ASSERT_EQ(status, 0) << Err();
  const std::string log = Log();
  // The first connection's greeting opens the log; the second's follows the drop.
  const size_t again = log.find("Welcome to the practice game", log.find("Docking..."));
  ASSERT_NE(again, std::string::npos) << log;
  const std::string after = log.substr(again);
  const size_t redisplay = after.find("<Re-Display>");
  ASSERT_NE(redisplay, std::string::npos) << after;
  // Up to the re-display the game only showed its prompt: no key of the
  // routine reached it, and the one command it heard was the player's "D".
  for (const std::string& line : SplitLines(after.substr(0, redisplay))) {
    if (!line.starts_with("Command [")) continue;
    EXPECT_TRUE(line.ends_with("(?=Help)? : ") || line.ends_with("(?=Help)? : D")) << line;
  }
  for (const char* routine : {"<Port>", "<Move>", "Docking", "How many holds", "Your offer"})
    EXPECT_EQ(after.find(routine), std::string::npos) << routine << "\n" << after;
  const std::string drawn = Slurp(dir_ / "text.log");
  EXPECT_NE(drawn.find("NO CARRIER"), std::string::npos);
  EXPECT_EQ(Count(drawn, "Line dropped - Ctrl-R reconnects"), 1);
}

}  // namespace
