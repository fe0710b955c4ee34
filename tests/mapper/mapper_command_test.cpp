// The mapper's dialogue with a game whose words the test writes: what its
// waits accept, what it keeps of the received lines, and how the game is
// taken into its interrogation mode.
#include "mapper/mapper_command.h"

#include <cstdio>

#include "core/settings.h"
#include "macros/macro_fixture.h"
#include "mapper/level_mapper.h"
#include "menus/configuration.h"

namespace {

class Command : public MacroFixture {
 protected:
  void SetUp() override {
    MacroFixture::SetUp();
    qv().core.GameName = "GAME";
    qv().cfg.UniverseSize = 1000;
  }
  bool Run(std::string command, const Script& game) {
    Game(game);
    bool done = MapperCommand(qv(), command);
    StopFeeding();
    return done;
  }
  std::string File(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    std::string text;
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
  }
};

TEST_F(Command, TheInterrogationPromptIsALineOfItsOwn) {
  // The computer prompt's "[TL=00:" and a line ending in ":" do not end the
  // wait; the lone ": " does, and every line before it reaches the scan file.
  std::string scanned;
  qv().term.scanLine = [&](std::string_view line) { scanned.append(line).append("|"); };
  qv().term.WatchMode = 12;
  EXPECT_TRUE(
      Run("{send I}{:}", {{"I",
                           "\r\nComputer command [TL=00:00:00]:[1] (?=Help)? :\r\n   1    2    3\r\nNote:\r\n"
                           "   2    1\r\n: "}}));
  qv().term.scanLine = nullptr;
  EXPECT_EQ(qv().term.LineBuffer, ": ");
  EXPECT_EQ(scanned, "|Computer command [TL=00:00:00]:[1] (?=Help)? :|   1    2    3|Note:|   2    1|");
  // Every line counts towards the progress bar.
  EXPECT_EQ(qv().mapper.lineCounter, 5);
}

TEST_F(Command, RouteLinesAreKeptAndTheirSectorsSeen) {
  qv().term.WatchMode = 6;
  ClearSeenMarks(qv());
  ASSERT_TRUE(OpenMapperFile(qv(), "GAME.LD"));
  WriteMapperText(qv(), "]");
  EXPECT_TRUE(Run("{send F}{FM >}{send 1;}{TO >}{send 900;}{:}",
                  {{"F", "\r\nFM > "},
                   {"1\r", "1\r\n  TO > "},
                   {"900\r", "900\r\n\r\n1 > 2 > (812) > 45 >\r\n (11) > 40000 > 900\r\n: "}}));
  ASSERT_TRUE(CloseMapperFile(qv()));
  // The plotter's prompts and the interrogation prompt are not kept.
  EXPECT_EQ(File("GAME.LD"), "]1 > 2 > (812) > 45 >\r\n (11) > 40000 > 900\r\n");
  for (int s : {2, 812, 45, 11, 900}) EXPECT_TRUE(IsSeen(qv(), s)) << s;
  for (int s : {1, 3, 40}) EXPECT_FALSE(IsSeen(qv(), s)) << s;
  qv().term.WatchMode = 0;
}

TEST_F(Command, TheAvoidsQuestionGetsOneEnter) {
  EXPECT_TRUE(
      Run("{send F}{:}", {{"F", "\r\nDo you wish to clear some avoids? "}, {"\r", "\r\n1 > 2\r\n: "}}));
  EXPECT_EQ(peer->TakeSent(), "F\r");
}

TEST_F(Command, OneEscEndsAPlotWhoseGameHasGone) {
  // The plotter asked for the origin, and the line dropped before it asked
  // for the target: there is no question left to answer, so the first ESC
  // ends the plotting and the second one is still to come.
  qv().term.WatchMode = 6;
  ClearSeenMarks(qv());
  peer->Push("\r\nFM > ");
  peer->HangUp();
  Keys("<until FM ><Esc><Esc>");
  EXPECT_FALSE(PlotAllSectors(qv(), "1"));
  EXPECT_EQ(qv().macro.AbortKey, "\x1b");
  EXPECT_FALSE(TestKeys(platform()).Empty());
  qv().term.WatchMode = 0;
}

TEST_F(Command, AStaleEscSendsTheFirstTextOnly) {
  qv().macro.AbortKey = "\x1b";
  std::string command = "{send Q}{%9}{send x}{y}";
  EXPECT_FALSE(MapperCommand(qv(), command));
  EXPECT_EQ(peer->TakeSent(), "Q");
  // ESC while waiting ends the command; AbortKey keeps it.
  qv().macro.AbortKey.clear();
  Keys("<wait 50><Esc>");
  command = "{send a}{never}{send b}{x}";
  EXPECT_FALSE(MapperCommand(qv(), command));
  EXPECT_EQ(peer->TakeSent(), "a");
  EXPECT_EQ(qv().macro.AbortKey, "\x1b");
}

TEST_F(Command, InterrogationIsEnteredFromTheMainOrComputerPromptOnly) {
  const std::string access = "\xed\xf9\xe2\xee\xf7\xeb";
  // From the main command prompt: into the computer first.
  qv().term.PromptContext = 1;
  Game({{"c", "c\r\n\r\nComputer command [TL=00:00:00]:[1] (?=Help)? "}, {access, "\r\n: "}});
  EXPECT_EQ(EnterInterrogation(qv()), Interrogation::Entered);
  StopFeeding();
  EXPECT_EQ(peer->TakeSent(), "c" + access);
  EXPECT_TRUE(qv().mapper.interrogating);
  // Entered once per run.
  EXPECT_EQ(EnterInterrogation(qv()), Interrogation::Entered);
  EXPECT_EQ(peer->TakeSent(), "");

  // At any other prompt, or with an access= setting that is no list of
  // codes, nothing is sent.
  struct Case {
    int context;
    const char* setting;
    const char* message;
  } refused[] = {
      {3, "237,249,226,238,247,235", "Need to be at the Computer or Main prompt first."},
      {0, "237,249,226,238,247,235", "Need to be at the Computer or Main prompt first."},
      {2, "237,249,x", "The access= setting of GAME.cfg is not a list of byte codes."},
      {2, "237,,249", "The access= setting of GAME.cfg is not a list of byte codes."},
      {2, "237,256", "The access= setting of GAME.cfg is not a list of byte codes."},
      {2, "237,125", "The access= setting of GAME.cfg is not a list of byte codes."},
  };
  for (const auto& c : refused) {
    qv().mapper.interrogating = false;
    qv().term.PromptContext = c.context;
    SetConfigSetting(qv(), "access", c.setting);
    drawn.clear();
    EXPECT_EQ(EnterInterrogation(qv()), Interrogation::Refused) << c.setting;
    EXPECT_TRUE(Showed(c.message)) << c.setting;
    EXPECT_EQ(peer->TakeSent(), "") << c.setting;
    EXPECT_FALSE(qv().mapper.interrogating);
  }

  // The player's own sequence, from the computer prompt; ESC before the
  // game answers it.
  SetConfigSetting(qv(), "access", " 1, 2 ,3");
  qv().term.PromptContext = 2;
  qv().macro.AbortKey.clear();
  Keys("<wait 50><Esc>");
  EXPECT_EQ(EnterInterrogation(qv()), Interrogation::Aborted);
  EXPECT_EQ(peer->TakeSent(), "\x01\x02\x03");
  EXPECT_TRUE(qv().mapper.interrogating) << "the end of the run must leave the mode";
  // ESC while the computer is being entered: no sequence goes out.
  qv().mapper.interrogating = false;
  qv().term.PromptContext = 1;
  qv().macro.AbortKey.clear();
  Keys("<wait 50><Esc>");
  EXPECT_EQ(EnterInterrogation(qv()), Interrogation::Aborted);
  EXPECT_EQ(peer->TakeSent(), "c");
  EXPECT_FALSE(qv().mapper.interrogating);
}

}  // namespace
