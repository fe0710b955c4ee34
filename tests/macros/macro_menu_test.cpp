// The macro menu (F7) and its one-line editor.
#include "macros/macro_menu.h"

#include "core/settings.h"
#include "macros/macro_files.h"
#include "macros/macro_fixture.h"
#include "macros/routines.h"
#include "menus/configuration.h"
#include "platform/keyboard.h"
#include "support/image_compare.h"
#include "support/whole_run.h"
#include "ui/line_editor.h"

namespace {

std::string Ext(int scan) { return ExtendedKey(scan); }

class Menu : public MacroFixture {
 protected:
  void SetUp() override {
    MacroFixture::SetUp();
    // The full layout: no lamps change while the menu waits for its keys.
    qv().screen.TerminalBottomRow = 40;
  }
  void Push(std::initializer_list<std::string> keys) {
    for (const auto& k : keys) TestKeys(platform()).Push(k);
  }
  void Type(const std::string& text) {
    for (char c : text) TestKeys(platform()).Push(std::string(1, c));
  }
  int Beeps() const {
    return static_cast<int>(std::count(speaker->heard.begin(), speaker->heard.end(), "tone 800 4"));
  }
};

TEST_F(Menu, LineEditorKeys) {
  struct Case {
    std::string text;
    int column;
    std::vector<std::string> keys;
    std::string result;
    int finalColumn;
    int beeps;
  } cases[] = {
      {"", 6, {"a", "b", "c"}, "abc", 9, 0},
      {"abc", 6, {"x"}, "xabc", 7, 0},
      {"abc", 6, {Ext(Scan::End), "\b"}, "ab", 8, 0},
      {"abc", 6, {"\b"}, "abc", 6, 1},  // nothing left of the first column
      {"abc", 6, {Ext(Scan::Del), Ext(Scan::Del)}, "c", 6, 0},
      {"abc", 9, {Ext(Scan::Del)}, "abc", 9, 0},
      {"abc", 6, {Ext(Scan::Left), Ext(Scan::Right), Ext(Scan::Right)}, "abc", 8, 1},
      {"abc", 9, {Ext(Scan::Right), Ext(Scan::Home), "-"}, "-abc", 7, 1},
      // The cursor given beyond the text starts after it.
      {"abc", 40, {"!"}, "abc!", 10, 0},
      // Full at last - first characters: a beep, nothing inserted.
      {std::string(72, 'x'), 78, {"y"}, std::string(72, 'x'), 78, 1},
      // Keys with no use in a line are passed over.
      {"ab", 8, {Ext(Scan::F1), "\x1b", "\t", Ext(Scan::Up)}, "ab", 8, 0},
  };
  for (const auto& c : cases) {
    speaker->heard.clear();
    for (const auto& k : c.keys) TestKeys(platform()).Push(k);
    TestKeys(platform()).Push("\r");
    std::string text = c.text;
    int column = c.column;
    LineEditor(qv(), 5, column, text, 6, 78);
    EXPECT_EQ(text, c.result) << c.text;
    EXPECT_EQ(column, c.finalColumn) << c.text;
    EXPECT_EQ(Beeps(), c.beeps) << c.text;
  }
}

TEST_F(Menu, TheMenuShowsSlotsFilesAndRoutinesAndPutsTheScreenBack) {
  for (const char* name : {"trade.mac", "Sell-Organics.MAC", "z.mac"}) WriteFile(name, "{send x}");
  WriteFile("qvmacros.fil",
            "'Buy fuel at the port\r\n{send p}{T] ?}\r\n{send d}{%0}\r\n'Redisplay\r\n{send d}{%0}\r\n");
  Display& d = platform().display;
  d.FillBox(0, 0, 639, 349, 2);
  d.Locate(7, 12);
  std::vector<uint8_t> before(d.Pixels(0), d.Pixels(0) + 640 * 350);
  drawn.clear();
  // Enter is pressed once the menu is shown; the golden is taken then.
  bool checked = false;
  TestKeys(platform()).shot = [&](const std::string&) {
    EXPECT_TRUE(MatchesGolden(d, 0, "macros/golden/macro-menu.png"));
    checked = true;
  };
  Keys("<shot x.png><Enter>");
  MacroMenu(qv());
  EXPECT_TRUE(checked);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), d.Pixels(0)));
  EXPECT_EQ(d.CursorRow(), 7);
  EXPECT_EQ(d.CursorCol(), 12);
  for (const char* line : {"40 16 14 1 Buy fuel at the port", "40 32 14 1 Redisplay",
                           "135 90 0 7 Sell-Organic", "266 90 0 7 trade.mac",
                           "64 120 0 7 Paired Port Trading", "462 160 0 7 Fire Photon", "32 136 7 7 ( ) "})
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), line), drawn.end()) << line;
}

TEST_F(Menu, WithoutMacFilesTheMenuSaysSo) {
  Push({"\r"});
  MacroMenu(qv());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "143 90 4 7 No .MAC files found in the current directory."),
            drawn.end());
}

TEST_F(Menu, EditingASlotRewritesTheSlotFileAtOnce) {
  // B edits the description of slot 9 while descriptions are shown.
  Push({"b"});
  Type("Buy fuel");
  Push({"\r"});
  // F shows the texts; B then edits slot 9's macro text.
  Push({"F", "B"});
  Type("{send p}{T] ?}");
  Push({"\r", "\x1b"});
  MacroMenu(qv());
  EXPECT_EQ(qv().macro.MacroDescriptions[9], "Buy fuel");
  EXPECT_EQ(qv().macro.KeyMacroTable[9], "{send p}{T] ?}");
  EXPECT_EQ(Slurp("qvmacros.fil"), "'Buy fuel\r\n{send p}{T] ?}\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  // While a line is edited the message bar says which of the two it is.
  EXPECT_EQ(Count("Editing the description of B - after Enter, F shows the macro texts"), 1);
  EXPECT_EQ(Count("Editing the macro text of B - after Enter, F shows the descriptions"), 1);
  // Pressing F twice shows the descriptions again: W edits the last description.
  drawn.clear();
  Push({"f", "f", "w"});
  Type("last");
  Push({"\r", "\r"});
  MacroMenu(qv());
  EXPECT_EQ(qv().macro.MacroDescriptions[16], "last");
  EXPECT_EQ(qv().macro.KeyMacroTable[16], "");
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "40 16 14 1 {send p}{T] ?}"), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "40 16 14 1 Buy fuel"), drawn.end());
}

TEST_F(Menu, AMacroTextMayNotBeginWithAQuote) {
  // A text beginning with "'" would come back as a description and move
  // every later slot up by one: the editor stays open until it is mended.
  Push({"f", "h"});
  Type("'{send x}{y}");
  Push({"\r", Ext(Scan::Home), Ext(Scan::Del), "\r", "\r"});
  MacroMenu(qv());
  EXPECT_TRUE(Showed("A macro may not begin with ' (it would read back as a description)."));
  EXPECT_EQ(qv().macro.KeyMacroTable[10], "{send x}{y}");
  LoadMacroTable(qv());
  EXPECT_EQ(qv().macro.KeyMacroTable[10], "{send x}{y}");
  EXPECT_EQ(qv().macro.MacroDescriptions[10], "");
}

TEST_F(Menu, TheKeyThatEndsTheRefusalGoesToTheEditor) {
  // On the real clock the refusal waits its 2 seconds for a key; the End
  // typed while it shows must move the editor's cursor, not vanish.
  platform().clock.fast = false;
  // Keys that run out end the run instead of leaving an editor waiting.
  TestKeys(platform()).endWhenEmpty = true;
  Push({"f", "h"});
  Type("'{send x}{y}");
  Push({Ext(Scan::Home), "\r", Ext(Scan::End), "z", Ext(Scan::Home), Ext(Scan::Del), "\r", "\r"});
  MacroMenu(qv());
  EXPECT_EQ(qv().macro.KeyMacroTable[10], "{send x}{y}z");
  EXPECT_TRUE(TestKeys(platform()).Empty());
}

// A line opened and left as it was does not rewrite the slot file, which may
// hold more than the menu shows (long lines, lines after slot 16).
TEST_F(Menu, ALineLeftAsItWasLeavesTheSlotFileAlone) {
  const std::string mine = "'" + std::string(90, 'd') + "\n{send a}{b}\r\n1\n2\n3\n4\n5\n6\n7\nafter\n";
  WriteFile("qvmacros.fil", mine);
  Push({"b", "\r", "f", "b", "x", "\b", "\r", "\r"});
  MacroMenu(qv());
  EXPECT_EQ(Slurp("qvmacros.fil"), mine);
}

}  // namespace

namespace {

// E sets the trading routines' limits: three answers on the message bar,
// Enter for none, kept as settings of GAME.cfg; ESC keeps them all as they
// were, and an answer that is no number ("many", "12abc") is asked again.
TEST_F(Menu, ELimitsTheTradingRoutines) {
  qv().core.GameName = "LIMITS";
  Push({"e"});
  Type("500\r\r1,000,000\r");
  Push({"\r"});
  MacroMenu(qv());
  EXPECT_EQ(ConfigSetting(qv(), kPassLimitSetting), "500");
  EXPECT_EQ(ConfigSetting(qv(), kTurnsLimitSetting), "");
  EXPECT_EQ(ConfigSetting(qv(), kCreditsLimitSetting), "1000000");
  EXPECT_NE(Slurp("LIMITS.cfg").find("routine_passes=500\r\n"), std::string::npos);
  EXPECT_TRUE(Showed("Routine limits: 500 passes, 1,000,000 credits"));
  EXPECT_EQ(Count("Limits: set"), 1);
  Push({"E"});
  Type("many\r12abc\r20\r");
  Push({"\x1b", "\r"});
  MacroMenu(qv());
  EXPECT_EQ(Count("A whole number, please (or Enter for no limit)."), 2);
  EXPECT_EQ(ConfigSetting(qv(), kPassLimitSetting), "500");
  EXPECT_EQ(ConfigSetting(qv(), kTurnsLimitSetting), "");
}

}  // namespace
