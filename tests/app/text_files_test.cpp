// The text files the player may edit elsewhere, as every reader of the
// program takes them: one saved by an editor that puts a UTF-8 byte-order
// mark first reads as the same file without it, and a file of which only the
// first lines are used is read only that far, however much follows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "database/library.h"
#include "database/log_scanner.h"
#include "database/universe.h"
#include "macros/macro_files.h"
#include "menus/configuration.h"
#include "menus/shell.h"
#include "menus/utility.h"
#include "platform/keyboard.h"
#include "support/core_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kMark = "\xEF\xBB\xBF";

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "|";
  return out;
}

class TextFiles : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    qv().core.GameName = "G";
  }
};

TEST_F(TextFiles, EveryReaderPassesOverAByteOrderMark) {
  // Each case: the file, and what its reader made of it. The first line of
  // each is one that the mark would spoil.
  struct Case {
    const char* what;
    const char* name;
    std::string text;
    std::function<std::string()> read;
  } cases[] = {
      {"sector file", "G.SCT", "   7    1    8   12\r\n   8    7\r\n",
       [&] {
         int percent = 0;
         LoadUniverseDatabase(qv(), "G", percent);
         return qv().db.SectorTable.size() > 8 ? qv().db.SectorTable[7] + qv().db.SectorTable[8] : "";
       }},
      {"statistics file at start-up", "G.DAT",
       "** You Found These Planets And Ports:\r\n 468 : Stardock, Class 9 (Special)\r\n"
       "---------------------------------------------------\r\n",
       [&] {
         ReadStartupStatistics(qv(), "G");
         return qv().term.PromptTable[16];
       }},
      {"capture log", "G.LOG",
       std::string(9, ' ') + "  Fighters  Deployed\r\n     12        1500       Personal Defensive\r\n" +
           std::string(19, ' ') + "Total     1500\r\n",
       [&] {
         ScanCaptureLog(qv(), "G");
         return ReadFile("G.DAT");
       }},
      {"library file", "QVSHIP.LIB", "Merchant Cruiser\tcargo 75\r\nScout\r\n",
       [&] {
         LoadLibraryFile(qv(), "QVSHIP.LIB");
         return Joined(qv().screen.textLines);
       }},
      {"settings", "G.cfg", " 0  0 LPT2\r\n 1  2 Class 3 Class 4\r\n 5  9600  2500 \r\nYES\r\nline=none\r\n",
       [&] {
         ReadConfigurationFile(qv());
         return ConfigurationText(qv());
       }},
      {"macro slots", "qvmacros.fil", "'Buy fuel\r\n{send p}{T] ?}\r\n{send d}{%0}\r\n",
       [&] {
         LoadMacroTable(qv());
         return MacroSlotsText(qv());
       }},
      {"macro file", "trade.mac", "{send p}\r\n{T] ?}\r\n",
       [&] {
         std::string text;
         ReadMacroFile(qv(), "trade.mac", &text);
         return text;
       }},
      {"utility list", "qvutil.fil", "ls -l\r\ndf\r\n",
       [&] {
         UtilityEntries entries;
         ReadUtilityFile(qv(), entries);
         return Joined(std::vector<std::string>(entries.begin(), entries.end()));
       }},
      {"file to print", "notes.txt", "first line\r\nsecond\r\n",
       [&] {
         std::string text;
         PrintText(qv(), "notes.txt", &text);
         return text;
       }},
      {"key script", "keys.txt", "ab<Enter>",
       [&] {
         PlatformOptions options;
         options.headless = true;
         options.fastClock = true;
         options.keysFile = "keys.txt";
         Platform platform;
         std::string error;
         if (!OpenPlatform(platform, options, &error)) return "refused: " + error;
         std::string keys;
         while (platform.keyboard->KeyWaiting()) keys += platform.keyboard->Read() + "|";
         return keys;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.name, c.text);
    const std::string plain = c.read();
    ASSERT_FALSE(plain.empty());
    WriteFile(c.name, kMark + c.text);
    EXPECT_EQ(c.read(), plain);
  }
}

// Files the program creates take what the player's umask allows of 0666;
// the settings, which hold the ship password, only 0600.
TEST_F(TextFiles, NewFilesAreMadeAsTheUmaskAsks) {
  const mode_t old = umask(002);
  qv().macro.KeyMacroTable[9] = "{send a}{b}";
  EXPECT_TRUE(WriteMacroSlots(qv()));
  UtilityEntries entries;
  entries.fill(std::string(kUtilityEntryWidth, ' '));
  EXPECT_TRUE(WriteUtilityFile(qv(), entries));
  EXPECT_TRUE(WriteConfigurationFile(qv()));
  umask(old);
  auto mode = [](const char* name) {
    struct stat st {};
    EXPECT_EQ(stat(name, &st), 0) << name;
    return st.st_mode & 0777;
  };
  EXPECT_EQ(mode("qvmacros.fil"), 0664u);
  EXPECT_EQ(mode("qvutil.fil"), 0664u);
  EXPECT_EQ(mode("G.cfg"), 0600u);
}

// How many bytes this process has read from files so far.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

TEST_F(TextFiles, FilesOfWhichOnlyTheStartIsUsedAreReadOnlyThatFar) {
  if (BytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
  // What follows the lines that are used: far more than any of them.
  std::string rest;
  for (int i = 0; i < 100000; ++i) rest += "more text that no slot uses, line " + std::to_string(i) + "\r\n";
  std::string slots, macro, utility;
  for (int slot = 9; slot <= 16; ++slot) slots += "{send " + std::to_string(slot) + "}{x}\r\n";
  for (int line = 1; line <= 10; ++line) macro += "{send " + std::to_string(line) + "}";
  std::string macroLines;
  for (int line = 1; line <= 10; ++line) macroLines += "{send " + std::to_string(line) + "}\r\n";
  for (int entry = 1; entry <= 9; ++entry) utility += "echo " + std::to_string(entry) + "\r\n";
  WriteFile("qvmacros.fil", slots + rest);
  WriteFile("big.mac", macroLines + rest);
  WriteFile("qvutil.fil", utility + rest);

  long long before = BytesRead();
  LoadMacroTable(qv());
  EXPECT_EQ(qv().macro.KeyMacroTable[16], "{send 16}{x}");
  std::string text;
  ASSERT_TRUE(ReadMacroFile(qv(), "big.mac", &text));
  EXPECT_EQ(text, macro);
  UtilityEntries entries;
  ASSERT_TRUE(ReadUtilityFile(qv(), entries));
  EXPECT_EQ(entries[8].substr(0, 7), "echo 9 ");
  EXPECT_LT(BytesRead() - before, static_cast<long long>(rest.size() / 4));
}

}  // namespace
