// The macro slots: "qvmacros.fil" and the "*.mac" files as our writer writes
// them and as editors elsewhere leave them, and the Alt keys that run them.
#include "macros/macro_files.h"

#include <sys/stat.h>

#include <filesystem>

#include "macros/macro_fixture.h"
#include "macros/macro_runner.h"
#include "platform/keyboard.h"
#include "support/whole_run.h"

namespace {

class MacroFiles : public MacroFixture {
 protected:
  std::string& Text(int slot) { return qv().macro.KeyMacroTable[static_cast<size_t>(slot)]; }
  std::string& Description(int slot) { return qv().macro.MacroDescriptions[static_cast<size_t>(slot)]; }
  void ClearSlots() {
    for (auto& s : qv().macro.KeyMacroTable) s.clear();
    for (auto& s : qv().macro.MacroDescriptions) s.clear();
  }
};

TEST_F(MacroFiles, SlotFileLinesFillTheSlotsInOrder) {
  const std::string long80(80, 'x');
  struct Case {
    std::string file;
    std::vector<std::pair<std::string, std::string>> slots;  // (description, text) from slot 9 on
  } cases[] = {
      // A first line without a description fills slot 9 (Alt-B).
      {"{send a}{b}\r\n{send c}{d}\r\n", {{"", "{send a}{b}"}, {"", "{send c}{d}"}}},
      // A description line describes the slot its next line fills.
      {"'Buy fuel\r\n{send p}{T] ?}\r\n", {{"Buy fuel", "{send p}{T] ?}"}}},
      // Several descriptions for one slot: the last wins. An empty line is an empty macro.
      {"'one\r\n'two\r\n\r\n'three\r\nx\r\n", {{"two", ""}, {"three", "x"}}},
      // Edited elsewhere: LF line ends, a last line without one, a tab kept.
      {"'Sell\n{send\tp}{x}\n{send q}", {{"Sell", "{send\tp}{x}"}, {"", "{send q}"}}},
      {"a\rb\r", {{"", "a"}, {"", "b"}}},
      // Lines longer than 72 characters are cut; lines after slot 16 are ignored.
      {"'" + long80 + "\r\n" + long80 + "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n",
       {{std::string(72, 'x'), std::string(72, 'x')},
        {"", "1"},
        {"", "2"},
        {"", "3"},
        {"", "4"},
        {"", "5"},
        {"", "6"},
        {"", "7"}}},
  };
  for (const auto& c : cases) {
    ClearSlots();
    ReadMacroSlotsText(qv(), c.file);
    for (int slot = 9; slot <= 16; ++slot) {
      size_t i = static_cast<size_t>(slot - 9);
      std::pair<std::string, std::string> want =
          i < c.slots.size() ? c.slots[i] : std::pair<std::string, std::string>();
      EXPECT_EQ(Description(slot), want.first) << c.file << " slot " << slot;
      EXPECT_EQ(Text(slot), want.second) << c.file << " slot " << slot;
    }
  }
}

TEST_F(MacroFiles, WhatTheMenuWritesReadsBackTheSame) {
  ClearSlots();
  Description(9) = "Buy fuel ore";
  Text(9) = "{send p}{T] ?}{send t}{]?}";
  Text(10) = "{send %18;}{%0}";
  Description(12) = "  blanks\tand a tab ";
  Text(16) = std::string(72, '}');
  WriteMacroSlots(qv());
  EXPECT_EQ(Slurp("qvmacros.fil"),
            "'Buy fuel ore\r\n{send p}{T] ?}{send t}{]?}\r\n{send %18;}{%0}\r\n\r\n'  blanks\tand a tab \r\n"
            "\r\n\r\n\r\n\r\n" +
                std::string(72, '}') + "\r\n");
  auto before = qv().macro;
  ClearSlots();
  LoadMacroTable(qv());
  for (int slot = 9; slot <= 16; ++slot) {
    EXPECT_EQ(Text(slot), before.KeyMacroTable[static_cast<size_t>(slot)]) << slot;
    EXPECT_EQ(Description(slot), before.MacroDescriptions[static_cast<size_t>(slot)]) << slot;
  }
}

TEST_F(MacroFiles, TheFirstEightMacFilesTakeSlotsOneToEight) {
  for (const char* name : {"i.mac", "B.MAC", "a.Mac", "h.mac", "c.mac", "g.mac", "d.mac", "f.mac", "e.mac",
                           "notes.txt", "x.mac.bak"})
    WriteFile(name, "{send x}");
  std::filesystem::create_directory("dir.mac");
  // Descriptions of slots the file does not describe keep what they held.
  Description(12) = "kept";
  WriteFile("qvmacros.fil", "'first\n{send 9}{x}\n");
  LoadMacroTable(qv());
  const char* expected[] = {"", "a.Mac", "B.MAC", "c.mac", "d.mac", "e.mac", "f.mac", "g.mac", "h.mac"};
  for (int slot = 1; slot <= 8; ++slot) EXPECT_EQ(Text(slot), expected[slot]) << slot;
  EXPECT_EQ(Text(9), "{send 9}{x}");
  EXPECT_EQ(Description(9), "first");
  EXPECT_EQ(Description(12), "kept");
  // A missing or empty slot file leaves slots 9..16 empty.
  WriteFile("qvmacros.fil", "");
  LoadMacroTable(qv());
  EXPECT_EQ(Text(9), "");
  EXPECT_EQ(Description(9), "first");
}

TEST_F(MacroFiles, AMacFileRunsItsFirstTenLinesJoined) {
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += "{send " + std::to_string(i % 10) + "}\r\n";
  struct Case {
    const char* name;
    std::string file;
    std::string text;
  } cases[] = {
      {"twelve.mac", twelve,
       "{send 1}{send 2}{send 3}{send 4}{send 5}{send 6}{send 7}{send 8}{send 9}{send 0}"},
      {"unix.mac", "{send a}\n{b}\n{send c}", "{send a}{b}{send c}"},
      {"ends.mac", "{send a}{b}\r\n", "{send a}{b}"},
      // The name is used as found, however many dots it has.
      {"buy.fuel.ore.mac", "{send x}", "{send x}"},
  };
  for (const auto& c : cases) {
    WriteFile(c.name, c.file);
    std::string text;
    ASSERT_TRUE(ReadMacroFile(qv(), c.name, &text)) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
  std::string text;
  EXPECT_FALSE(ReadMacroFile(qv(), "gone.mac", &text));
  // Found without regard to case.
  EXPECT_TRUE(ReadMacroFile(qv(), "UNIX.MAC", &text));
}

TEST_F(MacroFiles, AltKeysRunTheirSlots) {
  WriteFile("a-trade.MAC", "{send 1}\r\n{x}\r\n{send 2}");
  WriteFile("qvmacros.fil", "'Port\r\n{send p}{T] ?}\r\n");
  LoadMacroTable(qv());
  struct Case {
    int scan;
    std::string game;
    std::string sent;
    bool slotKey;
  } cases[] = {
      {Scan::Alt1, "x", "12", true},
      {48, "Enter your choice [T] ?", "p", true},  // Alt-B, slot 9
      {35, "", "", true},                          // Alt-H: an empty slot does nothing
      {Scan::Alt1 + 1, "", "", true},              // Alt-2: no second file
      {20, "", "", false},                         // Alt-T belongs to a built-in routine
      {Scan::F1 + 20, "", "", false},
  };
  for (const auto& c : cases) {
    // A stale ESC from an earlier screen does not end the new run.
    qv().macro.AbortKey = "\x1b";
    if (!c.game.empty()) Game({{"", c.game}});
    EXPECT_EQ(RunKeyMacro(qv(), ExtendedKey(c.scan)), c.slotKey) << c.scan;
    StopFeeding();
    EXPECT_EQ(peer->TakeSent(), c.sent) << c.scan;
  }
  // The files are listed afresh at each key: one saved since the list was
  // made runs on its key at once, one that went away no longer runs.
  WriteFile("b-new.mac", "{send 3}");
  EXPECT_TRUE(RunKeyMacro(qv(), ExtendedKey(Scan::Alt1 + 1)));
  EXPECT_EQ(peer->TakeSent(), "3");
  EXPECT_EQ(Text(2), "b-new.mac");
  std::filesystem::remove("a-trade.MAC");
  EXPECT_TRUE(RunKeyMacro(qv(), ExtendedKey(Scan::Alt1 + 1)));
  EXPECT_EQ(peer->TakeSent(), "");
  EXPECT_TRUE(RunKeyMacro(qv(), ExtendedKey(Scan::Alt1)));
  EXPECT_EQ(peer->TakeSent(), "3");
  // Without a carrier no Alt key does anything.
  peer->HangUp();
  while (platform().line.BytesWaiting()) platform().line.ReadByte();
  EXPECT_TRUE(RunKeyMacro(qv(), ExtendedKey(48)));
  EXPECT_TRUE(RunKeyMacro(qv(), ExtendedKey(20)));
  EXPECT_EQ(peer->TakeSent(), "");
}

TEST_F(MacroFiles, AnUnreadableSlotFileIsNeverWrittenOver) {
  WriteFile("qvmacros.fil", "'mine\r\n{send a}{b}\r\n");
  chmod("qvmacros.fil", 0);
  std::string probe;
  if (platform().host.ReadFile("qvmacros.fil", &probe)) GTEST_SKIP() << "files stay readable for this user";
  LoadMacroTable(qv());
  EXPECT_TRUE(Showed("Cannot read qvmacros.fil; it is left as it is."));
  Text(9) = "{send other}{x}";
  EXPECT_FALSE(WriteMacroSlots(qv()));
  chmod("qvmacros.fil", 0644);
  EXPECT_EQ(Slurp("qvmacros.fil"), "'mine\r\n{send a}{b}\r\n");
}

}  // namespace
