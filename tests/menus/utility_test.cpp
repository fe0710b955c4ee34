#include "menus/utility.h"

#include <cstdlib>
#include <functional>

#include "macros/macro_files.h"
#include "menus/configuration.h"
#include "menus/menus_fixture.h"
#include "platform/memory_line.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;

using Utility = MenusTest;

std::string Entry(const std::string& text) {
  return text + std::string(kUtilityEntryWidth - text.size(), ' ');
}

// Nine entries as our writer writes them.
std::string UtilityFile(const std::vector<std::string>& entries) {
  std::string out;
  for (int i = 0; i < kUtilityEntries; ++i)
    out += Entry(i < static_cast<int>(entries.size()) ? entries[i] : "") + "\r\n";
  return out;
}

TEST_F(Utility, TheListIsReadFromFilesWrittenHereOrElsewhere) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> entries;  // the first ones; the rest are blank
  } cases[] = {
      {"our own file", UtilityFile({"dir /w", "", "edit notes.txt"}), {"dir /w", "", "edit notes.txt"}},
      {"two short lines by hand", "ls\r\ndf -h\r\n", {"ls", "df -h"}},
      {"LF line ends and a last line without one", "ls\npwd\nwho", {"ls", "pwd", "who"}},
      {"a tab is kept", "echo\ta\r\n", {"echo\ta"}},
      {"a long line is cut to the entry",
       std::string(100, 'x') + "\r\nnext\r\n",
       {std::string(kUtilityEntryWidth, 'x'), "next"}},
      {"more than nine lines",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("QVUTIL.FIL", c.file);
    UtilityEntries entries;
    ASSERT_TRUE(ReadUtilityFile(qv(), entries));
    for (int i = 0; i < kUtilityEntries; ++i)
      EXPECT_EQ(entries[i], Entry(i < static_cast<int>(c.entries.size()) ? c.entries[i] : "")) << i;
  }
  // What we write we read back.
  UtilityEntries entries;
  entries.fill(Entry(""));
  entries[8] = Entry("last one");
  ASSERT_TRUE(WriteUtilityFile(qv(), entries));
  EXPECT_EQ(Read("QVUTIL.FIL"), UtilityFile({"", "", "", "", "", "", "", "", "last one"}));
  UtilityEntries back;
  ASSERT_TRUE(ReadUtilityFile(qv(), back));
  EXPECT_EQ(back, entries);
}

// E, a number, then the line editor on that entry; the list is written when
// the menu is left, so edits survive even when nothing runs.
TEST_F(Utility, EditedEntriesAreKeptWhenTheMenuIsLeft) {
  const std::string longest(kUtilityEntryWidth, 'y');
  Write("qvutil.fil", UtilityFile({"ls", "df", "", longest, longest}));
  Keys("E1<End> -l<Enter>E3who<Enter>E4<End>z<Enter>E5<End><Backspace><Enter><Esc>");
  UtilityMenu(qv());
  UtilityEntries entries;
  ASSERT_TRUE(ReadUtilityFile(qv(), entries));
  EXPECT_EQ(entries[0], Entry("ls -l"));
  EXPECT_EQ(entries[1], Entry("df"));
  EXPECT_EQ(entries[2], Entry("who"));
  // An entry is edited in 66 columns. A longer one read from the file stays
  // whole while the player changes nothing in it (the z found it full), and
  // is cut to them once he does.
  EXPECT_EQ(entries[3], longest);
  EXPECT_EQ(entries[4], Entry(std::string(65, 'y')));
  EXPECT_TRUE(Drew("40 16 14 1 ls -l" + std::string(67, ' ')));
  EXPECT_TRUE(TestKeys(platform()).Empty());
}

// The list is written only when an entry was changed: a look, or an edit
// that changed nothing, leaves a file written elsewhere byte for byte (its
// long lines and its lines after the ninth too), and a missing list is not
// made. Only an entry that was changed makes the file.
TEST_F(Utility, LeavingWithoutAChangeLeavesTheFileAsItIs) {
  std::string mine = std::string(100, 'x') + "\nls\r\n";
  for (int i = 0; i < 20; ++i) mine += "line " + std::to_string(i) + "\r\n";
  Write("qvutil.fil", mine);
  for (const char* keys : {"x<Esc>", "<Enter>", "E2<Enter><Enter>", "E2<End>a<Backspace><Enter><Esc>"}) {
    SCOPED_TRACE(keys);
    Keys(keys);
    EXPECT_FALSE(UtilityMenu(qv()));
    EXPECT_EQ(Read("qvutil.fil"), mine);
    EXPECT_TRUE(TestKeys(platform()).Empty());
  }
  fs::remove("qvutil.fil");
  Keys("x<Esc>");
  EXPECT_FALSE(UtilityMenu(qv()));
  EXPECT_FALSE(fs::exists("qvutil.fil"));
  Keys("E9who<Enter><Esc>");
  UtilityMenu(qv());
  EXPECT_EQ(Read("qvutil.fil"), UtilityFile({"", "", "", "", "", "", "", "", "who"}));
}

// A qvutil.fil that is a link to a file that does not exist would make that
// file wherever the link points: the edit is not saved, and the player told.
TEST_F(Utility, AListThatLinksToNoFileIsNotMadeElsewhere) {
  fs::create_directory("elsewhere");
  fs::create_symlink(fs::absolute("elsewhere/made.fil"), "qvutil.fil");
  Keys("E1ls<Enter><Esc>");
  UtilityMenu(qv());
  EXPECT_TRUE(fs::is_empty("elsewhere"));
  EXPECT_TRUE(fs::is_symlink("qvutil.fil"));
  EXPECT_TRUE(DrewPart("Cannot write qvutil.fil"));
}

// The files the menus write, each a link to a file that does not exist: one
// message on the bar, the file named once, the whole reason, within the bar.
TEST_F(Utility, AFileThatCannotBeWrittenIsNamedOnceWithTheWholeReason) {
  qv().core.GameName = "GAME";
  std::vector<std::string> shown;
  qv().screen.messageShown = [&](std::string_view text) { shown.emplace_back(text); };
  struct Case {
    const char* file;
    std::function<bool()> write;
  } cases[] = {
      {"qvutil.fil", [&] { return WriteUtilityFile(qv(), UtilityEntries{}); }},
      {"qvmacros.fil", [&] { return WriteMacroSlots(qv()); }},
      {"GAME.cfg", [&] { return WriteConfigurationFile(qv()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::create_symlink(fs::absolute(std::string("gone-") + c.file), c.file);
    shown.clear();
    EXPECT_FALSE(c.write());
    const std::string expected =
        std::string("Cannot write ") + c.file + ": it is a link to a file that does not exist";
    EXPECT_EQ(shown, std::vector<std::string>{expected});
    EXPECT_LE(expected.size(), kMessageBarChars);
  }
}

TEST_F(Utility, AListThatCannotBeReadIsNeverWrittenOver) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Write("qvutil.fil", "precious\r\n");
  fs::permissions("qvutil.fil", fs::perms::none);
  Keys("<Enter>");
  UtilityMenu(qv());
  fs::permissions("qvutil.fil", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Read("qvutil.fil"), "precious\r\n");
  EXPECT_TRUE(DrewPart("Unable to read qvutil.fil"));
}

// Without a terminal an entry runs with its output on the 80x25 text screen
// until a key; a failed one says its status there. Then the menu is gone and
// the screen back.
TEST_F(Utility, RunningAnEntryShowsItsOutputAndAFailureItsStatus) {
  Write("qvutil.fil", UtilityFile({"echo one", "echo two", "echo three > ran.txt; echo broken; exit 3"}));
  Keys("R3x");
  UtilityMenu(qv());
  EXPECT_TRUE(fs::exists("ran.txt"));
  EXPECT_TRUE(Drew("0 0 7 0 broken"));
  EXPECT_TRUE(Drew("0 322 14 0 The command ended with status 3."));
  EXPECT_TRUE(Drew("0 336 14 0 press any key to return"));
  EXPECT_FALSE(Drew("0 14 7 0 two")) << "only the chosen entry runs";
  EXPECT_FALSE(platform().display.TextMode());
  EXPECT_TRUE(TestKeys(platform()).Empty());
  // The list was written before it ran.
  EXPECT_EQ(Read("qvutil.fil").substr(0, 10), "echo one  ");
}

// A command that changes its directory changes only its own.
TEST_F(Utility, AnEntryThatChangesDirectoryLeavesTheProgramInItsOwn) {
  fs::create_directory("sub");
  Write("qvutil.fil", UtilityFile({"cd sub && pwd > where.txt"}));
  const fs::path before = fs::current_path();
  Keys("R1x");
  UtilityMenu(qv());
  EXPECT_TRUE(fs::exists("sub/where.txt"));
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(Utility, WithTheCarrierPresentTheGameIsAskedToRedraw) {
  MemoryLine line = MakeMemoryLine();
  platform().line.SetTransport(std::move(line.transport));
  Write("qvutil.fil", UtilityFile({"true"}));
  Keys("R1x");
  EXPECT_TRUE(UtilityMenu(qv()));
  // Leaving without running asks nothing.
  Keys("<Enter>");
  EXPECT_FALSE(UtilityMenu(qv()));
}

// With a window, the entry runs in the desktop's terminal, followed by the pause.
TEST_F(Utility, WithAWindowTheEntryRunsInTheDesktopTerminal) {
  Write("term.sh", "#!/bin/sh\nshift\n\"$@\" < /dev/null > term-out.txt 2>&1\n");
  fs::permissions("term.sh", fs::perms::owner_all);
  const char* old = std::getenv("TERMINAL");
  const std::string oldTerminal = old ? old : "";
  setenv("TERMINAL", (dir() / "term.sh").c_str(), 1);
  platform().options.headless = false;
  Write("qvutil.fil", UtilityFile({"", "echo in the window"}));
  Keys("R2");
  UtilityMenu(qv());
  if (old)
    setenv("TERMINAL", oldTerminal.c_str(), 1);
  else
    unsetenv("TERMINAL");
  EXPECT_EQ(Read("term-out.txt"), "in the window\n\npress Enter to return");
  EXPECT_TRUE(DrewPart("Running echo in the window"));
  EXPECT_TRUE(TestKeys(platform()).Empty());
}

TEST_F(Utility, PickEntryNumberTakesOnlyTheNumbersShown) {
  const std::vector<uint8_t> before = Page(0);
  Keys("0a9<F1>4");
  EXPECT_EQ(PickEntryNumber(qv(), 4), 6);
  // The numbers were drawn by exclusive-or and are gone again.
  std::vector<uint8_t> after = Page(0);
  for (int y = 204; y <= 231; ++y)
    for (int x = 120; x <= 232; ++x) after[y * 640 + x] = before[y * 640 + x];
  EXPECT_TRUE(before == after);
}

TEST_F(Utility, MenuMatchesItsPicture) {
  Write("qvutil.fil",
        UtilityFile({"ls -l *.LOG", "", "vi notes.txt", "", "", "", "", "",
                     "tar czf backup.tgz *.SCT *.PRT *.DAT *.cfg qvmacros.fil qvutil.fil more"}));
  Keys("<shot utility.png><Esc>");
  UtilityMenu(qv());
  EXPECT_TRUE(PngMatchesGolden("utility.png", "menus/golden/utility-menu.png"));
}

}  // namespace
