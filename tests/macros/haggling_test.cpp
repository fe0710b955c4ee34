// Haggling: the port's figure read off its offer prompt, the first offer and
// the counter-offers, and the runner answering the port's questions.
#include "macros/haggling.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text.h"
#include "macros/macro_fixture.h"
#include "macros/macro_runner.h"
#include "terminal/terminal.h"

namespace {

TEST(OfferFigure, ReadsTheBracketedFigureWithEveryThousandsSeparator) {
  struct Case {
    const char* line;
    std::optional<int64_t> figure;
  } cases[] = {
      {"Your offer [2,765] ? ", 2765},
      {"Your offer [1,234,567] ? ", 1234567},
      {"Your offer [40000] ? ", 40000},
      {"Your offer [ 45 ] ? ", 45},
      // Without "[" the line is read from its start up to its "]".
      {"45] ?", 45},
      {"Your offer [abc] ? ", 0},
      {"Your offer [] ? ", 0},
      // The first "[" and the first "]" after it.
      {"[12] and [34]", 12},
      {"Your offer [2,765", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(OfferFigure(c.line), c.figure) << c.line;
}

class Haggling : public MacroFixture {
 protected:
  std::string& Var17() { return qv().term.PromptTable[17]; }
  static int64_t NumberOf(const std::string& text) { return ReadWholeNumber(text).value_or(-1); }
};

// The offers of one deal, as the port's figure moves: the steps from the
// first figure, never one worse for the player than the figure of the
// moment, then the figure itself, and no more than the most offers.
TEST_F(Haggling, OffersStepTowardsTheFigureAndNeverPassIt) {
  struct Case {
    const char* sign;
    long first;
    std::vector<long> figures;  // the port's figure at each later question
    std::vector<long> offers;
  } cases[] = {
      // A sale: 6.5 %, 4.5 %, 3 % and 1 % above the first figure, cut down.
      {"+", 1000, {1001, 1001, 1002, 1002}, {1065, 1045, 1030, 1010, 1002}},
      // A purchase: as far below it, rounded up.
      {"-", 1000, {999, 999, 998, 998}, {935, 955, 970, 990, 998}},
      // The port's figure passes a step: the figure is offered instead.
      {"+", 1000, {1050, 1050}, {1065, 1050, 1050}},
      {"-", 2000, {1900}, {1870, 1900}},
      // Small figures: a step that would repeat the last offer is passed over.
      {"-", 26, {26, 26}, {25, 26, 26}},
      {"+", 45, {45, 45}, {47, 46, 45}},
      // Thousands separators, and figures past 32,767.
      {"+", 40000, {40040}, {42600, 41800}},
      {"+", 0, {0}, {0, 0}},
  };
  auto prompt = [](long figure) { return "Your offer [" + std::to_string(figure) + "] ? "; };
  for (const auto& c : cases) {
    ASSERT_TRUE(FirstOffer(qv(), c.sign, prompt(c.first)));
    std::vector<long> made = {static_cast<long>(NumberOf(Var17()))};
    for (long figure : c.figures) {
      ASSERT_TRUE(NextOffer(qv(), prompt(figure)));
      made.push_back(static_cast<long>(NumberOf(Var17())));
    }
    EXPECT_EQ(made, c.offers) << c.sign << c.first;
    EXPECT_EQ(qv().macro.HaggleSign, c.sign);
  }
  // The tenth offer is the last: the haggle gives up at the next question.
  ASSERT_TRUE(FirstOffer(qv(), "+", "Your offer [2,765] ? "));
  EXPECT_EQ(Var17(), " 2944");
  for (int offers = 1; offers < kMostOffers; ++offers) EXPECT_TRUE(NextOffer(qv(), "Your offer [2,767] ? "));
  Var17() = "kept";
  EXPECT_FALSE(NextOffer(qv(), "Your offer [2,767] ? "));
  EXPECT_EQ(Var17(), "kept");
  EXPECT_TRUE(qv().macro.haggle.gaveUp);
  // A line without a figure opens no haggle.
  EXPECT_FALSE(FirstOffer(qv(), "+", "How many holds [20"));
  EXPECT_EQ(Var17(), "kept");
}

// A port that asks three times before it sells, the way the game writes it:
// colours inside the prompt, our offer echoed, a new figure each round.
std::string PortRounds(const std::vector<std::string>& figures, const std::string& last) {
  std::string s;
  for (const auto& f : figures) {
    s += "\x1b[32mWe'll sell them for \x1b[1;33m" + f + "\x1b[0;32m credits.\r\n";
    s += "\x1b[35mYour offer [\x1b[1;33m" + f + "\x1b[0;35m] ? ";
    s += "999\r\n";  // the echo of an offer
  }
  return s + last;
}

TEST_F(Haggling, HaggleSendsTheFirstOfferAndAnswersEveryLaterQuestion) {
  // However the game's text is cut into reads (the trailing blank of the
  // prompt in a later read, one byte at a time), each question is answered
  // once, the first only marked.
  for (size_t chunk : {0u, 1u, 3u, 7u}) {
    peer->SetChunk(chunk);
    qv().term.LineBuffer.clear();
    peer->TakeSent();
    peer->Push("How many holds of Equipment do you want to buy [75]? ");
    peer->Push(PortRounds({"1,000", "990", "985"}, "\x1b[32mSOLD!  Come back anytime!\r\n"));
    MacroRunner(qv(), "{send 75;}{] ?}{haggle -}{SOLD!}{send x}");
    EXPECT_EQ(peer->TakeSent(), "75\r 935\r 955\r 970\rx") << chunk;
    EXPECT_EQ(qv().term.PromptTable[17], " 970");
    EXPECT_EQ(qv().macro.ResponderMode, 0);
    EXPECT_EQ(qv().macro.HaggleSign, "-");
    // The answered questions stand in History as the game wrote them: the
    // responder keeps its marks to itself.
    for (int i = 1; i <= qv().term.historyCount; ++i) {
      const std::string& line = HistoryLine(qv(), i);
      if (line.rfind("Your offer [", 0) == 0) {
        EXPECT_EQ(line, line.substr(0, line.find("] ? ") + 4) + "999");
      }
    }
  }
}

TEST_F(Haggling, SellingAboveThirtyTwoThousandAndAVariableWait) {
  qv().term.PromptTable[4] = "purchase them!";
  peer->Push("\x1b[35mYour offer [\x1b[1;33m40,000\x1b[0;35m] ? ");
  peer->Push("42600\r\nWe'll buy them for 40,040 credits.\r\nYour offer [40,040] ? 41800\r\n");
  peer->Push("Agreed! We'll purchase them!\r\n");
  MacroRunner(qv(), "{send ;}{] ?}{HAGGLE +}{%4}");
  EXPECT_EQ(peer->TakeSent(), "\r 42600\r 41800\r");
}

// A port that keeps asking, whatever it is offered: HAGGLE makes its most
// offers and then gives up, saying so, with the game left at its question.
TEST_F(Haggling, APortThatKeepsAskingIsGivenUpOn) {
  peer->Push("Your offer [1,000] ? ");
  std::string asks;
  for (int i = 0; i < 3 * kMostOffers; ++i)
    asks += "\r\nWe'll buy them for 1,000 credits.\r\nYour offer [1,000] ? ";
  peer->Push(asks);
  const auto start = std::chrono::steady_clock::now();
  MacroRunner(qv(), "{send ;}{] ?}{haggle +}{never}{send more}{x}");
  StopFeeding();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  const std::string sent = peer->TakeSent();
  EXPECT_EQ(static_cast<int>(std::count(sent.begin(), sent.end(), '\r')) - 1, kMostOffers) << sent;
  EXPECT_EQ(sent.find("more"), std::string::npos);
  // None of them worse for the player than the port's 1,000.
  std::istringstream offers(sent);
  for (std::string offer; std::getline(offers, offer, '\r');) {
    if (offer.empty()) continue;
    EXPECT_GE(NumberOf(offer), 1000) << offer;
  }
  EXPECT_TRUE(Showed("The port kept asking: haggling gave up after 10 offers."));
}

TEST_F(Haggling, TheTradeQuestionEndsAStepInModeThirtyFive) {
  // Mode 35 is the single-port routine's: the port's next question (the
  // command prompt, "[N] ") ends the step, offers are answered on the way.
  qv().macro.ResponderMode = 35;
  qv().macro.HaggleSign = "+";
  qv().term.PromptTable[17] = " 1000";
  qv().macro.TradeEnded.clear();
  peer->Push("Your offer [950] ? 1000\r\nCommand [TL=00:00:00]:[5] (?=Help)? ");
  MacroRunner(qv(), "{send %17;}{never}{send next}");
  // The step's first question was answered by the step itself and is only
  // marked; the command prompt's ")? " ends the step.
  EXPECT_EQ(peer->TakeSent(), " 1000\rnext");
  EXPECT_EQ(qv().macro.TradeEnded, "X");
}

TEST_F(Haggling, EscDuringHagglingStopsAtOnce) {
  // ESC once the port has the first offer (it echoes it).
  Keys("<until 1065><Esc>");
  peer->Push("Your offer [1,000] ? ");
  Game({{" 1065\r", " 1065"}});
  MacroRunner(qv(), "{send ;}{] ?}{haggle +}{never}");
  StopFeeding();
  EXPECT_EQ(peer->TakeSent(), "\r 1065\r");
  EXPECT_TRUE(IsEscape(qv().macro.AbortKey));
  EXPECT_EQ(qv().macro.ResponderMode, 0);
}

// The first offer read off a real port's prompt, colours and separator included.
TEST_F(Haggling, RealPortPrompt) {
  std::filesystem::path file = std::filesystem::path(QV_GAMETEXT_DIR) /
                               "mrdon-twist_integration-parsing_sector_and_port_data@ff2ed7f.txt";
  std::ifstream in(file, std::ios::binary);
  if (!in) GTEST_SKIP() << "no " << file;
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  size_t at = text.find("\\x1b[35mYour offer [");
  ASSERT_NE(at, std::string::npos);
  std::string line = text.substr(at, text.find('\n', at) - at);
  // The capture writes ESC as the four characters \x1b.
  std::string bytes;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 4, "\\x1b") == 0) {
      bytes += '\x1b';
      i += 3;
    } else {
      bytes += line[i];
    }
  }
  TerminalFeed(qv(), bytes);
  EXPECT_EQ(qv().term.LineBuffer, "Your offer [2,765] ? ");
  ASSERT_TRUE(FirstOffer(qv(), "+", qv().term.LineBuffer));
  EXPECT_EQ(qv().term.PromptTable[17], " 2944");
}

}  // namespace
