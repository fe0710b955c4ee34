// The macro language and its runner against an in-memory line: what each
// element sends, what it waits for, what it does to the variables, and how a
// run ends (used up, ESC, a fault in the macro, a dropped line).
#include "macros/macro_runner.h"

#include <chrono>

#include "core/settings.h"
#include "macros/macro_fixture.h"
#include "menus/configuration.h"
#include "terminal/line_pump.h"
#include "terminal/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

class Runner : public MacroFixture {
 protected:
  // Whatever an earlier run left on the line is read, the line forgotten.
  void Reset() {
    while (platform().line.BytesWaiting()) PumpLine(qv());
    qv().term.LineBuffer.clear();
    peer->TakeSent();
    drawn.clear();
    qv().macro.AbortKey.clear();
  }
  // Runs a macro; the game's text comes once the macro has sent something.
  std::string Run(const std::string& macro, const std::string& game = "") {
    if (!game.empty()) Game({{"", game}});
    MacroRunner(qv(), macro);
    StopFeeding();
    return peer->TakeSent();
  }
};

TEST_F(Runner, ElementsSendTheirTextAndWaitForTheirPrompt) {
  struct Case {
    const char* macro;
    std::string game;  // what the game has sent by the time the macro runs
    std::string sent;
  } cases[] = {
      {"{send p}{T] ?}", "Enter your choice [T] ?", "p"},
      {"{send ;}{] ?}", "Your offer [26] ?", "\r"},
      {"{send 0;}{]?}", "do you want to buy [20]?", "0\r"},
      // The word in any case; the texts keep theirs; blanks kept inside.
      {"{SeNd Hello there}{Help}", "(?=Help", "Hello there"},
      // Blanks and tabs before an element, text between a SEND and its wait.
      {"  \t{send a} ignored {b}\t {send c}{d}", "b\r\nd", "ac"},
      // The wait is the element after the SEND, whatever it holds.
      {"{send a}{send b}", "send b", "a"},
      // Without a wait element the SEND only sends.
      {"{send x}", "", "x"},
      {"{send x}   ", "", "x"},
      // The prompt is matched at the end of the line: each wait moves on
      // from where the last one matched, and text before it does not count.
      {"{send 1}{:}{send 2}{:}", "Sector: 12 > 13 : ", "12"},
      // Labels and BEEP do nothing on the line.
      {"{send q}{ok}{:end}{beep}", "ok", "q"},
  };
  for (const auto& c : cases) {
    Reset();
    EXPECT_EQ(Run(c.macro, c.game), c.sent) << c.macro;
    EXPECT_FALSE(Showed("Macro Coded Incorrectly")) << c.macro;
  }
}

TEST_F(Runner, VariablesStandForTheirValues) {
  struct Case {
    const char* macro;
    int n;
    std::string value;
    std::string game;
    std::string sent;
  } cases[] = {
      // %18 loses its leading blanks; %0 is the main prompt's tail.
      {"{send %18;}{%0}", 18, " 245", "Command [TL=00:00:00]:[245] (?=Help)? :", "245\r"},
      // A five-character sector text of a universe of 20,000 sectors.
      {"{send %18;}{%0}", 18, "  245", "Command [TL=00:00:00]:[245] (?=Help)? :", "245\r"},
      {"{send %18;}{%0}", 18, "12345", "Command [TL=00:00:00]:[12345] (?=Help)? :", "12345\r"},
      {"{send %3}{x}", 3, "12", "x", "12"},
      {"{send %3;}{x}", 3, "12", "x", "12\r"},
      // A typed answer carries its Enter once, with or without the ";".
      {"{send %5;}{x}", 5, "7;", "x", "7\r"},
      {"{send %5}{x}", 5, "7;", "x", "7\r"},
      // An empty variable as the wait waits for nothing.
      {"{send go}{%6}{send on}", 6, "", "", "goon"},
      {"{send go}{%6}", 6, "x", "..x", "go"},
  };
  for (const auto& c : cases) {
    Reset();
    Var(c.n) = c.value;
    EXPECT_EQ(Run(c.macro, c.game), c.sent) << c.macro;
    EXPECT_EQ(Var(c.n), c.value) << c.macro;
  }
  EXPECT_TRUE(speaker->heard.empty()) << "nobody was asked";
}

// A variable waited for is the text the game shows: an answer the player
// typed ("7;") is waited for without its Enter, and so is a "%n;".
TEST_F(Runner, AVariableWaitedForIsWaitedForWithoutItsEnter) {
  Var(5) = "7;";
  Var(4) = "12";
  Keys("<wait 20000><Esc>");  // only a wait that never matched would come to it
  Game({{"a", "x7"}, {"b", "12"}});
  MacroRunner(qv(), "{send a}{%5}{send b}{%4;}{send c}");
  StopFeeding();
  EXPECT_EQ(peer->TakeSent(), "abc");
  EXPECT_EQ(Var(5), "7;");
}

TEST_F(Runner, AnEmptyVariableIsAskedOnceAndKept) {
  // The question comes after the step has begun: the step's start takes the
  // one key typed ahead (the "x") and drops it. The answer is in yellow at
  // the terminal's cursor.
  platform().display.Locate(5, 10);
  Keys("x42<Enter>");
  EXPECT_EQ(Run("{send %5}{x}", "x"), "42\r");
  EXPECT_EQ(Var(5), "42;");
  EXPECT_EQ(speaker->heard, std::vector<std::string>{"tone 800 4"});
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "72 32 14 0 4"), drawn.end());
  EXPECT_EQ(platform().display.CursorRow(), 5);
  Reset();
  EXPECT_EQ(Run("{send %5}{y}{send %5;}{z}", "yz"), "42\r42\r");
  EXPECT_EQ(speaker->heard.size(), 1u);

  // ESC at the question ends the run; nothing is sent, nothing kept.
  Reset();
  Var(7).clear();
  Keys("x9<Esc>");
  EXPECT_EQ(Run("{send %7}{x}{send b}{y}"), "");
  EXPECT_TRUE(IsEscape(qv().macro.AbortKey));
  EXPECT_EQ(Var(7), "");
}

// The ship password asked for a macro shows as the ship control centre shows
// it: one "*" a character, so it reaches no screenshot and no text log.
TEST_F(Runner, AnEmptyShipPasswordIsAskedWithoutShowingIt) {
  platform().display.Locate(5, 10);
  Var(20).clear();
  // The step drops the "!" typed ahead; the rest is the answer.
  Keys("!sEcr<Backspace>et<Enter>");
  EXPECT_EQ(Run("{send %20}{x}", "x"), "sEcet\r");
  EXPECT_EQ(Var(20), "sEcet;");
  for (const std::string& d : drawn) {
    const size_t at = d.find(" 32 14 0 ");
    if (at == std::string::npos) continue;
    const std::string text = d.substr(at + 9);
    EXPECT_TRUE(text == "*" || text == " ") << d;
  }
  EXPECT_EQ(Count(" 32 14 0 *"), 6);
}

TEST_F(Runner, ArithmeticOnVariables) {
  struct Case {
    const char* macro;
    std::string result;
  } cases[] = {
      {"{%3 =12}{%3 +1}", "13"},        {"{%3 =13}{%3 /2}", "6"},  {"{%3 =abc}{%3 *2}", "0"},
      {"{%3 =  x y}", "x y"},           {"{%3 =-7}{%3 /2}", "-3"}, {"{%3 =2.5}{%3 *2}", "5"},
      {"{%3 =1}{%3 +0.5}", "1.5"},      {"{%3 =7}{%3 -10}", "-3"}, {"{%3 =}{%3 +4}", "4"},
      {"{%3 =40000}{%3 *3}", "120000"}, {"{%3 =2.5}{%3 /1}", "2"}, {"{%3 =3.5}{%3 /1}", "4"},
      {"{%3 =1,234}{%3 +1}", "2"},
  };
  for (const auto& c : cases) {
    Reset();
    Run(c.macro);
    EXPECT_EQ(Var(3), c.result) << c.macro;
  }
}

TEST_F(Runner, SetEmptiesOneVariableOrResetsTheRoutinesOnes) {
  SetConfigSetting(qv(), "tail9", "Help)?");
  for (int i = 0; i < 24; ++i) Var(i) = "v" + std::to_string(i);
  Run("{SET %5}");
  EXPECT_EQ(Var(5), "");
  EXPECT_EQ(Var(4), "v4");
  // A final {SET} empties %0..%13 and gives the prompt tails their settings
  // back: today's servers end their main prompt with "(?=Help)? :".
  Run("{set}");
  EXPECT_EQ(Var(0), "p)? :");
  EXPECT_EQ(Var(9), "Help)?");
  for (int i : {1, 5, 8, 10, 13}) EXPECT_EQ(Var(i), "") << i;
  for (int i = 14; i < 24; ++i) EXPECT_EQ(Var(i), "v" + std::to_string(i)) << i;
  // A bare {SET} before other elements resets too, and the run goes on.
  Var(3) = "x";
  Reset();
  EXPECT_EQ(Run("{SET}{send a}{b}", "b"), "a");
  EXPECT_EQ(Var(3), "");
}

TEST_F(Runner, GotoJumpsToTheFirstMatchingLabel) {
  // Forward over elements that are never performed.
  EXPECT_EQ(Run("{goto end}{send no}{x}{:END}{send yes}{y}", "y"), "yes");
  // Backward: a loop that only ESC ends.
  Reset();
  // ESC once the game has answered the fourth "x" with something else.
  Keys("<until over><Esc>");
  Game({{"x", "ok\r\n"}, {"x", "ok\r\n"}, {"x", "ok\r\n"}, {"x", "over"}});
  MacroRunner(qv(), "{:top}{send x}{ok}{GoTo TOP}");
  StopFeeding();
  EXPECT_EQ(peer->TakeSent(), "xxxx");
  EXPECT_TRUE(IsEscape(qv().macro.AbortKey));
  // The first ":LOOP" wins, also the start of a longer label; the run goes
  // on from the character after the name's end, here the "}" of {:LOOP2}.
  Reset();
  EXPECT_EQ(Run("{goto loop}{:LOOP2}{send a}{b}{:loop}{send c}{d}", "bd"), "");
  EXPECT_TRUE(Showed("Incorrect Command: }"));
}

TEST_F(Runner, FaultsInAMacroAreShownAndEndTheRun) {
  struct Case {
    const char* macro;
    const char* message;
  } cases[] = {
      {"{SNED x}{y}{send a}{b}", "Incorrect Command: {SNED}"},
      {"send a}{b}", "Incorrect Command: SEND}"},
      {"{send a", "Macro Coded Incorrectly"},
      {"{:x}{send", "Macro Coded Incorrectly"},
      {"{send a}{b", "Macro Coded Incorrectly"},
      {"{goto nowhere}{send a}{b}", "Label Not Found!"},
      {"{%3 x5}{send a}{b}", "Incorrect Command: {%3 ? 5}"},
      {"{%3x}{send a}{b}", "Incorrect Command: {%3X}"},
      {"{%30 =1}{send a}{b}", "Incorrect Variable: %30"},
      {"{send %24}{b}", "Incorrect Variable: %24"},
      {"{send a}{%99}", "Incorrect Variable: %99"},
      {"{set %-1}", "Incorrect Variable: %-1"},
      {"{set abc}", "Incorrect Command: {SET abc}"},
      {"{%3 =5}{%3 /0}{send a}{b}", "Division by zero: {%3 /0}"},
      {"{%3 =5}{%3 /0.4}{send a}{b}", "Division by zero: {%3 /0.4}"},
      {"{haggle +}{b}", "No price to haggle over."},
  };
  for (const auto& c : cases) {
    Reset();
    EXPECT_EQ(Run(c.macro, "b"), "") << c.macro;
    EXPECT_TRUE(Showed(c.message)) << c.macro;
    EXPECT_EQ(qv().macro.ResponderMode, 0);
  }
  // A step that has already sent is not undone by a later fault.
  Reset();
  EXPECT_EQ(Run("{send a}{b}{bogus}{send c}{d}", "bd"), "a");
  EXPECT_TRUE(Showed("Incorrect Command: {BOGUS}"));
}

TEST_F(Runner, ChkbustEndsTheRunAtABustedPort) {
  qv().db.BustedFlags[245] = 1;
  struct Case {
    std::string sector;
    std::string sent;
  } cases[] = {
      {" 245", "a"},
      {" 246", "ab"},
      // Sectors outside the universe are never looked up.
      {"9999", "ab"},
      {"-3", "ab"},
      {"", "ab"},
  };
  for (const auto& c : cases) {
    Reset();
    Var(18) = c.sector;
    Game({{"a", "x"}, {"b", "y"}});
    MacroRunner(qv(), "{send a}{x}{chkbust}{send b}{y}");
    StopFeeding();
    EXPECT_EQ(peer->TakeSent(), c.sent) << c.sector;
    EXPECT_EQ(IsEscape(qv().macro.AbortKey), c.sent == "a") << c.sector;
  }
}

TEST_F(Runner, AWaitIsMetOnlyByBytesThatArrive) {
  // The prompt already on the line when the step starts does not count: the
  // line must still end with it after the next byte.
  qv().term.LineBuffer = "abc";
  Keys("<until d><Esc>");  // ESC once the "d" has been read and did not match
  EXPECT_EQ(Run("{send q}{abc}{send r}{s}", "d"), "q");
  EXPECT_TRUE(IsEscape(qv().macro.AbortKey));
  Reset();
  qv().term.LineBuffer = "abc";
  EXPECT_EQ(Run("{send q}{abc}{send r}{s}", "d\r\nabcs"), "qr");
  // Text that scrolled away in an earlier line never matches.
  Reset();
  peer->Push("abc\r\nx");
  while (platform().line.BytesWaiting()) PumpLine(qv());
  Keys("<until y><Esc>");
  EXPECT_EQ(Run("{send q}{abc}{send r}{s}", "y"), "q");
}

TEST_F(Runner, ResponderModes) {
  struct Case {
    int mode;
    std::string game;
    std::string sent;
  } cases[] = {
      // 1: a matched wait counts only on a line of at most 2 characters.
      {1, "a long line with x\r\nx", "w"},
      // 2: "Stop in" is answered with Enter, once per line.
      {2, "Stop in this sector (Y,N,E,I,R,S,D,P,?) (?=Help) [N] ? \r\nx", "w\r"},
      // 4: "Mined S" is answered with N.
      {4, "Mined Sector: Do you wish to Avoid this sector in the future? (Y/N) \r\nx", "wN"},
      {0, "Stop in this sector\r\nMined Sector\r\nx", "w"},
  };
  for (const auto& c : cases) {
    Reset();
    qv().macro.ResponderMode = c.mode;
    EXPECT_EQ(Run("{send w}{x}", c.game), c.sent) << c.mode;
    EXPECT_EQ(qv().macro.ResponderMode, 0) << "every run ends with no responder";
    // The answered line goes on to History as the game sent it.
    std::string lines = c.game.substr(0, c.game.rfind("\r\n"));
    size_t last = lines.rfind("\r\n");
    EXPECT_EQ(HistoryLine(qv(), qv().term.historyCount),
              last == std::string::npos ? lines : lines.substr(last + 2))
        << c.mode;
  }
}

TEST_F(Runner, EscEndsTheRunAtOnceEvenInAFlood) {
  Flood("\x1b[1;32mSector  \x1b[33m: \x1b[36m12 \x1b[0;32min uncharted space.\r\n");
  // ESC once the flood is coming in.
  Keys("<until uncharted space.><Esc>");
  auto start = Clock::now();
  MacroRunner(qv(), "{send a}{never comes}{send b}{x}");
  auto took = Clock::now() - start;
  StopFeeding();
  EXPECT_TRUE(IsEscape(qv().macro.AbortKey));
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_EQ(peer->TakeSent(), "a");
}

TEST_F(Runner, AStaleEscSendsOnlyTheFirstText) {
  // The routines and the mapper put ESC in on purpose: the run sends its
  // first text and ends.
  qv().macro.AbortKey = "\x1b";
  EXPECT_EQ(Run("{send Q}{%9}{send more}{x}"), "Q");
  EXPECT_TRUE(IsEscape(qv().macro.AbortKey));
}

TEST_F(Runner, ADroppedLineShowsNoCarrierOnceAndWaitsForEsc) {
  peer->Push("Command [TL=00:00:00]:[1] (?=Help)? : ");
  peer->HangUp();
  // ESC once the game's last words are in: the runner has found the line gone by then.
  Keys("<until (?=Help)? : ><Esc>");
  MacroRunner(qv(), "{send a}{never}{send b}{x}");
  EXPECT_TRUE(IsEscape(qv().macro.AbortKey));
  EXPECT_EQ(Count("NO CARRIER"), 1);
  // The game's last words reached the terminal.
  EXPECT_EQ(qv().term.LineBuffer, "Command [TL=00:00:00]:[1] (?=Help)? : ");
  Keys("<wait 100><Esc>");
  MacroRunner(qv(), "{send c}{never}");
  EXPECT_EQ(Count("NO CARRIER"), 1);
}

}  // namespace
