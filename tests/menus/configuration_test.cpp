#include "menus/configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "analysis/path_finder.h"
#include "core/qelvar.h"
#include "core/settings.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "support/core_fixture.h"
#include "support/ordinary_user.h"
#include "support/whole_run.h"

namespace {

class Configuration : public CoreFixture {};

TEST_F(Configuration, DefaultsAreWrittenInPrintFormAndZones) {
  SetConfigurationDefaults(qv());
  EXPECT_EQ(ConfigurationText(qv()),
            " 1  1 LPT1\r\n"
            " 2  0 Class 0 Class 9\r\n"
            " 3  2400  1000 \r\n" +
                std::string(28, ' ') + "\r\n");
}

TEST_F(Configuration, LineFourKeepsItsColumnsBothWays) {
  struct Case {
    std::string scanner, transWarp, password;
  } cases[] = {
      {"YES", "NO ", "swordfish"},
      {"", "YES", "pass,word with blanks"},
      {"NO ", "", ""},
      {"", "", "  lead"},
  };
  for (const auto& c : cases) {
    SetConfigurationDefaults(qv());
    qv().term.PromptTable[22] = c.scanner;
    qv().term.PromptTable[21] = c.transWarp;
    qv().term.PromptTable[20] = c.password;
    std::string text = ConfigurationText(qv());
    std::string line4 = text.substr(text.rfind("\r\n", text.size() - 3) + 2);
    line4.resize(line4.size() - 2);
    EXPECT_EQ(Cols(line4, 1, 3), PadRight(c.scanner, 3).substr(0, 3));
    if (!c.transWarp.empty()) {
      EXPECT_EQ(Cols(line4, 15, 17), c.transWarp);
    }
    EXPECT_EQ(Mid(line4, 29), c.password);

    qv().term.PromptTable[20] = qv().term.PromptTable[21] = qv().term.PromptTable[22] = "junk";
    ReadConfigurationText(qv(), text);
    EXPECT_EQ(qv().term.PromptTable[22], c.scanner) << line4;
    EXPECT_EQ(qv().term.PromptTable[21], c.transWarp) << line4;
    EXPECT_EQ(qv().term.PromptTable[20], c.password) << line4;
  }
}

TEST_F(Configuration, ChangedRecordReadsBackTheSame) {
  SetConfigurationDefaults(qv());
  ConfigurationRecord& c = qv().cfg;
  c.sound = 0;
  qv().screen.spaceGraphics = false;
  c.printerPort = "LPT2";
  c.commPort = 4;
  c.handshaking = 3;
  c.portAlert1 = "Class 3";
  c.portAlert2 = "Class 5";
  c.irq = 7;
  c.baudRate = 57600;
  c.UniverseSize = 5000;
  std::string text = ConfigurationText(qv());
  SetConfigurationDefaults(qv());
  qv().screen.spaceGraphics = true;
  ReadConfigurationText(qv(), text);
  EXPECT_EQ(c.sound, 0);
  EXPECT_FALSE(qv().screen.spaceGraphics);
  EXPECT_EQ(c.printerPort, "LPT2");
  EXPECT_EQ(c.commPort, 4);
  EXPECT_EQ(c.handshaking, 3);
  EXPECT_EQ(c.portAlert1, "Class 3");
  EXPECT_EQ(c.portAlert2, "Class 5");
  EXPECT_EQ(c.irq, 7);
  EXPECT_EQ(c.baudRate, 57600);
  EXPECT_EQ(c.UniverseSize, 5000);
}

TEST_F(Configuration, DamagedFilesLeaveDefaultsForWhatTheyLack) {
  struct Case {
    const char* what;
    std::string text;
    int commPort, irq, universe;
    long baud;
    std::string alert2;
  } cases[] = {
      {"empty", "", 2, 3, 1000, 2400, "Class 9"},
      {"one line", " 0  0 LPT2\r\n", 2, 3, 1000, 2400, "Class 9"},
      {"letters for numbers", " 1  1 LPT1\r\n x  y Class 4 Class 6\r\n IRQ baud size\r\n", 2, 3, 1000, 2400,
       "Class 6"},
      {"short alert text", " 1  1 LPT1\r\n 3  1 Cl\r\n 5  9600  2000 \r\n", 3, 5, 2000, 9600, "Class 9"},
      {"size out of range", " 1  1 LPT1\r\n 1  0 Class 0 Class 9\r\n 4  1200 -5 \r\n", 1, 4, 1000, 1200,
       "Class 9"},
      {"LF line ends, no line 4", " 1  1 LPT1\n 1  2 Class 1 Class 2\n 2  14400  3500\n", 1, 2, 3500, 14400,
       "Class 2"},
      {"binary junk", std::string("\xff\x00\x1a\r\n\x01", 6), 2, 3, 1000, 2400, "Class 9"},
      {"CR line ends, last line unended", " 1  1 LPT1\r 4  2 Class 1 Class 2\r 6  9600  1500", 4, 6, 1500,
       9600, "Class 2"},
      {"tabs between the items", " 1\t1 LPT1\r\n\t3\t1 Class 1 Class 4\r\n 5\t19200\t2500\r\n", 3, 5, 2500,
       19200, "Class 4"},
      {"a damaged line between good ones", " 1  1 LPT1\r\n\x01\x02\xfe\r\n 7  57600  4000 \r\n", 2, 7, 4000,
       57600, "Class 9"},
  };
  for (const auto& c : cases) {
    SetConfigurationDefaults(qv());
    ReadConfigurationText(qv(), c.text);
    EXPECT_EQ(qv().cfg.commPort, c.commPort) << c.what;
    EXPECT_EQ(qv().cfg.irq, c.irq) << c.what;
    EXPECT_EQ(qv().cfg.UniverseSize, c.universe) << c.what;
    EXPECT_EQ(qv().cfg.baudRate, c.baud) << c.what;
    EXPECT_EQ(qv().cfg.portAlert2, c.alert2) << c.what;
  }
}

TEST_F(Configuration, SettingsAfterLineFourAreKeptAndApplied) {
  SetConfigurationDefaults(qv());
  EXPECT_EQ(ConfigSetting(qv(), "access"), "237,249,226,238,247,235");
  EXPECT_EQ(ConfigSetting(qv(), "tail0"), "p)? :");
  std::string text =
      " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n"
      "future=kept as it was\r\n"
      "tail0=Help)? :\r\n"
      "not a setting\r\n"
      "printer2=file:/tmp/qv-print.txt\r\n"
      "line=telnet:127.0.0.1:2002\r\n";
  ReadConfigurationText(qv(), text);
  EXPECT_EQ(qv().term.PromptTable[0], "Help)? :");
  EXPECT_EQ(qv().term.PromptTable[9], "p)?");
  EXPECT_EQ(qv().platform.host.printer[1], "file:/tmp/qv-print.txt");
  EXPECT_EQ(ConfigSetting(qv(), "line"), "telnet:127.0.0.1:2002");
  std::string written = ConfigurationText(qv());
  EXPECT_NE(written.find("\r\nfuture=kept as it was\r\ntail0=Help)? :\r\nprinter2=file:/tmp/qv-print.txt\r\n"
                         "line=telnet:127.0.0.1:2002\r\n"),
            std::string::npos)
      << written;
  EXPECT_EQ(written.find("not a setting"), std::string::npos);

  // A line named on the command line wins over the file's and is remembered.
  qv().core.commandLineLine = "serial:/dev/pts/9\r\nevil=1";
  ReadConfigurationText(qv(), text);
  EXPECT_EQ(ConfigurationText(qv()).find("\r\nevil=1"), std::string::npos) << "a value stays on its line";
  qv().core.commandLineLine = "serial:/dev/pts/9";
  ReadConfigurationText(qv(), text);
  EXPECT_EQ(ConfigSetting(qv(), "line"), "serial:/dev/pts/9");

  // A file without settings (one edited by hand) takes the old ones away.
  qv().core.commandLineLine.clear();
  ReadConfigurationText(qv(), " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n");
  EXPECT_EQ(ConfigSetting(qv(), "future"), "");
  EXPECT_EQ(ConfigSetting(qv(), "line"), "");
  EXPECT_EQ(qv().term.PromptTable[0], "p)? :");
  EXPECT_EQ(qv().platform.host.printer[1], "");
}

TEST_F(Configuration, FileIsOwnerOnlyAndReadsBack) {
  qv().core.GameName = "ALPHA";
  SetConfigurationDefaults(qv());
  qv().term.PromptTable[20] = "secret";
  qv().cfg.UniverseSize = 2500;
  ASSERT_TRUE(WriteConfigurationFile(qv()));
  struct stat st {};
  ASSERT_EQ(stat("ALPHA.cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Slurp("ALPHA.cfg").substr(0, 12), " 1  1 LPT1\r\n");
  SetConfigurationDefaults(qv());
  qv().term.PromptTable[20].clear();
  // Found whatever the case of its name.
  std::filesystem::rename("ALPHA.cfg", "alpha.CFG");
  ASSERT_TRUE(ReadConfigurationFile(qv()));
  EXPECT_EQ(qv().cfg.UniverseSize, 2500);
  EXPECT_EQ(qv().term.PromptTable[20], "secret");
}

TEST_F(Configuration, MenuKeysReadAsItems) {
  struct Case {
    std::string key;
    int choice;
  } cases[] = {
      {"1", 1},
      {"0", 0},
      {"9", 9},
      {"a", 0},
      {"Q", 0},
      {"?", 0},
      {"\r", 13},
      {"\b", 8},
      {"\t", 9},
      {"\x1b", -1},
      {" ", -1},
      {std::string("\0;", 2), 0},
      {std::string("\0H", 2), 0},
      {std::string("\0\x10", 2), -1},
      {"-", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ConfigurationMenuChoice(c.key), c.choice) << int(c.key.back());
}

TEST_F(Configuration, ItemsCycleAndComeBack) {
  SetConfigurationDefaults(qv());
  bool saved = false;
  ConfigurationRecord& c = qv().cfg;
  for (int i = 0; i < 10; ++i) ApplyConfigurationItem(qv(), 7, saved);
  EXPECT_EQ(c.portAlert1, "Class 0");
  ApplyConfigurationItem(qv(), 8, saved);
  EXPECT_EQ(c.portAlert2, "Class 0");
  for (int i = 0; i < 5; ++i) ApplyConfigurationItem(qv(), 2, saved);
  EXPECT_EQ(c.commPort, 2);
  ApplyConfigurationItem(qv(), 3, saved);
  EXPECT_EQ(c.handshaking, 1);
  for (int i = 0; i < 6; ++i) ApplyConfigurationItem(qv(), 4, saved);
  EXPECT_EQ(c.irq, 3);
  for (int i = 0; i < 6; ++i) ApplyConfigurationItem(qv(), 5, saved);
  EXPECT_EQ(c.baudRate, 2400);
  c.baudRate = 1200;
  ApplyConfigurationItem(qv(), 5, saved);
  EXPECT_EQ(c.baudRate, 1200);
  ApplyConfigurationItem(qv(), 1, saved);
  EXPECT_EQ(c.printerPort, "LPT2");
  ApplyConfigurationItem(qv(), 1, saved);
  EXPECT_EQ(c.printerPort, "LPT1");
  ApplyConfigurationItem(qv(), 9, saved);
  EXPECT_EQ(c.sound, 0);
  ApplyConfigurationItem(qv(), 0, saved);
  EXPECT_FALSE(qv().screen.spaceGraphics);
  EXPECT_FALSE(saved);
}

TEST_F(Configuration, UniverseSizeCyclesAndSavesBustedPortsOnce) {
  qv().core.GameName = "BETA";
  SetConfigurationDefaults(qv());
  qv().db.BustedFlags[5] = 1;
  bool saved = false;
  std::vector<int> sizes;
  for (int i = 0; i < 14; ++i) {
    ApplyConfigurationItem(qv(), 6, saved);
    sizes.push_back(qv().cfg.UniverseSize);
    if (i == 0) {
      EXPECT_NE(Slurp("BETA.DAT").find("   5"), std::string::npos);
      qv().db.BustedFlags[7] = 1;  // a bust after the save is not written by the next presses
    }
  }
  EXPECT_EQ(sizes, (std::vector<int>{1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 7500, 10000, 12500,
                                     15000, 20000, 1000}));
  EXPECT_TRUE(saved);
  EXPECT_EQ(Slurp("BETA.DAT").find("   7"), std::string::npos);
  // A size the player wrote into the file steps on to the next one.
  EXPECT_EQ(NextUniverseSize(1234), 1734);
  EXPECT_EQ(NextUniverseSize(4734), 7500);
  EXPECT_EQ(NextUniverseSize(19999), 20000);
}

class SettingsFile : public Configuration {
 protected:
  void SetUp() override {
    Configuration::SetUp();
    qv().core.GameName = "ALPHA";
    SetConfigurationDefaults(qv());
    qv().term.PromptTable[20] = "swordfish";
    qv().cfg.UniverseSize = 2500;
    SetConfigSetting(qv(), "line", "telnet:bbs.example:23");
    ASSERT_TRUE(WriteConfigurationFile(qv()));
    original_ = Slurp("ALPHA.cfg");
    SetConfigurationDefaults(qv());
    qv().term.PromptTable[20].clear();
    qv().platform.display.textLog = [this](int, int y, int, int, std::string_view text) {
      if (y == 337) shown_.emplace_back(text);
    };
  }
  bool Shown(const std::string& text) const {
    return std::find(shown_.begin(), shown_.end(), text) != shown_.end();
  }
  std::string original_;
  std::vector<std::string> shown_;
};

// The password, the line and the universe size are in the file, not in the
// defaults: while the file cannot be read, nothing writes over it.
TEST_F(SettingsFile, AnUnreadableFileIsNeverWrittenOver) {
  chmod("ALPHA.cfg", 0);
  {
    AsOrdinaryUser player(dir());
    qv().core.commandLineLine = "telnet:127.0.0.1:2002";  // a --connect for this run
    EXPECT_FALSE(ReadConfigurationFile(qv()));
    EXPECT_TRUE(Shown("ALPHA.cfg cannot be read (Permission denied) - left as it is"));
    EXPECT_FALSE(WriteConfigurationFile(qv()));  // what the shut-down does
  }
  chmod("ALPHA.cfg", 0600);
  EXPECT_EQ(Slurp("ALPHA.cfg"), original_);

  // Until the player changes a setting in the menu: then his choice stands,
  // in a file its owner can read again.
  chmod("ALPHA.cfg", 0);
  {
    AsOrdinaryUser player(dir());
    EXPECT_FALSE(ReadConfigurationFile(qv()));
    TestKeys(platform()).PushScript("9<Enter>");
    ConfigurationMenu(qv());
  }
  struct stat st {};
  ASSERT_EQ(stat("ALPHA.cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Slurp("ALPHA.cfg").substr(0, 12), " 0  1 LPT1\r\n");
}

// Any size from 1 to 20,000 is a game's, kept as written; one outside is
// refused with a message, the record keeps its size and the file is not
// written over until the player sets a size in the menu.
TEST_F(SettingsFile, AUniverseSizeIsKeptAsWrittenOrRefused) {
  for (int size : {1, 1234, 9999, 10000, 12345, 20000}) {
    SCOPED_TRACE(size);
    std::ofstream("ALPHA.cfg", std::ios::binary)
        << " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400 " << size << " \r\n\r\n";
    ASSERT_TRUE(ReadConfigurationFile(qv()));
    EXPECT_EQ(qv().cfg.UniverseSize, size);
    ASSERT_TRUE(WriteConfigurationFile(qv()));
    EXPECT_NE(Slurp("ALPHA.cfg").find(" 3  2400  " + std::to_string(size) + " \r\n"), std::string::npos);
  }
  // A size out of range, or one that is no number at all, is refused the
  // same way: it never becomes the default 1000 written over the player's file.
  struct Refused {
    std::string size, why;
  } refused[] = {{"0", "universe size 0 is not 1 to 20000"},
                 {"20001", "universe size 20001 is not 1 to 20000"},
                 {"-3", "universe size -3 is not 1 to 20000"},
                 {"99999999999", "universe size 99999999999 is not 1 to 20000"},
                 {"abc", "universe size abc is no whole number"},
                 {"1e4", "universe size 1e4 is no whole number"},
                 {"", "no universe size"}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.size);
    const std::string file = " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  " + r.size + " \r\n";
    std::ofstream("ALPHA.cfg", std::ios::binary) << file;
    qv().cfg.UniverseSize = 2500;
    qv().cfg.fileNotRead = false;
    shown_.clear();
    ReadConfigurationFile(qv());
    EXPECT_EQ(qv().cfg.UniverseSize, 2500);
    EXPECT_TRUE(Shown("ALPHA.cfg: " + r.why + " - file left as it is"));
    EXPECT_FALSE(WriteConfigurationFile(qv()));  // what the shut-down does
    EXPECT_EQ(Slurp("ALPHA.cfg"), file);
  }
}

TEST_F(SettingsFile, AReadOnlyFileIsLeftAlone) {
  chmod("ALPHA.cfg", 0400);
  ASSERT_TRUE(ReadConfigurationFile(qv()));
  EXPECT_EQ(qv().term.PromptTable[20], "swordfish");
  EXPECT_TRUE(Shown("ALPHA.cfg is read-only - changes will not be saved"));
  qv().cfg.sound = 0;
  EXPECT_FALSE(WriteConfigurationFile(qv()));
  EXPECT_EQ(Slurp("ALPHA.cfg"), original_);
  struct stat st {};
  ASSERT_EQ(stat("ALPHA.cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);
}

TEST_F(SettingsFile, ALinkIsWrittenThrough) {
  std::filesystem::create_directory("keep");
  std::filesystem::rename("ALPHA.cfg", "keep/alpha.cfg");
  std::filesystem::create_symlink("keep/alpha.cfg", "ALPHA.cfg");
  ASSERT_TRUE(ReadConfigurationFile(qv()));
  qv().cfg.sound = 0;
  ASSERT_TRUE(WriteConfigurationFile(qv()));
  EXPECT_TRUE(std::filesystem::is_symlink("ALPHA.cfg"));
  EXPECT_EQ(Slurp("keep/alpha.cfg").substr(0, 12), " 0  1 LPT1\r\n");
  EXPECT_NE(Slurp("keep/alpha.cfg").find("swordfish"), std::string::npos);
}

TEST_F(SettingsFile, AFileFarLargerThanAnyRealOneIsDamaged) {
  std::string huge = original_;
  while (huge.size() < (2u << 20)) huge += "setting" + std::to_string(huge.size()) + "=value\r\n";
  std::ofstream("ALPHA.cfg", std::ios::binary) << huge;
  EXPECT_FALSE(ReadConfigurationFile(qv()));
  EXPECT_TRUE(Shown("ALPHA.cfg is damaged (far too large) - left as it is"));
  EXPECT_FALSE(WriteConfigurationFile(qv()));
  EXPECT_EQ(Slurp("ALPHA.cfg"), huge);
  // A settings file of a real size reads again, and is written again.
  std::ofstream("ALPHA.cfg", std::ios::binary) << original_;
  EXPECT_TRUE(ReadConfigurationFile(qv()));
  EXPECT_TRUE(WriteConfigurationFile(qv()));
}

}  // namespace

namespace {

// Raised across 9,999 sectors in the menu, the game's files are rewritten
// with 5-digit sectors, the old ones kept once beside them; lowered again,
// they come back as they were. Files whose sectors four columns cannot hold
// are never cut down.
TEST_F(SettingsFile, CrossingNineThousandNineHundredNinetyNineRewritesTheGamesFiles) {
  const std::string sct = Crlf({"   1    2 4999", "   2    1", "4999    1"});
  const std::string prt = Crlf({"   2 - 1520  50%   2000  70% - 3000  93%"});
  const std::string dat =
      Crlf({"** You Found These Planets And Ports:", " ",
            " 512 : Stardock, Class 9           :  No warps found", std::string(78, '-'),
            "** You Have These Deployed Fighters:", "", "1234         100       Personal  Defensive", "",
            std::string(78, '-'), "** You Have Been Busted At These Ports:", "", "         2"});
  WriteFile("ALPHA.SCT", sct);
  WriteFile("ALPHA.PRT", prt);
  WriteFile("ALPHA.DAT", dat);
  qv().cfg.UniverseSize = 5000;
  ASSERT_TRUE(TestKeys(platform()).PushScript("66<Enter>"));
  ConfigurationMenu(qv());
  EXPECT_EQ(qv().cfg.UniverseSize, 10000);
  EXPECT_TRUE(Shown("ALPHA files now hold 5-digit sectors; the old ones are kept as *.4w"));
  EXPECT_EQ(Slurp("ALPHA.SCT"), Crlf({"    1     2  4999", "    2     1", " 4999     1"}));
  EXPECT_EQ(Slurp("ALPHA.PRT"), " " + prt);
  EXPECT_NE(Slurp("ALPHA.DAT").find("\r\n  512 : Stardock"), std::string::npos);
  EXPECT_NE(Slurp("ALPHA.DAT").find("\r\n          2\r\n"), std::string::npos);
  EXPECT_EQ(Slurp("ALPHA.SCT.4w"), sct);
  EXPECT_EQ(Slurp("ALPHA.PRT.4w"), prt);
  EXPECT_EQ(Slurp("ALPHA.DAT.4w"), dat);
  EXPECT_EQ(qv().term.PromptTable[16], "  512");
  EXPECT_EQ(qv().db.BustedFlags[2], 1);
  EXPECT_EQ(qv().db.DatabaseLoaded, 0);  // the next feature loads the new files
  EXPECT_EQ(ReadDeployedFighters(qv(), "ALPHA"), std::vector<int>{1234});

  // 10,000 -> 12,500, 15,000, 20,000, 1,000, 1,500, 2,000: back to four columns.
  shown_.clear();
  ASSERT_TRUE(TestKeys(platform()).PushScript("666666<Enter>"));
  ConfigurationMenu(qv());
  EXPECT_EQ(qv().cfg.UniverseSize, 2000);
  EXPECT_TRUE(Shown("ALPHA files now hold 4-digit sectors; the old ones are kept as *.5w"));
  EXPECT_EQ(Slurp("ALPHA.SCT"), sct);
  EXPECT_EQ(Slurp("ALPHA.PRT"), prt);
  EXPECT_EQ(Slurp("ALPHA.DAT"), dat);
  EXPECT_EQ(ReadDeployedFighters(qv(), "ALPHA"), std::vector<int>{1234});
  EXPECT_EQ(Slurp("ALPHA.SCT.4w"), sct);  // kept once: the first copy stays
  EXPECT_EQ(Slurp("ALPHA.SCT.5w"), Crlf({"    1     2  4999", "    2     1", " 4999     1"}));

  // A 20,000-sector game's files lowered below 10,000: nothing is changed,
  // and the game keeps the size its files are laid out for.
  const std::string wide = Crlf({"    1     2 12345", "12345     1"});
  WriteFile("ALPHA.SCT", wide);
  qv().cfg.UniverseSize = 20000;
  ASSERT_TRUE(WriteConfigurationFile(qv()));
  shown_.clear();
  ASSERT_TRUE(TestKeys(platform()).PushScript("6<Enter>"));
  ConfigurationMenu(qv());
  EXPECT_EQ(qv().cfg.UniverseSize, 20000);
  EXPECT_TRUE(Shown("ALPHA.SCT holds sectors above 9,999 - no file changed"));
  EXPECT_TRUE(Shown("Universe size left at 20000"));
  EXPECT_EQ(Slurp("ALPHA.SCT"), wide);
  EXPECT_NE(Slurp("ALPHA.cfg").find(" 3  2400  20000 \r\n"), std::string::npos);
}

}  // namespace
