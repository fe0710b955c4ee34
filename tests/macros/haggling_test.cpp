// Haggling: the port's figure read off its offer prompt, the first offer and
// the counter-offers, and the runner answering the port's questions.
#include "macros/haggling.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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

class Haggling : public MacroFixture {};

TEST_F(Haggling, FirstOfferRoundsHalfToEvenInSinglePrecision) {
  struct Case {
    const char* line;
    const char* sign;
    float percentage;
    const char* offer;
  } cases[] = {
      {"Your offer [1,234] ? ", "+", kSellPercentage, " 1302"},  // 1301.87
      {"Your offer [1,234] ? ", "-", kBuyPercentage, " 1178"},   // 1178.47
      {"Your offer [45] ? ", "+", kSellPercentage, " 47"},       // 47.475
      {"Your offer [1000] ? ", "-", kBuyPercentage, " 955"},
      {"Your offer [100] ? ", "+", kSellPercentage, " 106"},  // 105.5 to the even neighbour
      {"Your offer [300] ? ", "-", kBuyPercentage, " 286"},   // 286.5 likewise
      {"Your offer [2,765] ? ", "+", kSellPercentage, " 2917"},
      // Figures above 32,767 keep their value.
      {"Your offer [40,000] ? ", "+", kSellPercentage, " 42200"},
      {"Your offer [1,234,567] ? ", "-", kBuyPercentage, " 1179012"},  // 1179011.5 in single precision
      {"Your offer [0] ? ", "+", kSellPercentage, " 0"},
      // Any sign but "+" offers below the figure.
      {"Your offer [1000] ? ", "", kBuyPercentage, " 955"},
  };
  for (const auto& c : cases) {
    qv().term.PromptTable[17] = "old";
    EXPECT_TRUE(ComputeOffer(qv(), c.sign, c.percentage, c.line));
    EXPECT_EQ(qv().term.PromptTable[17], c.offer) << c.line << c.sign;
  }
  qv().term.PromptTable[17] = "old";
  EXPECT_FALSE(ComputeOffer(qv(), "+", kSellPercentage, "How many holds [20"));
  EXPECT_EQ(qv().term.PromptTable[17], "old");
}

TEST_F(Haggling, CounterOffersMoveTowardsTheFigureAndAreCutTowardsZero) {
  struct Case {
    const char* sign;
    const char* from;
    std::vector<std::string> next;
  } cases[] = {
      {"+", " 47", {" 46"}},                  // 46.436
      {"-", " 955", {" 966", " 977"}},        // 966.46, 977.59
      {"+", " 42200", {" 41693", " 41192"}},  // above 32,767
      {"", " 1000", {" 988"}},                // an empty sign sells
      {"+", " 0", {" 0"}},
      {"-", "", {" 0"}},
  };
  for (const auto& c : cases) {
    qv().macro.HaggleSign = c.sign;
    qv().term.PromptTable[17] = c.from;
    for (const auto& n : c.next) {
      EXPECT_EQ(CounterOffer(qv()), n) << c.from;
      EXPECT_EQ(qv().term.PromptTable[17], n);
    }
  }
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
    EXPECT_EQ(peer->TakeSent(), "75\r 955\r 966\r 977\rx") << chunk;
    EXPECT_EQ(qv().term.PromptTable[17], " 977");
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
  peer->Push("42200\r\nWe'll buy them for 40,500 credits.\r\nYour offer [40,500] ? 41693\r\n");
  peer->Push("Agreed! We'll purchase them!\r\n");
  MacroRunner(qv(), "{send ;}{] ?}{HAGGLE +}{%4}");
  EXPECT_EQ(peer->TakeSent(), "\r 42200\r 41693\r");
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
  Keys("<wait 200><Esc>");
  peer->Push("Your offer [1,000] ? ");
  MacroRunner(qv(), "{send ;}{] ?}{haggle +}{never}");
  EXPECT_EQ(peer->TakeSent(), "\r 1055\r");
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
  ASSERT_TRUE(ComputeOffer(qv(), "+", kSellPercentage, qv().term.LineBuffer));
  EXPECT_EQ(qv().term.PromptTable[17], " 2917");
}

}  // namespace
