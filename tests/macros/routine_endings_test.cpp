// The trading routines against the practice game, left to run until they
// stop by themselves: at a refused offer, an empty port, a port without
// enough stock, a sector without a port, the day's turns spent, and each of
// the limits set beforehand. Each stop says why on the message bar and
// leaves its summary in the capture file; the game stands at its prompt,
// and the routine sent nothing after it stopped. And pair trading at ports
// of every class pair, for every kind of trade, and for hundreds of passes,
// never stalls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/qelvar.h"
#include "core/settings.h"
#include "macros/routines.h"
#include "menus/configuration.h"
#include "platform/keyboard.h"
#include "practice/practice_client.h"
#include "support/practice_session.h"
#include "support/practice_truth.h"
#include "support/whole_run.h"
#include "ui/keys.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Port classes by what they do with a product (Fuel Ore, Organics, Equipment).
const std::set<int> kSellsOrganicsBuysEquipment = {2, 4};
const std::set<int> kBuysOrganicsSellsEquipment = {1, 5};

// How a routine left off.
struct Ending {
  bool byItself = false;  // not by the guard's ESC
  std::string capture;    // the capture file's line of the routine's end, "" when none
  std::string after;      // what the game said between the routine's end and a re-display
  bool atPrompt = false;  // the game stood at its command prompt
};

// What the game said between the routine's end and its answer to our "D"
// holds nothing but its messages over the prompt (the prompt shown again):
// had the routine sent anything after it stopped, the answer would stand
// there first.
bool NothingAnsweredBefore(const std::string& after) {
  const size_t end = after.find("<Re-Display>");
  if (end == std::string::npos) return false;
  for (const std::string& line : SplitLines(after.substr(0, end))) {
    const std::string t = line.substr(0, line.find_last_not_of(' ') + 1);
    const bool message = t.find("INACTIVITY WARNING") != std::string::npos ||
                         t.find("session will be terminated") != std::string::npos ||
                         t.find("You recover") != std::string::npos ||
                         t.find("warps into the sector") != std::string::npos;
    if (t.empty() || t == "D" || t == " D" || message || (t.starts_with("Command [") && t.ends_with(": D")))
      continue;
    return false;
  }
  return true;
}

class RoutineEndings : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<ScratchFolder>("qv-endings");
    ASSERT_FALSE(scratch_->path().empty());
  }
  void TearDown() override {
    session_.reset();
    game_.reset();
  }
  // A practice game with these options, its universe read, a session in it.
  void Start(std::vector<std::string> options) {
    std::vector<std::string> args = {"--seed", "1", "--truth", (scratch_->path() / "TRUTH").string()};
    args.insert(args.end(), options.begin(), options.end());
    game_ = std::make_unique<practice_test::PracticeServer>(args);
    ASSERT_GT(game_->port(), 0) << game_->firstLine();
    ASSERT_TRUE(truth_.Load(scratch_->path() / "TRUTH"));
    session_ = std::make_unique<PracticeSession>();
    std::string error;
    ASSERT_TRUE(session_->Connect(game_->port(), &error)) << error;
    // The capture file is on, as a player leaving a routine running keeps it.
    TerminalState& t = session_->qv().term;
    t.captureFile.reset(std::fopen((scratch_->path() / "run.LOG").string().c_str(), "wb"));
    t.CaptureState = "ON";
  }
  // The nearest matched pair of the Equipment/Organics trade, flown to.
  std::pair<int, int> ToPair() {
    auto pair = truth_.NearestPair(kSellsOrganicsBuysEquipment, kBuysOrganicsSellsEquipment);
    EXPECT_TRUE(pair);
    if (!pair) return {0, 0};
    session_->Fly(truth_.Route(session_->Sector(), pair->first));
    return *pair;
  }
  // Runs the routine of an Alt key with the answers typed for its
  // questions, until it stops; after `guardSeconds` an ESC stops it.
  Ending Run(char altLetter, const std::string& answers, int guardSeconds = 120) {
    PracticeSession& s = *session_;
    s.FreshKeyboard();
    TestKeys(s.platform()).PushScript(answers + "<wait " + std::to_string(guardSeconds * 1000) + "><Esc>");
    RunAutomationRoutine(s.qv(), ExtendedKey(AltLetterScan(altLetter)));
    Ending e;
    e.byItself = !IsEscape(s.qv().macro.AbortKey);
    e.atPrompt = s.qv().term.LineBuffer.ends_with(s.qv().term.PromptTable[0]) ||
                 s.qv().term.LineBuffer.ends_with(s.qv().term.PromptTable[0] + " ");
    std::fflush(s.qv().term.captureFile.get());
    for (const std::string& line : SplitLines(Slurp(scratch_->path() / "run.LOG")))
      if (line.find(" ended (") != std::string::npos) e.capture = line;
    // Whatever the routine had still sent would be answered before this.
    s.FreshKeyboard();
    const size_t from = s.text().size();
    s.platform().line.SendText("d");
    MacroWaitFor(s.qv(), "<Re-Display>", 20);
    e.after = s.text().substr(from);
    // The rest of the display, up to the prompt, is read before the next run.
    MacroWaitFor(s.qv(), s.qv().term.PromptTable[0], 20);
    if (!NothingAnsweredBefore(e.after)) {
      std::string bar;
      for (const std::string& d : s.drawn)
        if (d.find(" 337 ") != std::string::npos) bar += d + "\n";
      ADD_FAILURE() << "the game's last words:\n"
                    << s.text().substr(s.text().size() > 1500 ? s.text().size() - 1500 : 0) << "\nthe bar:\n"
                    << bar;
    }
    return e;
  }
  void SetLimit(const char* key, const std::string& value) { SetConfigSetting(session_->qv(), key, value); }
  PracticeSession& session() { return *session_; }

  std::unique_ptr<ScratchFolder> scratch_;
  std::unique_ptr<practice_test::PracticeServer> game_;
  std::unique_ptr<PracticeSession> session_;
  PracticeTruth truth_;
};

// The routine stopped by itself, said why (a message beginning so, when
// `beginning`), left its summary in the capture file, and the game answered
// nothing of it afterwards.
void ExpectStoppedSaying(const PracticeSession& s, const Ending& e, const std::string& message,
                         bool beginning = false) {
  EXPECT_TRUE(e.byItself) << message;
  const bool shown = beginning ? std::any_of(s.drawn.begin(), s.drawn.end(),
                                             [&](const std::string& d) {
                                               return d.find(" 337 14 9 " + message) != std::string::npos;
                                             })
                               : s.Showed(message);
  EXPECT_TRUE(shown) << message;
  EXPECT_NE(e.capture.find("(" + message + (beginning ? "" : "): ")), std::string::npos) << e.capture;
  EXPECT_NE(e.capture.find(" credits gained, "), std::string::npos) << e.capture;
  EXPECT_TRUE(e.atPrompt) << message;
  EXPECT_TRUE(NothingAnsweredBefore(e.after)) << message << ": " << e.after.substr(0, 300);
}

TEST_F(RoutineEndings, APortThatRefusesEndsTheRun) {
  Start({"--patience", "0"});
  const auto [a, b] = ToPair();
  const Ending e = Run('T', "1" + std::to_string(b) + "<Enter>");
  ExpectStoppedSaying(session(), e, "Port refused");
  EXPECT_NE(session().text().find("We're not interested."), std::string::npos);
}

TEST_F(RoutineEndings, AnEmptyPortEndsTheRun) {
  Start({"--stock", "0"});
  const auto [a, b] = ToPair();
  const Ending e = Run('T', "1" + std::to_string(b) + "<Enter>");
  ExpectStoppedSaying(session(), e,
                      "Nothing to trade at sectors " + std::to_string(a) + " and " + std::to_string(b));
}

TEST_F(RoutineEndings, APortWithTooLittleStockEndsTheRun) {
  Start({"--stock", "2"});
  const auto [a, b] = ToPair();
  const Ending e = Run('T', "1" + std::to_string(b) + "<Enter>");
  ExpectStoppedSaying(session(), e, "Port low on stock at sector " + std::to_string(a));
}

TEST_F(RoutineEndings, NoPortEndsTheRunBeforeItBegins) {
  Start({});
  // A sector without a port next to the way out of sector 1.
  int empty = 0;
  for (int w : truth_.warps[1])
    if (!truth_.portClass.count(w)) empty = w;
  ASSERT_GT(empty, 0);
  session().Fly({1, empty});
  for (char key : {'T', 'C', 'P'}) {
    session().drawn.clear();
    const Ending e = Run(key, "1" + std::to_string(truth_.warps[empty].front()) + "<Enter>");
    EXPECT_TRUE(e.byItself) << key;
    EXPECT_TRUE(session().Showed("No port here")) << key;
    EXPECT_TRUE(NothingAnsweredBefore(e.after)) << key << ": " << e.after.substr(0, 300);
  }
}

TEST_F(RoutineEndings, TheDaysTurnsSpentEndTheRun) {
  Start({"--turns", "400"});
  const auto [a, b] = ToPair();
  ExpectStoppedSaying(session(), Run('T', "1" + std::to_string(b) + "<Enter>"), "Out of turns");
  EXPECT_NE(session().text().find("You don't have enough turns left."), std::string::npos);
}

TEST_F(RoutineEndings, EachLimitEndsTheRun) {
  Start({});
  const auto [a, b] = ToPair();
  // Trade type 1 with the port of the pair the ship is not at.
  auto answers = [&, a = a, b = b] {
    return "1" + std::to_string(session().Sector() == a ? b : a) + "<Enter>";
  };
  SetLimit(kPassLimitSetting, "6");
  ExpectStoppedSaying(session(), Run('T', answers()), "6 passes done");
  EXPECT_NE(session().qv().macro.routine.run.passes, 0);
  SetLimit(kPassLimitSetting, "");
  // The credits the ship has now and a little more; the turns left now and a few fewer.
  const RunAccount& last = session().qv().macro.routine.run;
  ASSERT_TRUE(last.lastCredits && last.lastTurns);
  SetLimit(kCreditsLimitSetting, std::to_string(*last.lastCredits + 2000));
  const int64_t before = *last.lastCredits;
  ExpectStoppedSaying(session(), Run('T', answers()), "Credits reached ", true);
  EXPECT_GE(*session().qv().macro.routine.run.lastCredits, before + 2000);
  SetLimit(kCreditsLimitSetting, "");
  const int64_t turns = *session().qv().macro.routine.run.lastTurns;
  SetLimit(kTurnsLimitSetting, std::to_string(turns - 10));
  ExpectStoppedSaying(session(), Run('T', answers()), "Turns left fell to ", true);
  EXPECT_LE(*session().qv().macro.routine.run.lastTurns, turns - 10);
}

// The single-port routine and Sell/Steal/Move stop at an empty port too.
TEST_F(RoutineEndings, TheOtherPortRoutinesStopByThemselves) {
  Start({"--stock", "0"});
  const auto [a, b] = ToPair();
  ExpectStoppedSaying(session(), Run('P', ""), "Nothing to trade at sector " + std::to_string(a));
}

}  // namespace

namespace {

// Pair trading, every kind of trade at every pair of port classes (each
// pair the nearest in sector order of its classes, flown to in turn), three
// passes each, whatever the holds carry from the last run: every run ends
// by itself, with its reason, never at the guard's ESC.
TEST_F(RoutineEndings, PairTradingAtEveryClassPairEndsByItself) {
  Start({"--latency", "0"});
  SetLimit(kPassLimitSetting, "3");
  std::map<std::pair<int, int>, std::pair<int, int>> pairs;  // classes -> sectors
  for (const auto& [a, ca] : truth_.portClass) {
    if (ca < 1 || ca > 8) continue;
    for (int b : truth_.warps[a]) {
      auto cb = truth_.portClass.find(b);
      if (cb == truth_.portClass.end() || cb->second < 1 || cb->second > 8 || !truth_.Adjacent(b, a))
        continue;
      const std::pair<int, int> classes{std::min(ca, cb->second), std::max(ca, cb->second)};
      if (!pairs.count(classes) && !truth_.Route(1, a).empty()) pairs[classes] = {a, b};
    }
  }
  EXPECT_EQ(pairs.size(), 36u);
  int runs = 0;
  for (const auto& [classes, sectors] : pairs) {
    const auto [a, b] = sectors;
    session().Fly(truth_.Route(session().Sector(), a));
    ASSERT_EQ(session().Sector(), a);
    for (int type = 1; type <= 3; ++type) {
      const int other = session().Sector() == a ? b : a;
      const Ending e = Run('T', std::to_string(type) + std::to_string(other) + "<Enter>", 60);
      EXPECT_TRUE(e.byItself) << "classes " << classes.first << "/" << classes.second << " type " << type;
      EXPECT_NE(e.capture.find("Paired Port Trading ended ("), std::string::npos);
      EXPECT_TRUE(NothingAnsweredBefore(e.after)) << e.after.substr(0, 300);
      ++runs;
    }
  }
  EXPECT_EQ(runs, 108);
}

// Five hundred passes between matched pairs on a line of no delay, and on
// one whose text comes in pieces up to 20 ms apart (there four ships at four
// pairs at once, 125 passes each): every run reaches its limit by itself,
// never stalls, and pays.
TEST_F(RoutineEndings, FiveHundredPassesWithoutAStall) {
  Start({"--latency", "0"});
  const auto [a, b] = ToPair();
  SetLimit(kPassLimitSetting, "500");
  ExpectStoppedSaying(session(), Run('T', "1" + std::to_string(b) + "<Enter>", 280), "500 passes done");
  const RunAccount& run = session().qv().macro.routine.run;
  ASSERT_TRUE(run.firstCredits && run.lastCredits);
  EXPECT_GT(*run.lastCredits, *run.firstCredits);

  Start({"--latency", "20"});
  // Four matched pairs of the Equipment/Organics trade, none sharing a port.
  const std::vector<std::pair<int, int>> pairs =
      truth_.DisjointPairs(kSellsOrganicsBuysEquipment, kBuysOrganicsSellsEquipment, 4);
  ASSERT_EQ(pairs.size(), 4u);
  struct Ship {
    std::unique_ptr<PracticeSession> session;
    bool byItself = false;
    std::optional<int64_t> first, last;
    int passes = 0;
  };
  std::vector<Ship> ships(pairs.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < pairs.size(); ++i) {
    threads.emplace_back([&, i] {
      Ship& ship = ships[i];
      ship.session = std::make_unique<PracticeSession>();
      PracticeSession& s = *ship.session;
      if (!s.Connect(game_->port())) return;
      SetConfigSetting(s.qv(), kPassLimitSetting, "125");
      s.Fly(truth_.Route(1, pairs[i].first));
      s.FreshKeyboard();
      TestKeys(s.platform()).PushScript("1" + std::to_string(pairs[i].second) + "<Enter><wait 250000><Esc>");
      RunAutomationRoutine(s.qv(), ExtendedKey(AltLetterScan('T')));
      ship.byItself = !IsEscape(s.qv().macro.AbortKey);
      const RunAccount& run = s.qv().macro.routine.run;
      ship.first = run.firstCredits;
      ship.last = run.lastCredits;
      ship.passes = run.passes;
    });
  }
  for (std::thread& t : threads) t.join();
  for (const Ship& ship : ships) {
    ASSERT_TRUE(ship.session);
    EXPECT_TRUE(ship.byItself);
    EXPECT_TRUE(ship.session->Showed("125 passes done"));
    EXPECT_EQ(ship.passes, 125);
    ASSERT_TRUE(ship.first && ship.last);
    EXPECT_GT(*ship.last, *ship.first);
  }
}

}  // namespace
