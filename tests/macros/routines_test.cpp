// The built-in routines against an in-memory game whose words the test
// pushes: the key table and its preconditions, the shared readings of the
// game's text, and the routines' runs where a fault would show (signs of
// offers, deals that end early, the Underground's password, the counts the
// player types, ESC and cancelling).
#include "macros/routines.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "macros/macro_fixture.h"
#include "macros/macro_runner.h"
#include "macros/routine_steps.h"
#include "macros/sector_entry.h"
#include "platform/keyboard.h"
#include "terminal/line_pump.h"
#include "terminal/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kPrompt = "\r\nCommand [TL=00:00:00]:[245] (?=Help)? : ";
const std::string kDisplay =
    "\r\nSector  : 245 in space.\r\nPorts   : Alpha, Class 2 (BSB)\r\nWarps to Sector(s) :  246 - 300\r\n";
const std::string kComputer = "\r\nComputer command [TL=00:00:00]:[245] (?=Help)? ";
const std::string kStarDock = "\r\n<StarDock> Where to? (?=Help)? ";
const std::string kTavern = "\r\n<Tavern> What'll it be (?) ? ";

std::string Alt(char letter) { return ExtendedKey(AltLetterScan(letter)); }

class Routines : public MacroFixture {
 protected:
  void SetUp() override {
    MacroFixture::SetUp();
    qv().term.PromptContext = 1;
    // The ship in sector 245, at a port of class 2, as its display shows.
    Received(kDisplay + kPrompt);
  }
  // The game's words reach the terminal (History, LineBuffer, harvesting).
  void Received(const std::string& text) {
    peer->Push(text);
    while (platform().line.BytesWaiting()) PumpLine(qv());
  }
  // Runs a routine against a scripted game, with an ESC after `escAfterMs`
  // as a guard against a routine that would wait for ever; returns what it
  // sent. TimedOut tells whether the guard had to end it.
  std::string RunRoutine(const std::function<void()>& routine, const Script& game, int escAfterMs = 10000) {
    peer->TakeSent();
    qv().macro.AbortKey.clear();
    Game(game, escAfterMs / 1000 + 10);
    Keys("<wait " + std::to_string(escAfterMs) + "><Esc>");
    routine();
    guardRead = TestKeys(platform()).Empty();
    StopFeeding();
    // The guard's ESC, when the routine ended before it, goes with the keyboard.
    platform().keyboard = std::make_unique<QueueKeyboard>();
    return peer->TakeSent();
  }
  bool TimedOut() const { return guardRead; }
  bool guardRead = false;
};

// --- Shared readings ---------------------------------------------------------

TEST_F(Routines, ASectorNumberEndsAsTheGameEndsIt) {
  const std::string move = "\r\n<Move>\r\nWarping to Sector";
  struct Case {
    int universe;
    const char* number;
    Script game;
    std::string sent;
  } cases[] = {
      // The game waits for Enter: it comes once the game has said nothing
      // after the echo for a while.
      {1000, "812", {{"812", "812"}, {"\r", move + kPrompt}}, "812\r"},
      {1000, "45", {{"45", "45"}, {"\r", move + kPrompt}}, "45\r"},
      // The game ends the number itself: no Enter, which would answer the
      // game's next question.
      {1000, "812", {{"812", "812" + move + kPrompt}}, "812"},
      {20000, "12345", {{"12345", "12345" + move + kPrompt}}, "12345"},
      // A typed answer's Enter and blanks go with the number's own ending.
      {1000, " 246;", {{"246", "246" + move + kPrompt}}, "246"},
  };
  for (const auto& c : cases) {
    qv().cfg.UniverseSize = c.universe;
    ForgetNumberEndings(qv());
    Var(5) = c.number;
    peer->TakeSent();
    Game(c.game);
    MacroRunner(qv(), "{sector %5}{? :}");
    StopFeeding();
    EXPECT_EQ(peer->TakeSent(), c.sent) << c.number;
    EXPECT_FALSE(SectorNumberPending(qv()));
  }
}

TEST_F(Routines, WhatTheGameDidWithANumberIsRememberedForItsKind) {
  // A game that ends a number as soon as another digit would pass its
  // thousand sectors: two-digit numbers wait for Enter, three-digit ones
  // above 100 do not. Only the first of each kind waits for the game.
  ForgetNumberEndings(qv());
  Script game;
  std::string macro, sent;
  for (const char* n : {"45", "46", "47", "48"}) {
    game.push_back({n, n});
    game.push_back({"\r", kPrompt});
    macro += std::string("{sector ") + n + "}{? :}";
    sent += std::string(n) + "\r";
  }
  for (const char* n : {"812", "813"}) {
    game.push_back({n, std::string(n) + "\r\n<Move>" + kPrompt});
    macro += std::string("{sector ") + n + "}{? :}";
    sent += n;
  }
  peer->TakeSent();
  Game(game);
  const auto start = Clock::now();
  MacroRunner(qv(), macro);
  const auto took = Clock::now() - start;
  StopFeeding();
  EXPECT_EQ(peer->TakeSent(), sent);
  // Each of the four would wait 1.5 s if nothing were remembered.
  EXPECT_LT(took, std::chrono::seconds(4));
}

TEST_F(Routines, EscWhileTheGameMayEndANumberSendsNothingMore) {
  ForgetNumberEndings(qv());
  peer->TakeSent();
  Game({{"812", "812"}});
  Keys("<until 812><Esc>");
  MacroRunner(qv(), "{sector 812}{? :}");
  StopFeeding();
  EXPECT_TRUE(IsEscape(qv().macro.AbortKey));
  // The next run, past the time the game was given (the number's clock is
  // put back past it), sends only its own text.
  qv().macro.routine.sectorEntry.sentAt -= std::chrono::seconds(60);
  qv().macro.AbortKey.clear();
  Game({{"x", "y"}});
  MacroRunner(qv(), "{send x}{y}");
  StopFeeding();
  EXPECT_EQ(peer->TakeSent(), "812x");
}

TEST_F(Routines, JournalCreditsAndTheEstimate) {
  // The lead is 49 characters long. Six blanks put "10,000" in columns 56 to 61, and three blanks
  // let "1,234,567" end in column 61 as well, so the longer figure starts to the left of column 56
  // and must still be read whole.
  const std::string lead = "The Trade Journals say this port has in excess of";
  struct Case {
    std::string line;
    std::optional<int64_t> credits;
  } cases[] = {
      // The figure stands in column 56 as the game prints it ...
      {lead + "      10,000 creds.", 10000},
      {lead + "   1,234,567 creds.", 1234567},
      // ... or wherever another server puts it.
      {lead + " 40000 creds.", 40000},
      {lead + " creds.", std::nullopt},
      {"no figure here", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(JournalCredits(c.line), c.credits) << c.line;

  // The 7 is a marker: a reading that finds no journal line has to return false and leave the
  // earlier estimate alone, not reset it to 0.
  qv().macro.routine.creditEstimate = 7;
  EXPECT_FALSE(ReadPortCredits(qv()));
  EXPECT_EQ(qv().macro.routine.creditEstimate, 7);
  // The question arrives after the journal line, so the figure has to be found in the history and
  // not in the line now being received. The estimate is the journal's figure plus a tenth: 10,000
  // becomes 11,000.
  Received(lead + "      10,000 creds.\r\nHow many credits do you want to try to rob (Q=Quit) ");
  EXPECT_TRUE(ReadPortCredits(qv()));
  EXPECT_FLOAT_EQ(qv().macro.routine.creditEstimate, 11000);
}

// The last argument chooses the kind of match: 2 wants the text at the start of the line, 1
// accepts it anywhere. With 2, "Planet" passes over the newest line "xx Planet" and finds "Planets
// : (M) Terra" two lines earlier.
TEST_F(Routines, FindInHistoryNewestFirst) {
  Received("Sector  : 12 in space.\r\nPlanets : (M) Terra\r\nSector  : 13 in space.\r\nxx Planet\r\n");
  const int newest = qv().term.historyCount;
  EXPECT_EQ(FindInHistory(qv(), "Sector  :", 2).index, newest - 1);
  EXPECT_EQ(FindInHistory(qv(), "Planet", 2).index, newest - 2);
  // Index and position both count from 1: the newest line has the index historyCount, and "Planet"
  // after "xx " stands at 4. That leaves index 0 free to mean that nothing was found.
  HistoryHit contains = FindInHistory(qv(), "Planet", 1);
  EXPECT_EQ(contains.index, newest);
  EXPECT_EQ(contains.position, 4);
  EXPECT_EQ(FindInHistory(qv(), "nowhere", 1).index, 0);
}

TEST_F(Routines, PlanetAmountInEitherLayout) {
  // The amount is the third value of the older row but the fourth of today's, so neither a fixed
  // column nor a fixed count serves both. "N/A" takes up a place like a number does: in the
  // Organics row the fourth value is 12,345. A planet that holds 0 gives 0, whereas a row without
  // figures, or one for another product, gives no value.
  struct Case {
    const char* line;
    const char* product;
    std::optional<int64_t> amount;
  } cases[] = {
      // The older row: colonists, daily product, planet amount (columns 33-38), ship amount.
      {"Fuel Ore           120        12   840        20", "Fuel Ore", 840},
      {"Equipment            0         0     0         0", "Equipment", 0},
      // Today's: colonists, to build one, daily product, planet amount, ship amount, maximum.
      {"Fuel Ore          3          3          1      1,039          0    200,000", "Fuel Ore", 1039},
      {"Organics          2        N/A          0     12,345         75    200,000", "Organics", 12345},
      {"Fuel Ore  nothing here", "Fuel Ore", std::nullopt},
      {"Organics          2        N/A          0          0", "Fuel Ore", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PlanetAmount(c.line, c.product), c.amount) << c.line;
}

// A visit to a port, question by question, at ports that ask different
// things: what the routine sends, and how the visit ended.
TEST_F(Routines, AVisitAnswersEachQuestionOfThePort) {
  const std::string menu = "P\r\nEnter your choice [T] ? ";
  const std::string sellOrganics =
      "T\r\nWe are buying up to 900.  You have 30 in your holds.\r\n"
      "How many holds of Organics do you want to sell [30]? ";
  const std::string bid =
      "\r\nAgreed, 30 units.\r\n\r\nWe'll buy them for 1,000 credits.\r\nYour offer [1,000] ? ";
  const std::string holds = "\r\nYou have 101,045 credits and 30 empty cargo holds.\r\n";
  // Sells only Equipment; buys whatever the port buys.
  const TradePolicy policy{[](int) { return true; }, [](int product) { return product == 2; }};
  struct Case {
    const char* what;
    Script game;
    std::string sent;
    Visit outcome;
    bool lowStock;
  } cases[] = {
      {"a sale haggled twice, a product declined, a purchase refused",
       {{"p", menu},
        {"t", sellOrganics},
        {"\r", bid},
        {" 1065\r", "\r\nWe'll buy them for 1,001 credits.\r\nYour offer [1,001] ? "},
        {" 1045\r",
         "\r\nAgreed! We'll purchase them!\r\n" + holds +
             "\r\nWe are selling up to 900.\r\nHow many holds of Fuel Ore do you want to buy [30]? "},
        {"0\r", "\r\nHow many holds of Equipment do you want to buy [30]? "},
        {"\r", "\r\nAgreed, 30 units.\r\n\r\nWe'll sell them for 2,000 credits.\r\nYour offer [2,000] ? "},
        {" 1870\r", "\r\nWe're not interested.\r\n" + kPrompt}},
       "pt\r 1065\r 1045\r0\r\r 1870\r",
       Visit::Refused,
       false},
      {"a purchase the port has too little for",
       {{"p", menu},
        {"t", "T\r\n" + holds +
                  "\r\nWe are selling up to 10.\r\nHow many holds of Equipment do you want to buy [10]? "},
        {"\r", "\r\nWe'll sell them for 500 credits.\r\nYour offer [500] ? "},
        {" 468\r", "\r\nSOLD!  Come back anytime!\r\n" + kPrompt}},
       "pt\r 468\r",
       Visit::Traded,
       true},
      {"no port",
       {{"p", "P\r\n\r\nThere is no port in this sector!\r\n" + kPrompt}},
       "p",
       Visit::NoPort,
       false},
      {"nothing to trade",
       {{"p", menu},
        {"t", "T\r\nYou don't have anything they want, and they don't have anything you can buy.\r\n" +
                  holds + kPrompt}},
       "pt",
       Visit::NothingToTrade,
       false},
      {"no turns left",
       {{"p", menu}, {"t", "T\r\n<Port>\r\n\r\nYou don't have enough turns left.\r\n" + kPrompt}},
       "pt",
       Visit::OutOfTurns,
       false},
  };
  for (const auto& c : cases) {
    VisitResult visit;
    const std::string sent = RunRoutine([&] { visit = VisitPort(qv(), policy, Var(0)); }, c.game);
    EXPECT_EQ(sent, c.sent) << c.what;
    EXPECT_EQ(visit.outcome, c.outcome) << c.what;
    EXPECT_EQ(visit.lowStock, c.lowStock) << c.what;
    EXPECT_FALSE(TimedOut()) << c.what;
  }
}

// --- The key table -----------------------------------------------------------

TEST_F(Routines, EachKeyChecksWhereTheGameStands) {
  const char* port = "Need to be orbiting the port you want to access.";
  const char* planet = "Need to be orbiting the planet you want to use.";
  const char* command = "Need to be at QV's Main command line.";
  const char* stardock = "Need to be at Stardock's Main prompt.";
  struct Case {
    std::string key;
    int context;
    std::string sector, port;
    const char* message;  // nullptr: the routine starts (and is cancelled at its first question)
  } cases[] = {
      {Alt('T'), 0, " 245", "Class 2", port},
      {Alt('P'), 2, " 245", "Class 2", port},
      {Alt('D'), 4, " 245", "Class 2", port},
      {Alt('K'), 3, " 245", "Class 2", planet},
      {Alt('O'), 0, " 245", "Class 2", planet},
      {Alt('M'), 2, " 245", "Class 2", planet},
      {Alt('L'), 3, " 245", "Class 2", command},
      {Alt('F'), 4, " 245", "Class 2", command},
      {Alt('U'), 1, " 245", "Class 2", stardock},
      {Alt('A'), 7, " 245", "Class 2", stardock},
      // The port's class is read off the sector's display.
      {Alt('C'), 1, " 245", "", nullptr},
      // Started where they may be: each asks its first question, answered
      // with ESC or an empty line.
      {Alt('T'), 1, " 245", "Class 2", nullptr},
      {Alt('C'), 1, " 245", "Class 2", nullptr},
      {Alt('K'), 1, " 245", "Class 2", nullptr},
      {Alt('O'), 1, " 245", "Class 2", nullptr},
      {Alt('L'), 1, " 245", "Class 2", nullptr},
      {Alt('A'), 4, " 245", "Class 2", nullptr},
      // On the planet already, with no planet display in sight: nothing to do.
      {Alt('M'), 3, " 245", "Class 2", nullptr},
      // Position 11 and keys of no routine do nothing.
      {ExtendedKey(64), 1, " 245", "Class 2", nullptr},
      {Alt('Q'), 1, " 245", "Class 2", nullptr},
  };
  for (const auto& c : cases) {
    drawn.clear();
    peer->TakeSent();
    qv().term.PromptContext = c.context;
    Var(18) = c.sector;
    Var(19) = c.port;
    Var(21).clear();
    Var(22).clear();
    Keys("<Esc><Enter><Esc>");
    RunAutomationRoutine(qv(), c.key);
    while (!TestKeys(platform()).Empty()) TestKeys(platform()).Read();
    EXPECT_EQ(peer->TakeSent(), "") << RoutineForKey(c.key);
    if (c.message)
      EXPECT_TRUE(Showed(c.message)) << RoutineForKey(c.key);
    else
      EXPECT_EQ(Count(" 337 14 9 Need"), 0) << RoutineForKey(c.key);
  }
  EXPECT_EQ(RoutineForKey(ExtendedKey(64)), 11);
  EXPECT_EQ(RoutineForKey(Alt('Q')), 0);
}

// The port routines judge by the newest display of the sector the ship is
// in: no port there ends them at once, a port class left from the last
// port seen does not count, and with no display in sight the sector is
// shown first.
TEST_F(Routines, PortRoutinesStartOnlyAtAPort) {
  Received("\r\nSector  : 246 in space.\r\nWarps to Sector(s) :  245\r\n" + kPrompt);
  Var(18) = " 246";
  ASSERT_EQ(Var(19), "Class 2");
  for (char key : {'T', 'P', 'C'}) {
    drawn.clear();
    RunAutomationRoutine(qv(), Alt(key));
    EXPECT_TRUE(Showed("No port here")) << key;
    EXPECT_EQ(peer->TakeSent(), "") << key;
  }
  // A sector not shown since the move: the routine asks the game first.
  Var(18) = " 300";
  // ESC at the trade's first question, once the sector has been shown.
  Keys("<until Beta, Class 1><until (?=Help)? :><Esc>");
  std::string sent = RunRoutine([&] { RunAutomationRoutine(qv(), Alt('T')); },
                                {{"d",
                                  "D\r\nSector  : 300 in space.\r\nPorts   : Beta, Class 1 (BBS)\r\n"
                                  "Warps to Sector(s) :  245\r\n" +
                                      kPrompt}});
  EXPECT_EQ(sent, "d");
  EXPECT_EQ(Var(19), "Class 1");
}

TEST_F(Routines, NothingStartsWhileTheLineIsDown) {
  // Context 0 with Alt-T gives the port message while the line is up, as the key table test shows.
  // Its absence here proves that the state of the line is checked before the context.
  qv().term.PromptContext = 0;
  peer->HangUp();
  while (platform().line.BytesWaiting()) PumpLine(qv());
  RunAutomationRoutine(qv(), Alt('T'));
  EXPECT_FALSE(Showed("Need to be orbiting the port you want to access."));
}

// --- Routines ------------------------------------------------------------------

TEST_F(Routines, PairedTradingOffersBelowThePriceWhenThePortSellsFirst) {
  // The ship comes empty: the port's first question is a purchase. The deal
  // ends after it (nothing more to buy), and the ship moves to the other port.
  // ESC once the routine docks at the other port.
  Keys("1246<Enter><until Docking><Esc>");
  std::string sent =
      RunRoutine([&] { PairedPortTrading(qv()); },
                 {{"p", "P\r\nEnter your choice [T] ? "},
                  {"t", "T\r\nHow many holds of Equipment do you want to buy [20]? "},
                  {"\r",
                   "\r\nAgreed, 20 units.\r\n\r\nWe'll sell them for 1,000 credits.\r\n"
                   "Your offer [1,000] ? "},
                  {" 935\r", "\r\nSOLD!  Come back anytime!\r\nYou have 99,065 credits." + kPrompt},
                  {"246", "246"},
                  {"\r", "\r\nSector  : 246 in space.\r\nWarps to Sector(s) :  245" + kPrompt},
                  {"p", "P\r\n<Port>\r\nDocking..."}});
  EXPECT_FALSE(TimedOut());
  EXPECT_EQ(sent, "pt\r 935\r246\rp");
  EXPECT_EQ(sent.find("1065"), std::string::npos);
  EXPECT_EQ(Var(13), "246");
}

// A run the program's closing ends (here the end of a key script) is not
// logged as an ESC.
TEST_F(Routines, ARunEndedByTheProgramClosingSaysSoInTheCapture) {
  qv().term.captureFile.reset(std::fopen("run.LOG", "wb"));
  qv().term.CaptureState = "ON";
  TestKeys(platform()).endWhenEmpty = true;
  Keys("1246<Enter><until Docking>");
  Game({{"p", "P\r\n<Port>\r\nDocking..."}});
  PairedPortTrading(qv());
  StopFeeding();
  qv().term.captureFile.reset();
  std::ifstream capture("run.LOG", std::ios::binary);
  const std::string captured((std::istreambuf_iterator<char>(capture)), std::istreambuf_iterator<char>());
  EXPECT_NE(captured.find("Paired Port Trading ended (Program closed): 1 pass"), std::string::npos)
      << captured;
}

TEST_F(Routines, PairedTradingCanBeCancelled) {
  struct Case {
    const char* keys;
  } cases[] = {{"<Esc>"}, {"1<Enter>"}, {"1  <Enter>"}};
  for (const auto& c : cases) {
    Keys(c.keys);
    auto start = Clock::now();
    PairedPortTrading(qv());
    // No game is scripted here, so a routine that went on to trade would wait for an answer that
    // never comes, and the time limit would show it.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << c.keys;
    EXPECT_EQ(peer->TakeSent(), "") << c.keys;
  }
  // An answer outside the universe is asked again.
  Keys(
      "1"
      "0<Enter>"
      "1001<Enter>"
      "<Enter>");
  // 0 and 1001 lie just outside either end of the range. The last, empty line then cancels, so a
  // routine that had accepted one of the two would give itself away by sending something.
  PairedPortTrading(qv());
  EXPECT_EQ(peer->TakeSent(), "");
}

TEST_F(Routines, SinglePortTradingEndsWhenThePortHasNothingToTrade) {
  std::string sent = RunRoutine([&] { SinglePortTrading(qv()); },
                                {{"p", "P\r\nEnter your choice [T] ? "},
                                 {"t",
                                  "T\r\nYou don't have anything they want, and they don't have anything you "
                                  "can buy.\r\n\r\nYou have 100,000 credits and 75 empty cargo holds." +
                                      kPrompt}});
  EXPECT_EQ(sent, "pt");
  EXPECT_FALSE(TimedOut());
  EXPECT_TRUE(qv().term.LineBuffer.ends_with("(?=Help)? :"));
  EXPECT_TRUE(Showed("Nothing to trade at sector 245"));
}

TEST_F(Routines, SinglePortTradingSellsThenBuysTheLastProduct) {
  // SBS: buys Organics, sells Fuel Ore and Equipment.
  Received("\r\nSector  : 245 in space.\r\nPorts   : Alpha, Class 5 (SBS)\r\nWarps to Sector(s) :  246\r\n" +
           kPrompt);
  std::string sent = RunRoutine(
      [&] { SinglePortTrading(qv()); },
      {{"p", "P\r\nEnter your choice [T] ? "},
       {"t", "T\r\nHow many holds of Organics do you want to sell [30]? "},
       {"\r", "\r\nAgreed, 30 units.\r\nWe'll buy them for 1,000 credits.\r\nYour offer [1,000] ? "},
       {" 1065\r",
        "\r\nAgreed! We'll purchase them!\r\nHow many holds of Fuel Ore do you want to buy [30]? "},
       {"0\r", "\r\nHow many holds of Equipment do you want to buy [30]? "},
       {"\r", "\r\nAgreed, 30 units.\r\nWe'll sell them for 2,000 credits.\r\nYour offer [2,000] ? "},
       {" 1870\r", "\r\nSOLD!" + kPrompt}});
  EXPECT_EQ(sent, "pt\r 1065\r0\r\r 1870\r");
  EXPECT_TRUE(Showed("Trade done"));
  EXPECT_FALSE(TimedOut());
}

TEST_F(Routines, CreditDrainerRobsUntilTheEstimateRunsOut) {
  const std::string journal = "The Trade Journals say this port has in excess of      10,000 creds.\r\n";
  const Script pass = {{"p", "P\r\nEnter your choice [T] ? "},
                       {"r", "R\r\n<Thievery>\r\n[Pause]"},
                       {"\r", "\r\n<R> Rob\r\nWhat is your choice (?=Help) "},
                       {"r", "R\r\n\r\n" + journal + "How many credits do you want to try to rob (Q=Quit) "}};
  Script game = {{"d", "D\r\nSector  : 245 in space." + kPrompt}};
  game.insert(game.end(), pass.begin(), pass.end());
  game.push_back({"5000\r", "\r\nSuccess! You have robbed 5,000 credits." + kPrompt});
  game.insert(game.end(), pass.begin(), pass.end());
  game.push_back({"5000\r", "\r\nSuccess! You have robbed 5,000 credits." + kPrompt});
  // The player answers the amount once, when the runner asks for it (the
  // "x" is the key typed ahead that the step asking for it drops).
  Keys("<until (Q=Quit)>x5000<Enter>");
  const std::string sent = RunRoutine([&] { CreditDrainer(qv()); }, game);
  EXPECT_FALSE(TimedOut());
  // 11,000 estimated: 5,000, then 5,000 (1,000 left), and the routine ends.
  EXPECT_EQ(sent, "dpr\rr5000\rpr\rr5000\r");
  EXPECT_FLOAT_EQ(qv().macro.routine.creditEstimate, 1000);
}

TEST_F(Routines, CreditDrainerEndsAtABust) {
  const std::string journal = "The Trade Journals say this port has in excess of      90,000 creds.\r\n";
  // The routine empties %10 at its start: the player is asked the amount
  // (the "x" is the key typed ahead that the step asking for it drops).
  Keys("<until (Q=Quit)>x5000<Enter>");
  std::string sent =
      RunRoutine([&] { CreditDrainer(qv()); },
                 {{"d", "D\r\nSector  : 245 in space." + kPrompt},
                  {"p", "P\r\nEnter your choice [T] ? "},
                  {"r", "R\r\n<Thievery>\r\n[Pause]"},
                  {"\r", "\r\nWhat is your choice (?=Help) "},
                  {"r", "R\r\n" + journal + "How many credits do you want to try to rob (Q=Quit) "},
                  {"5000\r", "\r\nSuddenly you're Busted!\r\nYou are fined 5,000 credits." + kPrompt}},
                 4000);
  EXPECT_EQ(sent, "dpr\rr5000\r");
  EXPECT_FALSE(TimedOut());
  EXPECT_EQ(qv().db.BustedFlags[245], 1);
}

TEST_F(Routines, StealingAsksHowMuchAndStopsAtABust) {
  const Script steal = {{"d", "D\r\nSector  : 245 in space." + kPrompt},
                        {"p", "P\r\nEnter your choice [T] ? "},
                        {"r", "R\r\n<Thievery>\r\n[Pause]"},
                        {"\r", "\r\n(R)ob this port, (S)teal product (?=Help)? "},
                        {"s", "S\r\nWhich product? (1=Fuel Ore 2=Organics 3=Equipment Q=Quit) ? "},
                        {"3", "3\r\nHow many holds of Equipment do you want to steal [75]? "}};
  struct Case {
    std::string answer;
    bool busted;
  } cases[] = {{"\r\nSuccess! You load 40 holds of Equipment into your ship." + kPrompt, false},
               {"\r\nSuddenly you're Busted!" + kPrompt, true}};
  for (const auto& c : cases) {
    qv().db.BustedFlags[245] = 0;
    Script game = steal;
    game.push_back({"40\r", c.answer});
    drawn.clear();
    // The "x" is the key typed ahead that the step asking the amount drops.
    Keys("<until steal [75]>x40<Enter>");
    std::string sent = RunRoutine([&] { StealEquipment(qv()); }, game);
    EXPECT_EQ(sent, "dpr\rs340\r");
    EXPECT_FALSE(TimedOut());
    EXPECT_EQ(IsEscape(qv().macro.AbortKey), c.busted);
    EXPECT_TRUE(Showed(c.busted ? "Busted" : "Stolen: 40 holds of Equipment")) << c.busted;
  }
}

// Sector 2, next to sector 1, with the planet to colonise, as its display
// and the command prompt there show it.
const std::string kHomestead =
    "\r\nSector  : 2 in The Federation.\r\nPlanets : (M) Homestead\r\nWarps to Sector(s) :  1 - 3\r\n"
    "\r\nCommand [TL=00:00:00]:[2] (?=Help)? : ";

TEST_F(Routines, ColonizingFromANeighbourOfSectorOneGoesStraight) {
  Var(21) = "NO ";
  Var(22) = "NO ";
  const std::string home = kHomestead;
  // The "x" is the key typed ahead that the step asking for the production drops.
  Keys("<until production?>x1<Enter><until Blasting off><Esc>");
  peer->TakeSent();
  Game({{"d", home},
        {"d", home},
        {"1", "1"},
        {"\r",
         "\r\nSector  : 1 in The Federation.\r\nPlanets : (M) Terra\r\nWarps to Sector(s) :  2 - 3\r\n"
         "\r\nCommand [TL=00:00:00]:[1] (?=Help)? : "},
        {"l", "L\r\nLand on which planet <Q to abort> ? "},
        {"1\r", "\r\nDo you wish to (T)ake colonists or (Q) to leave) "},
        {"t", "T\r\nHow many groups of Colonists do you want to take ([75] empty holds) ? "},
        {"\r", "\r\nThe colonists file aboard." + std::string("\r\nCommand [TL=00:00:00]:[1] (?=Help)? : ")},
        {"2", "2"},
        {"\r", home},
        {"l", "L\r\nLanding sequence engaged...\r\nPlanet command (?=help) [D] "},
        {"s", "S\r\nDo you wish to display the planet? "},
        {"n", "No\r\n(L)eave or (T)ake Colonists? [L] "},
        {"l", "Leave\r\n(1=Fuel Ore 2=Organics 3=Equipment) Put them to work in which production? "},
        {"1\r", "\r\nHow many groups of Colonists do you want to leave ([75] on board) ? "},
        {"\r", "\r\nDone.\r\nPlanet command (?=help) [D] "},
        {"q", "Q\r\nBlasting off from Homestead." + home}});
  ColonizePlanet(qv());
  StopFeeding();
  const std::string sent = peer->TakeSent();
  // No question of the autopilot is answered on either leg, and the ship
  // lands at home without the planet list.
  EXPECT_TRUE(sent.starts_with("dd1\rl1\rt\r2\rlsnl1\r\rq")) << sent;
}

TEST_F(Routines, ColonizingWithoutTurnsLeftSaysSoInsteadOfLandingAtHome) {
  Var(21) = "NO ";
  Var(22) = "NO ";
  const std::string home = kHomestead;
  const std::string sent =
      RunRoutine([&] { ColonizePlanet(qv()); },
                 {{"d", home},
                  {"d", home},
                  {"1", "1"},
                  {"\r", "\r\nYou don't have enough turns left.\r\nCommand [TL=00:00:00]:[2] (?=Help)? : "}});
  EXPECT_EQ(sent, "dd1\r");
  EXPECT_FALSE(TimedOut());
  EXPECT_TRUE(Showed("Out of turns"));
}

TEST_F(Routines, ThePlanetRoutinesEndWhereThereIsNoPlanet) {
  Var(22) = "NO ";
  const Script game = {{"d", "D" + kDisplay + kPrompt},
                       {"l", "L\r\n\r\nThere isn't a planet in this sector.\r\n" + kPrompt}};
  struct Case {
    const char* what;
    const char* keys;
    std::function<void()> routine;
  } cases[] = {
      {"upkeep", "", [&] { MaintainPlanet(qv()); }},
      {"planet trader", "SF", [&] { PlanetTrader(qv()); }},
  };
  for (const auto& c : cases) {
    drawn.clear();
    Keys(c.keys);
    EXPECT_EQ(RunRoutine(c.routine, game), "dl") << c.what;
    EXPECT_FALSE(TimedOut()) << c.what;
    EXPECT_TRUE(Showed("No planet here")) << c.what;
  }
}

// The talk at the tavern up to the Underground's door: the grimy trader's
// answer to the payment, then `more`.
using Talk = std::vector<std::pair<std::string, std::string>>;
Talk Underground(const std::string& paid, Talk more) {
  Talk s = {{"T", "T" + kTavern},
            {"t", "T\r\nThe grimy trader looks up from his drink.\r\n> "},
            {"Underground\r", "\r\nThe grimy trader grins. \"So you want to know about it?\" "},
            {"Y", "Yes\r\n\"Are you sure you want in?\" "},
            {"Y", "Yes\r\nThat will cost you 2,000 credits. Will you pay? "},
            {"Y", "Yes\r\n" + paid + "\r\n> "},
            {"\r", "\r\n" + kTavern},
            {"q", "Q" + kStarDock},
            {"u", "U\r\nWhat is the password? Give your reply : "}};
  s.insert(s.end(), more.begin(), more.end());
  return s;
}

TEST_F(Routines, UndergroundGetsThePasswordItFetched) {
  qv().term.PromptContext = 4;
  Var(16) = "777";
  qv().macro.routine.undergroundPassword.clear();
  std::string sent = RunRoutine(
      [&] { UnlockUnderground(qv()); },
      Underground("He slips you a greasy note.\r\nThe password for today is: NEBULA12.",
                  {{"NEBULA12\r", "\r\nIs that your final word? "},
                   {"y", "Yes\r\n<Underground>\r\nLeave a new password for your friends, or \"?\" > "},
                   {"'\r", "\r\nWhat do you want here (?)"},
                   {"?", "?\r\n<Q> Back to the StarDock\r\nWhat do you want here (?)"}}));
  EXPECT_FALSE(TimedOut());
  EXPECT_EQ(sent.find("777"), std::string::npos) << sent;
  ASSERT_TRUE(
      sent.starts_with("TtUnderground\rYYY\rqu"
                       "NEBULA12\ry"))
      << sent;
  // A new password of 35 characters with codes 35 to 64, then "    '".
  const std::string fresh = sent.substr(std::string("TtUnderground\rYYY\rquNEBULA12\ry").size(), 40);
  for (char c : fresh.substr(0, 35)) EXPECT_TRUE(c >= 35 && c <= 64) << static_cast<int>(c);
  EXPECT_EQ(fresh.substr(35), "    '");
  EXPECT_TRUE(sent.ends_with("'\r?"));
  EXPECT_EQ(qv().macro.routine.undergroundPassword, "NEBULA12");
}

TEST_F(Routines, DisruptorCountsAreChecked) {
  // An empty or blank answer means that the player changed his mind and is accepted without a
  // word. Zero and letters are mistakes and bring up the message. Nothing is sent in any of the
  // four cases.
  struct Case {
    const char* keys;
    bool complained;
  } cases[] = {{"<Enter>", false}, {" <Enter>", false}, {"0<Enter>", true}, {"ab<Enter>", true}};
  for (const auto& c : cases) {
    drawn.clear();
    Keys(c.keys);
    LaunchDisruptors(qv());
    EXPECT_EQ(peer->TakeSent(), "") << c.keys;
    EXPECT_EQ(Showed("A number from 1 to 99, please."), c.complained) << c.keys;
  }
}

TEST_F(Routines, DisruptorsLaunchAsOftenAsAskedWithOneTargetAndSayWhyTheyStopped) {
  auto launch = [](const std::string& target, const std::string& result) -> Script {
    return {{"w", "W\r\nYou have 3 Mine Disruptors. Do you want to launch one ? "},
            {"Y", "Yes\r\nInto which adjacent sector (Q=Quit) "},
            {target, target},
            {"\r", "\r\n" + result + kComputer}};
  };
  const Script noneLeft = {{"w", "W\r\nYou do not have any Mine Disruptors!" + kComputer}};
  struct Case {
    const char* what;
    int asked;
    std::string target;
    int launches;  // the game's launches, then what ends them
    Script end;
    std::string sent, message;
  } cases[] = {
      {"as many as asked",
       3,
       "246",
       3,
       {},
       "cwY246\rwY246\rwY246\rq",
       "3 disruptors launched into sector 246"},
      // The game had only three: the fourth question never comes.
      {"none left", 4, "246", 3, noneLeft, "cwY246\rwY246\rwY246\rwq",
       "No Mine Disruptors left: 3 disruptors launched into sector 246"},
      {"a sector that is not next to this one", 2, "999", 0, launch("999", "That is not an adjacent sector."),
       "cwY999\rq", "Sector 999 is not next to sector 245: 0 disruptors launched into sector 999"},
  };
  for (const auto& c : cases) {
    Script game = {{"c", "C\r\n<Computer activated>" + kComputer}};
    for (int i = 0; i < c.launches; ++i) {
      const Script one = launch(c.target, "Disruptor launched into sector " + c.target + ".");
      game.insert(game.end(), one.begin(), one.end());
    }
    game.insert(game.end(), c.end.begin(), c.end.end());
    game.push_back({"q", "Q\r\n<Computer deactivated>" + kPrompt});
    drawn.clear();
    // The "x" is the key typed ahead that the step asking for the sector drops.
    Keys(std::to_string(c.asked) + "<Enter><until (Q=Quit)>x" + c.target + "<Enter>");
    EXPECT_EQ(RunRoutine([&] { LaunchDisruptors(qv()); }, game), c.sent) << c.what;
    EXPECT_FALSE(TimedOut()) << c.what;
    EXPECT_TRUE(Showed(c.message)) << c.what;
  }
}

TEST_F(Routines, PhotonTargetIsAskedAndThenEntered) {
  Var(15) = "  12 >  245";
  Keys("<until (Enter=Abort)>x246<Enter>");
  const std::string sent =
      RunRoutine([&] { FirePhoton(qv()); },
                 {{"c", "C" + kComputer},
                  {"p", "P\r\nYou have 2 Photon Missiles. Do you want to launch one ? "},
                  {"y", "Yes\r\nEnter an adjacent sector to fire into (Enter=Abort)"},
                  {"246", "246"},
                  {"\r", "\r\nPhoton Missile launched into sector 246!" + kComputer},
                  {"q", "Q" + kPrompt},
                  {"246", "246"},
                  {"\r", "\r\nSector  : 246 in space.\r\nWarps to Sector(s) :  245" + kPrompt}});
  EXPECT_EQ(sent, "cpy246\rq246\r");
  EXPECT_FALSE(TimedOut());
  EXPECT_TRUE(Showed("Photon fired into sector 246"));
}

TEST_F(Routines, APhotonThatCannotGoSaysWhyAndTheShipStays) {
  struct Case {
    const char* what;
    Script game;
    std::string keys, sent, message;
  } cases[] = {
      {"none left",
       {{"c", "C" + kComputer},
        {"p", "P\r\nYou do not have any Photon Missiles!" + kComputer},
        {"q", "Q" + kPrompt}},
       "",
       "cpq",
       "No Photon Missiles left"},
      {"a sector that is not next to this one",
       {{"c", "C" + kComputer},
        {"p", "P\r\nYou have 2 Photon Missiles. Do you want to launch one ? "},
        {"y", "Yes\r\nEnter an adjacent sector to fire into (Enter=Abort)"},
        {"999", "999"},
        {"\r", "\r\nThat is not an adjacent sector." + kComputer},
        {"q", "Q" + kPrompt}},
       "<until (Enter=Abort)>x999<Enter>",
       "cpy999\rq",
       "Sector 999 is not next to sector 245"},
  };
  for (const auto& c : cases) {
    drawn.clear();
    if (!c.keys.empty()) Keys(c.keys);
    EXPECT_EQ(RunRoutine([&] { FirePhoton(qv()); }, c.game), c.sent) << c.what;
    EXPECT_FALSE(TimedOut()) << c.what;
    EXPECT_TRUE(Showed(c.message)) << c.what;
    EXPECT_FALSE(Count("Photon fired")) << c.what;
  }
}

TEST_F(Routines, LoweringAlignmentCountsItsPasses) {
  qv().term.PromptContext = 4;
  const Script pass = {{"t", "T\r\nThe grimy trader looks up from his drink.\r\n> "},
                       {"shit\r", "\r\nThe grimy trader frowns at your words.\r\n> "},
                       {"\r", "\r\n" + kTavern}};
  Script game = {{"t", "T" + kTavern}};
  for (int i = 0; i < 2; ++i) game.insert(game.end(), pass.begin(), pass.end());
  game.push_back({"q", "Q" + kStarDock});
  peer->TakeSent();
  Game(game);
  Keys("2<Enter>");
  LowerAlignment(qv());
  StopFeeding();
  // The first "t" enters the tavern and is not part of a pass. Each of the two passes is then "t",
  // the word and an empty line that ends the talk, and "q" leaves the tavern once at the end.
  EXPECT_EQ(peer->TakeSent(), "ttshit\r\rtshit\r\rq");
  EXPECT_EQ(Count(" 12 0 -1"), 1);
  EXPECT_EQ(Count(" 12 0 -2"), 0);
  EXPECT_TRUE(Showed("All done"));
  // The routine has to put WatchMode back to 0 itself when it has finished.
  EXPECT_EQ(qv().term.WatchMode, 0);
  // An answer that reads 0 (or none) sends nothing.
  for (const char* keys : {"0<Enter>", "<Enter>"}) {
    Keys(keys);
    LowerAlignment(qv());
    EXPECT_EQ(peer->TakeSent(), "") << keys;
  }
}

TEST_F(Routines, PlanetTraderStopsWhenThePlanetRunsLow) {
  Var(22) = "NO ";
  const std::string display =
      "\r\nSector  : 245 in space.\r\nPlanets : (M) Homestead\r\nWarps to Sector(s) :  246" + kPrompt;
  Keys("SF");
  // The capture file is on: the run's line there says why it ended.
  qv().term.captureFile.reset(std::fopen("run.LOG", "wb"));
  qv().term.CaptureState = "ON";
  std::string sent =
      RunRoutine([&] { PlanetTrader(qv()); },
                 {{"d", display},
                  {"l",
                   "L\r\nPlanet #2 in sector 245: Homestead\r\n"
                   "Fuel Ore           120        12    40        20\r\nPlanet command (?=help) [D] "},
                  {"t", "T\r\nDo you wish to display the planet? "},
                  {"n", "No\r\n(T)ake or (L)eave Product? [T] "},
                  {"t", "Take\r\nWhich product (1=Fuel Ore 2=Organics 3=Equipment) do you want ? "},
                  {" 1", "1\r\nHow many holds of Fuel Ore do you want to take ([75] empty holds) ? "},
                  {"0\r", "\r\nPlanet command (?=help) [D] "}});
  EXPECT_EQ(sent, "dltnt 10\r");
  EXPECT_TRUE(Showed("Sorry, this commodity has run low. Aborting macro."));
  qv().term.captureFile.reset();
  std::ifstream capture("run.LOG", std::ios::binary);
  const std::string captured((std::istreambuf_iterator<char>(capture)), std::istreambuf_iterator<char>());
  EXPECT_NE(
      captured.find("Planet Trader ended (Sorry, this commodity has run low. Aborting macro.): 0 passes"),
      std::string::npos)
      << captured;
  EXPECT_EQ(qv().macro.routine.LandMacro, "{send l}{[D]}");
}

TEST_F(Routines, AutopilotLegsAnswerStopsAndMines) {
  peer->TakeSent();
  Game({{"w",
         "\r\nStop in this sector (Y,N,E,I,R,S,D,P,?) (?=Help) [N] ? \r\n"
         "Mined Sector: Do you wish to Avoid this sector in the future? (Y/N) \r\nx"}});
  qv().macro.ResponderMode = 24;
  MacroRunner(qv(), "{send w}{x}");
  StopFeeding();
  EXPECT_EQ(peer->TakeSent(), "w\rN");
  EXPECT_EQ(qv().macro.ResponderMode, 0);
}

TEST_F(Routines, EscStopsARoutineAtOnce) {
  // The port echoes the docking and never answers: ESC ends the wait, and
  // nothing more is sent.
  Keys("1246<Enter><until Docking><Esc>");
  EXPECT_EQ(RunRoutine([&] { PairedPortTrading(qv()); }, {{"p", "P\r\n<Port>\r\nDocking..."}}), "p");
  EXPECT_FALSE(TimedOut());
  EXPECT_TRUE(IsEscape(qv().macro.AbortKey));
}

}  // namespace

namespace {

// --- Closing keys and ESC ------------------------------------------------------

TEST_F(Routines, AClosingKeyGoesOnlyWhenItsOpeningKeyWent) {
  struct Case {
    const char* what;
    int context;
    const char* keys;
    Script game;
    std::function<void()> routine;
    std::string sent;
  } cases[] = {
      // ESC typed ahead of the first step: neither the computer's "c" nor
      // the tavern's "t" goes, so neither "q" may (at the main prompt it
      // would ask whether to quit the game).
      {"disruptors, ESC ahead", 1, "2<Enter><Esc>", {}, [&] { LaunchDisruptors(qv()); }, ""},
      {"alignment, ESC ahead", 4, "2<Enter><Esc>", {}, [&] { LowerAlignment(qv()); }, ""},
      // ESC in the middle of a talk with the grimy trader (he has not
      // answered): no "q" into his line.
      {"alignment, ESC mid-talk",
       4,
       "3<Enter><until drink.><until shit><Esc>",
       {{"t", "T" + kTavern},
        {"t", "T\r\nThe grimy trader looks up from his drink.\r\n> "},
        {"shit\r", "shit"}},
       [&] { LowerAlignment(qv()); },
       "ttshit\r"},
      // ESC while the game stands at the tavern's prompt: the "q" back to
      // the StarDock goes.
      {"alignment, ESC at the tavern",
       4,
       "3<Enter><until is out.><until (?) ? ><Esc>",
       {{"t", "T" + kTavern}, {"t", "T\r\nThe grimy trader is out." + kTavern}},
       [&] { LowerAlignment(qv()); },
       "ttshit\rq"},
  };
  for (const auto& c : cases) {
    qv().term.PromptContext = c.context;
    drawn.clear();
    Keys(c.keys);
    EXPECT_EQ(RunRoutine(c.routine, c.game), c.sent) << c.what;
    EXPECT_FALSE(TimedOut()) << c.what;
    EXPECT_FALSE(Showed("All done")) << c.what;
  }
}

TEST_F(Routines, EscCancelsTheRoutinesQuestions) {
  struct Case {
    const char* keys;
    std::function<void()> routine;
    int context;
  } cases[] = {
      {"1<Esc>", [&] { PairedPortTrading(qv()); }, 1},
      {"<Esc>", [&] { SellStealMove(qv()); }, 1},
      {"4<Esc>", [&] { LaunchDisruptors(qv()); }, 1},
      {"12<Esc>", [&] { LowerAlignment(qv()); }, 4},
  };
  for (const auto& c : cases) {
    qv().term.PromptContext = c.context;
    Keys(c.keys);
    const auto start = Clock::now();
    c.routine();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << c.keys;
    EXPECT_EQ(peer->TakeSent(), "") << c.keys;
    EXPECT_TRUE(TestKeys(platform()).Empty()) << c.keys;
  }
}

// An older password further up History is not this visit's: when the grimy
// trader names none now, the one found on the last visit is tried.
TEST_F(Routines, TheUndergroundPasswordIsTheOneNamedOnThisVisit) {
  qv().term.PromptContext = 4;
  qv().macro.routine.undergroundPassword = "KEPT7";
  Received("The password for today is: STALE1.\r\n" + kStarDock);
  // ESC once the game has had the routine's answer to its password question.
  Keys("<until Wrong password><Esc>");
  std::string sent = RunRoutine([&] { UnlockUnderground(qv()); },
                                Underground("\"Then get lost.\"", {{"KEPT7\r", "\r\nWrong password."}}));
  EXPECT_FALSE(TimedOut());
  EXPECT_NE(sent.find("KEPT7\r"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("STALE1"), std::string::npos) << sent;
}

// A port whose guards caught the player before: the robbing routines say so
// and rob nothing; one that keeps him away without a [Pause] ends them too.
TEST_F(Routines, RobbingABustedPortEndsWithAMessage) {
  qv().db.BustedFlags[245] = 1;
  std::string sent = RunRoutine([&] { StealEquipment(qv()); }, {{"d", "D" + kDisplay + kPrompt}});
  EXPECT_EQ(sent, "d");
  EXPECT_TRUE(Showed("This port busted you before"));
  qv().db.BustedFlags[245] = 0;
  drawn.clear();
  sent = RunRoutine(
      [&] { CreditDrainer(qv()); },
      {{"d", "D" + kDisplay + kPrompt},
       {"p", "P\r\nEnter your choice [T] ? "},
       {"r",
        "R\r\n<Thievery>\r\nThe guards recognise you from your last visit and keep you away." + kPrompt}});
  EXPECT_EQ(sent, "dpr");
  EXPECT_FALSE(TimedOut());
  EXPECT_TRUE(Showed("The port's guards keep you away"));
}

}  // namespace

namespace {

// A sector that is not next to this one: refused before anything is sent
// when the sector's display shows its warps, and when the game offers its
// autopilot instead of a warp, that is declined and the run ends.
TEST_F(Routines, PairTradingNeedsANeighbouringSector) {
  Keys("1777<Enter>");
  EXPECT_EQ(RunRoutine([&] { PairedPortTrading(qv()); }, {}), "");
  EXPECT_TRUE(Showed("Sector 777 is not next to sector 245"));
  // Warps not in sight: the move is tried, and the autopilot declined.
  Received("\r\nSector  : 245 in space.\r\nPorts   : Alpha, Class 2 (BSB)\r\n" + kPrompt);
  Keys("1777<Enter>");
  const std::string sent = RunRoutine(
      [&] { PairedPortTrading(qv()); },
      {{"p", "P\r\nEnter your choice [T] ? "},
       {"t", "T\r\nYou don't have anything they want, and they don't have anything you can buy." + kPrompt},
       {"777", "777"},
       {"\r",
        "\r\nThe shortest path (3 hops, 9 turns) from sector 245 to sector 777 is:\r\n"
        "245 > 300 > 500 > 777\r\n\r\nEngage the Autopilot? (Y/N/Single step/Express) [Y] "},
       {"N", "No" + kPrompt}},
      6000);
  EXPECT_EQ(sent, "pt777\rN");
  EXPECT_FALSE(TimedOut());
  EXPECT_TRUE(Showed("Sector 777 is not next to sector 245"));
}

// The line drops in the middle of a run: the routine ends there, says so,
// and gives its summary.
TEST_F(Routines, ADroppedLineEndsARunWithAWord) {
  qv().macro.routineRunning = true;
  Keys("1246<Enter>");
  std::thread drop([this] {
    for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
      if (peer->Sent().find("pt") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    peer->Push("T\r\n<Port>\r\n");
    peer->HangUp();
  });
  std::string sent = RunRoutine([&] { PairedPortTrading(qv()); }, {{"p", "P\r\nEnter your choice [T] ? "}});
  drop.join();
  qv().macro.routineRunning = false;
  EXPECT_FALSE(TimedOut());
  EXPECT_TRUE(Showed("Line dropped"));
  EXPECT_TRUE(Showed("1 pass, 0 credits gained, 0 turns used"));
}

}  // namespace

namespace {

// The run's summary counts in the player's words: one of a kind is singular.
TEST_F(Routines, TheSummarySaysWhatTheRunDid) {
  struct Case {
    int passes;
    int64_t credits, turns;
    const char* summary;
  } const cases[] = {
      {1, 1500, 1, "1 pass, 1,500 credits gained, 1 turn used, 1,500 credits a turn"},
      {12, 20000, 40, "12 passes, 20,000 credits gained, 40 turns used, 500 credits a turn"},
      {0, 0, 0, "0 passes, 0 credits gained, 0 turns used"},
  };
  for (const Case& c : cases) {
    RunAccount& a = qv().macro.routine.run;
    a = RunAccount{};
    a.passes = c.passes;
    a.firstCredits = 100000;
    a.lastCredits = 100000 + c.credits;
    a.firstTurns = 500;
    a.lastTurns = 500 - c.turns;
    EXPECT_EQ(RunSummary(qv()), c.summary);
  }
}

}  // namespace
