#include "menus/shell.h"

#include <cstdlib>

#include "core/settings.h"
#include "core/text.h"
#include "menus/configuration.h"
#include "menus/menus_fixture.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;

// Puts an environment variable back as it was when the test ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

class ShellTest : public MenusTest {
 protected:
  // The pixels of page 0 without the panel lamps, which turn while any screen waits.
  std::vector<uint8_t> StillPage() {
    std::vector<uint8_t> page = Page(0);
    for (int y = 204; y <= 231; ++y)
      for (int x = 120; x <= 232; ++x) page[y * 640 + x] = 0;
    return page;
  }
  // A desktop terminal that writes its arguments down and runs nothing.
  void StandInTerminal() {
    Write("term.sh", "#!/bin/sh\necho \"$@\" > term-args.txt\n");
    fs::permissions("term.sh", fs::perms::owner_all);
    terminal_ = std::make_unique<ScopedEnv>("TERMINAL", (dir() / "term.sh").string());
    platform().options.headless = false;  // a window on a desktop
  }
  // A stand-in print system on PATH: lpstat -e names `queues` (one a line),
  // every queue accepts jobs, and lp writes its arguments and the text down.
  void StandInPrintSystem(const std::string& queues) {
    fs::create_directory("bin");
    auto script = [](const std::string& name, const std::string& body) {
      Write("bin/" + name, "#!/bin/sh\n" + body + "\n");
      fs::permissions("bin/" + name, fs::perms::owner_all);
    };
    Write("queues.txt", queues);
    script("lpstat", "if [ \"$1\" = -e ]; then cat \"" + (dir() / "queues.txt").string() +
                         "\"; else echo \"$2 accepting requests since Mon 01 Jan 2024\"; fi");
    script("lp", "printf '%s\\n' \"$@\" > \"" + (dir() / "lp-args.txt").string() + "\"; cat > \"" +
                     (dir() / "lp-text.txt").string() + "\"");
    const char* path = std::getenv("PATH");
    path_ =
        std::make_unique<ScopedEnv>("PATH", (dir() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
  }
  std::unique_ptr<ScopedEnv> terminal_, path_;
};

TEST_F(ShellTest, PrintedTextIsEveryLineWithCrLfThenOneEmptyLine) {
  struct Case {
    const char* name;
    std::string file, printed;
  } cases[] = {
      {"our own CR LF lines", "one\r\ntwo\r\n", "one\r\ntwo\r\n\r\n"},
      {"a last line without its line end", "one\r\ntwo", "one\r\ntwo\r\n\r\n"},
      {"an empty file gives the one empty line", "", "\r\n"},
      {"empty lines are lines", "\r\n\r\nx\r\n", "\r\n\r\nx\r\n\r\n"},
      {"a tab is passed on as it is", "a\tb\r\n", "a\tb\r\n\r\n"},
      {"LF line ends become CR LF", "one\ntwo\n", "one\r\ntwo\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("DOC.TXT", c.file);
    std::string text;
    ASSERT_TRUE(PrintText(qv(), "doc.txt", &text));
    EXPECT_EQ(text, c.printed);
  }
  std::string text;
  EXPECT_FALSE(PrintText(qv(), "NONE.TXT", &text));
}

TEST_F(ShellTest, PrintingToAFileDestinationThenLeavingPutsTheScreenBack) {
  Write("NOTES.TXT", "Buy ore at 12\r\nSell at 44");
  SetConfigSetting(qv(), "printer1", "file:" + (dir() / "lpt1.txt").string());
  const std::vector<uint8_t> before = StillPage();
  const int row = platform().display.CursorRow(), col = platform().display.CursorCol();
  Keys("notes.txt<Enter>nothing.txt<Enter>notes.txt<Enter><Enter>");
  PrintFiles(qv());
  EXPECT_EQ(Read("lpt1.txt"), "Buy ore at 12\r\nSell at 44\r\n\r\nBuy ore at 12\r\nSell at 44\r\n\r\n");
  EXPECT_TRUE(Drew("138 337 14 9 Enter name of file to print:"));
  EXPECT_TRUE(Drew("176 182 4 7 List of files in current directory."));
  EXPECT_TRUE(DrewPart("File Not Found!"));
  EXPECT_TRUE(before == StillPage());
  EXPECT_EQ(platform().display.CursorRow(), row);
  EXPECT_EQ(platform().display.CursorCol(), col);
  EXPECT_TRUE(TestKeys(platform()).Empty());
}

TEST_F(ShellTest, APrinterThatIsNotReadyIsSaidSoWithItsTone) {
  Write("NOTES.TXT", "x\r\n");
  // LPT2 is chosen; only LPT1 has a destination.
  SetConfigSetting(qv(), "printer1", "file:" + (dir() / "lpt1.txt").string());
  qv().cfg.printerPort = "LPT2";
  qv().cfg.sound = 0;
  Keys("notes.txt<Enter><Enter>");
  PrintFiles(qv());
  EXPECT_TRUE(DrewPart("Printer Not Ready - LPT2 has no destination"));
  EXPECT_FALSE(fs::exists("lpt1.txt"));
  EXPECT_EQ(std::count(sound->events.begin(), sound->events.end(), "play l16 b g"), 1)
      << "the tone is forced";
  SetConfigSetting(qv(), "printer2", "file:" + (dir() / "lpt2.txt").string());
  Keys("notes.txt<Enter><Enter>");
  PrintFiles(qv());
  EXPECT_EQ(Read("lpt2.txt"), "x\r\n\r\n");
}

// The configuration menu's P sets where the printer it shows prints: a queue
// of the print system by its number, a file, a queue by name, or none; Enter
// keeps it. The choice is written with the settings.
TEST_F(ShellTest, TheConfigurationMenuSetsThePrinterDestination) {
  StandInPrintSystem("office\nhome_inkjet\n");
  struct Case {
    const char* what;
    std::string keys, printer1, printer2;
  } cases[] = {
      {"a queue by its number", "p2<Enter>", "home_inkjet", ""},
      {"LPT2, then a file", "1pFprint out.txt<Enter><Enter>", "home_inkjet", "file:print out.txt"},
      {"none", "pN<Enter>", "home_inkjet", ""},
      {"a queue by name", "pQremote@host<Enter><Enter>", "home_inkjet", "remote@host"},
      {"a name read as an option is refused", "pQ-rf<Enter><Enter>", "home_inkjet", "remote@host"},
      {"Enter keeps it", "p<Enter><Enter>", "home_inkjet", "remote@host"},
      {"back on LPT1, ESC keeps it", "1p<Esc><Enter>", "home_inkjet", "remote@host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keys(c.keys);
    ConfigurationMenu(qv());
    EXPECT_EQ(ConfigSetting(qv(), "printer1"), c.printer1);
    EXPECT_EQ(ConfigSetting(qv(), "printer2"), c.printer2);
    // Written with the settings (a printer never set has no line at all).
    const std::string file = Read("ALPHA.cfg");
    EXPECT_NE(file.find("printer1=" + c.printer1 + "\r\n"), std::string::npos);
    if (file.find("printer2=") != std::string::npos) {
      EXPECT_NE(file.find("printer2=" + c.printer2 + "\r\n"), std::string::npos);
    }
  }
  EXPECT_TRUE(DrewPart(") home_inkjet"));
  EXPECT_TRUE(DrewPart("Not a print queue name: -rf"));
  EXPECT_TRUE(Drew("258 118 4 7 home_inkjet"));
  // The setting reads back as the printer's destination.
  ASSERT_TRUE(ReadConfigurationFile(qv()));
  EXPECT_EQ(platform().host.printer[0], "home_inkjet");
}

// A queue name is data from start to end: chosen from what lpstat names and
// printed with, whatever characters it holds, no shell ever reads it.
TEST_F(ShellTest, AQueueNameFromTheSpoolerIsNeverRunAsACommand) {
  const std::string evil = "a;touch${IFS}pwned`touch${IFS}pwned2`";
  StandInPrintSystem(evil + "\n");
  Keys("p1<Enter>");
  ConfigurationMenu(qv());
  ASSERT_EQ(ConfigSetting(qv(), "printer1"), evil);
  Write("NOTES.TXT", "x\r\n");
  Keys("notes.txt<Enter><Enter>");
  PrintFiles(qv());
  EXPECT_EQ(Read("lp-args.txt"), "-d\n" + evil + "\n");
  EXPECT_EQ(Read("lp-text.txt"), "x\r\n\r\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
}

// "Printer Not Ready" names the printer, the destination it tried and why.
TEST_F(ShellTest, NotReadyNamesTheDestinationItTried) {
  Write("NOTES.TXT", "x\r\n");
  StandInPrintSystem("");
  Write("bin/lpstat", "#!/bin/sh\necho \"$2 not accepting requests since Mon\"\n");
  const std::string longFolder = "/nonexistent/" + std::string(60, 'd');
  struct Case {
    const char* what;
    std::string setting, message;
  } cases[] = {
      {"no destination", "", "Printer Not Ready - LPT1 has no destination (F8, then P)"},
      {"a file in a missing folder", "file:/nonexistent/x.txt",
       "Printer Not Ready - LPT1 file:/nonexistent/x.txt: its folder cannot be written"},
      {"a queue that holds jobs back", "office", "Printer Not Ready - LPT1 office: not accepting jobs"},
      {"a long destination keeps its end and the reason", "file:" + longFolder + "/x.txt",
       "Printer Not Ready - LPT1 ..." + Right(longFolder + "/x.txt", 20) + ": its folder cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetConfigSetting(qv(), "printer1", c.setting);
    texts.clear();
    Keys("notes.txt<Enter><Enter>");
    PrintFiles(qv());
    EXPECT_TRUE(DrewPart(" 337 14 9 " + c.message)) << c.message.size();
    EXPECT_LE(c.message.size(), 78u);
  }
}

TEST_F(ShellTest, WithoutAnyTerminalTheShellSaysItCannot) {
  const std::vector<uint8_t> before = StillPage();
  EXPECT_FALSE(Shell(qv()));
  EXPECT_TRUE(DrewPart("There is no terminal here to run a shell in."));
  EXPECT_TRUE(before == StillPage());
}

// With a window, the desktop's terminal runs the player's shell; the program
// waits for it and comes back with an empty, starred terminal window and the
// panel as it was.
TEST_F(ShellTest, TheShellRunsInTheDesktopTerminalAndTheSplitScreenComesBack) {
  StandInTerminal();
  ScopedEnv shell("SHELL", "/bin/bash");
  const std::vector<uint8_t> before = StillPage();
  ASSERT_TRUE(Shell(qv()));
  EXPECT_EQ(Read("term-args.txt"), "-e /bin/bash\n");
  EXPECT_TRUE(DrewPart("Type EXIT to return to QELVAR"));
  const std::vector<uint8_t> after = StillPage();
  // The panel and message bar are back as they were; the terminal window
  // is empty but for its 90 stars.
  EXPECT_TRUE(std::equal(before.begin() + 200 * 640, before.end(), after.begin() + 200 * 640));
  EXPECT_LE(std::count_if(after.begin(), after.begin() + 200 * 640, [](uint8_t c) { return c != 0; }), 90);
  EXPECT_GT(std::count_if(after.begin(), after.begin() + 200 * 640, [](uint8_t c) { return c != 0; }), 50);
  EXPECT_EQ(platform().display.CursorRow(), 1);
  EXPECT_EQ(platform().display.CursorCol(), 1);
  EXPECT_FALSE(platform().display.TextMode());
}

TEST_F(ShellTest, TheShellInTheFullLayoutComesBackToTheFullLayout) {
  StandInTerminal();
  ToggleLayout(qv());
  ASSERT_EQ(qv().screen.TerminalBottomRow, 40);
  const std::vector<uint8_t> panel(platform().display.Pixels(1) + 200 * 640,
                                   platform().display.Pixels(1) + 350 * 640);
  ASSERT_TRUE(Shell(qv()));
  EXPECT_EQ(qv().screen.TerminalBottomRow, 40);
  const uint8_t* shown = platform().display.Pixels(0);
  EXPECT_EQ(shown[340 * 640 + 320], 9) << "the message bar is drawn again";
  EXPECT_EQ(shown[331 * 640 + 320], 15);
  // The panel copy on page 1 is whole for the next return to the split layout.
  EXPECT_TRUE(std::equal(panel.begin(), panel.end(), platform().display.Pixels(1) + 200 * 640));
}

}  // namespace
