#include "platform/host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh scratch folder, as the program runs in the player's game folder.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    char pattern[] = "/tmp/qvhostXXXXXX";
    dir_ = mkdtemp(pattern);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void Touch(const std::string& name, const std::string& text = "x") { std::ofstream(name) << text; }
  static size_t CountFiles() {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(".")) n += entry.is_regular_file();
    return n;
  }
  fs::path old_, dir_;
  Host host;
};

TEST_F(HostTest, NamesMatchWithoutRegardToCase) {
  Touch("GAME.Trd", "reports");
  EXPECT_EQ(host.Resolve("game.TRD"), "GAME.Trd");
  EXPECT_TRUE(host.FileExists("game.trd"));
  EXPECT_EQ(host.Resolve("new.cfg"), "new.cfg");  // a new file keeps the program's spelling
  std::string text;
  ASSERT_TRUE(host.ReadFile("GAME.TRD", &text));
  EXPECT_EQ(text, "reports");
  ASSERT_TRUE(host.AppendFile("Game.trd", "+more"));
  ASSERT_TRUE(host.ReadFile("GAME.Trd", &text));
  EXPECT_EQ(text, "reports+more");
  EXPECT_EQ(CountFiles(), 1u);  // appended to the same file, not a second spelling
}

TEST_F(HostTest, FindFileListsNormalFilesInNameOrder) {
  for (const char* name : {"b.mac", "A.MAC", "c.txt", "noext", ".hidden.mac"}) Touch(name);
  fs::create_directory("dir.mac");
  EXPECT_EQ(host.FindFile("*.mac"), "A.MAC");
  EXPECT_EQ(host.FindFile(""), "b.mac");
  EXPECT_EQ(host.FindFile(""), "");
  EXPECT_EQ(host.List("*.*"), (std::vector<std::string>{"A.MAC", "b.mac", "c.txt", "noext"}));
  EXPECT_EQ(host.List("?.MAC").size(), 2u);
  EXPECT_EQ(host.List("noext.*"), (std::vector<std::string>{"noext"}));
  EXPECT_TRUE(host.FileExists("*.TXT"));
  EXPECT_FALSE(host.FileExists("*.sct"));
  EXPECT_FALSE(host.FileExists("dir.mac"));  // folders are not files
  EXPECT_FALSE(host.FileExists(""));
}

TEST_F(HostTest, AtomicReplacementKeepsPermissionsAndNeverLeavesHalfAFile) {
  Touch("GAME.cfg", "old");
  chmod("GAME.cfg", 0600);
  ASSERT_TRUE(host.WriteFileAtomic("game.CFG", "new\r\n"));
  std::string text;
  ASSERT_TRUE(host.ReadFile("GAME.cfg", &text));
  EXPECT_EQ(text, "new\r\n");
  struct stat st {};
  ASSERT_EQ(stat("GAME.cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(CountFiles(), 1u);  // no scratch file and no second spelling left behind

  ASSERT_TRUE(host.WriteFileAtomic("fresh.sct", "x", 0600));
  ASSERT_EQ(stat("fresh.sct", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A folder that cannot be written: the write fails, says why, and the old file stays.
  fs::create_directory("ro");
  Touch("ro/keep.dat", "precious");
  chmod("ro", 0555);
  std::string error;
  bool wrote = host.WriteFileAtomic("ro/keep.dat", "lost?", 0644, &error);
  chmod("ro", 0755);
  if (geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(wrote);
    EXPECT_EQ(error, std::strerror(EACCES));  // why; the caller names the file
    ASSERT_TRUE(host.ReadFile("ro/keep.dat", &text));
    EXPECT_EQ(text, "precious");
  }
  // Writing through a name that is a folder fails cleanly and says so.
  fs::create_directory("GAME.SCT");
  EXPECT_FALSE(host.WriteFileAtomic("GAME.SCT", "x", 0644, &error));
  EXPECT_EQ(error, std::strerror(EISDIR));
}

TEST_F(HostTest, ALinkIsWrittenThroughAndStaysALink) {
  fs::create_directory("saves");
  Touch("saves/game.dat", "old");
  fs::create_symlink("saves/game.dat", "GAME.DAT");       // relative
  fs::create_symlink(fs::absolute("GAME.DAT"), "LINK2");  // a link to the link
  ASSERT_TRUE(host.WriteFileAtomic("GAME.DAT", "first"));
  ASSERT_TRUE(host.WriteFileAtomic("LINK2", "second"));
  EXPECT_TRUE(fs::is_symlink("GAME.DAT"));
  EXPECT_TRUE(fs::is_symlink("LINK2"));
  std::string text;
  ASSERT_TRUE(host.ReadFile("saves/game.dat", &text));
  EXPECT_EQ(text, "second");
  // Every other way of writing goes through a link the same way.
  std::FILE* f = host.OpenForWriting("link2", true);
  ASSERT_NE(f, nullptr);
  std::fputs(" third", f);
  std::fclose(f);
  ASSERT_TRUE(host.AppendFile("GAME.DAT", " fourth"));
  ASSERT_TRUE(host.ReadFile("saves/game.dat", &text));
  EXPECT_EQ(text, "second third fourth");
  EXPECT_TRUE(fs::is_symlink("GAME.DAT"));
}

// A link that names no file would make a file wherever it points, outside
// the game's folder: no way of writing follows it, and each says why.
TEST_F(HostTest, ALinkToAFileThatDoesNotExistIsNeverWrittenThrough) {
  fs::create_directory("elsewhere");
  fs::create_symlink(fs::absolute("elsewhere/made.fil"), "qvutil.fil");
  fs::create_symlink("qvutil.fil", "LINK2");  // a link to that link
  fs::create_symlink("RING", "RING");         // a link to itself
  for (const char* name : {"qvutil.fil", "LINK2", "RING"}) {
    SCOPED_TRACE(name);
    std::string error;
    // The writer's caller names the file; the error says why.
    EXPECT_FALSE(host.WriteFileAtomic(name, "x", Host::kSharedFile, &error));
    EXPECT_EQ(error, "it is a link to a file that does not exist");
    error.clear();
    for (bool append : {false, true}) {
      std::FILE* f = host.OpenForWriting(name, append, Host::kSharedFile, &error);
      EXPECT_EQ(f, nullptr);
      if (f) std::fclose(f);
      EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    EXPECT_FALSE(host.AppendFile(name, "x"));
    EXPECT_TRUE(fs::is_symlink(name));
  }
  std::string error;
  host.WriteFileAtomic("qvutil.fil", "x", Host::kSharedFile, &error);
  EXPECT_NE(error.find("a link to a file that does not exist"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_empty("elsewhere"));
  // No scratch file is left beside the folder and the three links.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 4);
}

TEST_F(HostTest, NewFilesHonourTheUmask) {
  auto open = [&](const char* name, bool append) {
    std::FILE* f = host.OpenForWriting(name, append);
    ASSERT_NE(f, nullptr) << name;
    std::fclose(f);
  };
  mode_t old = umask(077);
  ASSERT_TRUE(host.WriteFileAtomic("GAME.DAT", "x"));
  ASSERT_TRUE(host.AppendFile("GAME.TRD", "x"));
  ASSERT_TRUE(host.WriteFileAtomic("GAME.cfg", "x", Host::kPrivateFile));
  open("GAME.LOG", false);
  umask(022);
  ASSERT_TRUE(host.WriteFileAtomic("GAME.SCT", "x"));
  ASSERT_TRUE(host.WriteFileAtomic("OTHER.cfg", "x", Host::kPrivateFile));
  umask(002);
  ASSERT_TRUE(host.WriteFileAtomic("GAME.PRT", "x"));
  ASSERT_TRUE(host.AppendFile("OTHER.TRD", "x"));
  open("GAME.LD", true);
  open("qvrecord.qvt", false);
  ASSERT_TRUE(host.WriteFileAtomic("THIRD.cfg", "x", Host::kPrivateFile));
  umask(old);
  auto mode = [](const char* name) {
    struct stat st {};
    EXPECT_EQ(stat(name, &st), 0) << name;
    return st.st_mode & 0777;
  };
  EXPECT_EQ(mode("GAME.DAT"), 0600u);
  EXPECT_EQ(mode("GAME.TRD"), 0600u);
  EXPECT_EQ(mode("GAME.cfg"), 0600u);
  EXPECT_EQ(mode("GAME.LOG"), 0600u);
  EXPECT_EQ(mode("GAME.SCT"), 0644u);
  EXPECT_EQ(mode("OTHER.cfg"), 0600u);  // the settings hold the ship password
  for (const char* name : {"GAME.PRT", "OTHER.TRD", "GAME.LD", "qvrecord.qvt"})
    EXPECT_EQ(mode(name), 0664u) << name;
  EXPECT_EQ(mode("THIRD.cfg"), 0600u);
}

TEST_F(HostTest, ScratchFilesOfCutShortRewritesAreRemoved) {
  // Left by rewrites that a kill cut short, this build's and an earlier one's.
  Touch(".GAME.DAT.qelvar-a1B2c3", "half a copy");
  Touch(".GAME.cfg.Xy12Zq", "password");
  chmod(".GAME.cfg.Xy12Zq", 0600);
  Touch("GAME.cfg");
  // Not ours, or still in use by a rewrite of another run.
  Touch(".profile.backup", "the player's");
  Touch(".GAME.SCT.qelvar-zzzzzz", "being written");
  int busy = open(".GAME.SCT.qelvar-zzzzzz", O_RDONLY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(flock(busy, LOCK_EX), 0);
  EXPECT_EQ(host.RemoveScratchFiles(), 2);
  close(busy);
  EXPECT_FALSE(fs::exists(".GAME.DAT.qelvar-a1B2c3"));
  EXPECT_FALSE(fs::exists(".GAME.cfg.Xy12Zq"));
  EXPECT_TRUE(fs::exists(".profile.backup"));
  EXPECT_TRUE(fs::exists(".GAME.SCT.qelvar-zzzzzz"));
  EXPECT_TRUE(fs::exists("GAME.cfg"));
}

TEST_F(HostTest, ReadingWithALimit) {
  Touch("BIG.cfg", std::string(5000, 'x'));
  std::string text, error;
  EXPECT_FALSE(host.ReadFile("BIG.cfg", &text, &error, 4096));
  EXPECT_EQ(error, "too large");
  EXPECT_TRUE(host.ReadFile("BIG.cfg", &text, &error, 5000));
  EXPECT_EQ(text.size(), 5000u);
  EXPECT_FALSE(host.ReadFile("NONE.cfg", &text, &error, 5000));
  EXPECT_EQ(error, "No such file or directory");
}

TEST_F(HostTest, RenameAndRemoveFindTheFileWhateverItsCase) {
  Touch("TEMP.FIL", "scratch");
  Touch("game.dat", "old");
  ASSERT_TRUE(host.Rename("Temp.fil", "GAME.DAT"));
  EXPECT_FALSE(fs::exists("TEMP.FIL"));
  EXPECT_FALSE(fs::exists("game.dat"));
  std::string text;
  ASSERT_TRUE(host.ReadFile("GAME.DAT", &text));
  EXPECT_EQ(text, "scratch");
  EXPECT_TRUE(host.Remove("game.DAT"));
  EXPECT_FALSE(host.FileExists("GAME.DAT"));
  EXPECT_FALSE(host.Remove("GAME.DAT"));
}

TEST_F(HostTest, DirectoryIsShownInDosForm) {
  std::string dir = host.CurrentDirectory();
  EXPECT_EQ(dir.rfind("C:\\", 0), 0u);
  EXPECT_EQ(dir.find('/'), std::string::npos);
  EXPECT_TRUE(host.SelectDrive('C'));
  EXPECT_FALSE(host.SelectDrive('D'));
}

TEST_F(HostTest, CommandLinesRunThroughTheShell) {
  EXPECT_EQ(host.RunCommand("echo made > made.txt; exit 3"), 3);
  EXPECT_TRUE(host.FileExists("made.txt"));
  // Ctrl-C on the terminal goes to the command and to us alike: the command
  // stops, the program runs on.
  EXPECT_EQ(host.RunCommand("kill -INT $PPID; echo still > alive.txt"), 0);
  EXPECT_TRUE(host.FileExists("alive.txt"));
  EXPECT_EQ(host.RunCommand("kill -INT $$; exit 0"), -1) << "the command itself is stopped by it";
}

TEST_F(HostTest, FilePrinterAppendsAndUnsetPrinterIsNotReady) {
  EXPECT_FALSE(host.PrinterReady(0));
  EXPECT_FALSE(host.Print(0, "lost"));
  host.printer[1] = "file:" + (dir_ / "lpt2.txt").string();
  EXPECT_TRUE(host.PrinterReady(1));
  ASSERT_TRUE(host.Print(1, "page one\r\n"));
  ASSERT_TRUE(host.Print(1, "page two\r\n"));
  std::string text;
  ASSERT_TRUE(host.ReadFile("lpt2.txt", &text));
  EXPECT_EQ(text, "page one\r\npage two\r\n");
  // A printer file made here is made as every file: 0666 less the umask.
  mode_t old = umask(002);
  host.printer[1] = "file:" + (dir_ / "lpt2-new.txt").string();
  ASSERT_TRUE(host.Print(1, "x"));
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat("lpt2-new.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  // Each printer that is not ready says why.
  std::string why;
  EXPECT_FALSE(host.PrinterReady(0, &why));
  EXPECT_EQ(why, "no destination set");
  host.printer[0] = "file:/nonexistent-folder/x.txt";
  EXPECT_FALSE(host.PrinterReady(0, &why));
  EXPECT_EQ(why, "its folder cannot be written");
  host.printer[0] = "file:";
  EXPECT_FALSE(host.PrinterReady(0, &why));
  EXPECT_EQ(why, "no file named");
  host.printer[0] = "no-such-spooler-queue";
  EXPECT_FALSE(host.PrinterReady(0));
}

// A spooler destination goes through `lp -d DEST`. Stand-in lpstat and lp
// programs on PATH play the spooler: one takes the text, one gives up at once.
TEST_F(HostTest, SpoolerPrinterGoesThroughLpAndOneThatGivesUpIsSurvived) {
  fs::create_directory("bin");
  auto script = [](const std::string& name, const std::string& body) {
    std::ofstream("bin/" + name) << "#!/bin/sh\n" << body << "\n";
    chmod(("bin/" + name).c_str(), 0755);
  };
  script("lpstat", "echo \"$2 accepting requests since Mon 01 Jan 2024\"");
  script("lp", "echo \"$@\" > args.txt; cat > printed.txt");
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", ((dir_ / "bin").string() + ":" + oldPath).c_str(), 1);

  host.printer[0] = "office";
  EXPECT_TRUE(host.PrinterReady(0));
  EXPECT_TRUE(host.Print(0, "page one\r\n"));
  std::string text;
  ASSERT_TRUE(host.ReadFile("args.txt", &text));
  EXPECT_EQ(text, "-d office\n");
  ASSERT_TRUE(host.ReadFile("printed.txt", &text));
  EXPECT_EQ(text, "page one\r\n");

  // More than a pipe holds, to a spooler that reads none of it.
  script("lp", "exit 1");
  EXPECT_FALSE(host.Print(0, std::string(1 << 20, 'x')));

  // A destination the print system holds back, one it does not know, and a
  // name that would be taken for an option are not ready, each for its reason.
  std::string why;
  script("lpstat", "echo \"$2 not accepting requests since Mon 01 Jan 2024 -\"; echo '\tPaused'");
  EXPECT_FALSE(host.PrinterReady(0, &why));
  EXPECT_EQ(why, "not accepting jobs");
  script("lpstat", "echo \"lpstat: Invalid destination name in list\" >&2; exit 1");
  EXPECT_FALSE(host.PrinterReady(0, &why));
  EXPECT_EQ(why, "no such print queue");
  script("lpstat", "echo \"$2 accepting requests since Mon 01 Jan 2024\"");
  host.printer[0] = "-a";
  EXPECT_FALSE(host.PrinterReady(0, &why));
  EXPECT_EQ(why, "not a print queue name");
  setenv("PATH", (dir_ / "empty").string().c_str(), 1);
  host.printer[0] = "office";
  EXPECT_FALSE(host.PrinterReady(0, &why));
  EXPECT_EQ(why, "no print system (lpstat did not run)");
  setenv("PATH", oldPath.c_str(), 1);
}

// The queues offered for the printers are what lpstat names, as data: lpstat
// -e first, lpstat -a where -e is not known, and nothing that would be read
// as an option.
TEST_F(HostTest, PrintQueuesComeFromLpstat) {
  fs::create_directory("bin");
  auto lpstat = [](const std::string& body) {
    std::ofstream("bin/lpstat") << "#!/bin/sh\n" << body << "\n";
    chmod("bin/lpstat", 0755);
  };
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", ((dir_ / "bin").string() + ":" + oldPath).c_str(), 1);
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> queues;
  } cases[] = {
      {"one a line from -e, an instance too, repeats once",
       "[ \"$1\" = -e ] && printf 'office\\nlabel/duplex\\n-x\\noffice\\n$(reboot)\\n'",
       {"office", "label/duplex", "$(reboot)"}},
      {"-a where -e is refused, descriptions skipped",
       "[ \"$1\" = -e ] && exit 1; printf 'office accepting requests since Mon\\n\\tDescription: x\\n"
       "home not accepting requests since Tue\\n'",
       {"office", "home"}},
      {"a print system without queues", "exit 0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lpstat(c.body);
    std::vector<std::string> queues{"stale"};
    EXPECT_TRUE(host.PrintQueues(&queues));
    EXPECT_EQ(queues, c.queues);
  }
  std::vector<std::string> queues;
  std::string error;
  lpstat("exit 1");
  EXPECT_FALSE(host.PrintQueues(&queues, &error));
  EXPECT_EQ(error, "lpstat found no print system");
  setenv("PATH", (dir_ / "empty").string().c_str(), 1);
  EXPECT_FALSE(host.PrintQueues(&queues, &error));
  EXPECT_EQ(error, "lpstat did not run");
  setenv("PATH", oldPath.c_str(), 1);
}

// Programs for the player: where they run, and what a captured one leaves.
class HostJobs : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host.terminalDevice = "/nonexistent/tty";
    const char* terminal = std::getenv("TERMINAL");
    oldTerminal_ = terminal ? terminal : "";
    hadTerminal_ = terminal != nullptr;
  }
  void TearDown() override {
    if (hadTerminal_)
      setenv("TERMINAL", oldTerminal_.c_str(), 1);
    else
      unsetenv("TERMINAL");
    HostTest::TearDown();
  }
  static std::string Finish(HostJob& job) {
    std::string out;
    while (job.Running()) {
      job.Wait(10);
      out += job.TakeOutput();
    }
    return out + job.TakeOutput();
  }
  std::string oldTerminal_;
  bool hadTerminal_ = false;
};

TEST_F(HostJobs, ThePlaceFollowsTheWindowAndTheTerminals) {
  setenv("TERMINAL", "/bin/true --some-option", 1);
  EXPECT_EQ(host.PlaceForJobs(true), JobPlace::DesktopTerminal);
  EXPECT_EQ(host.PlaceForJobs(false), JobPlace::Captured);
  host.terminalDevice = "/dev/null";  // stands for a terminal that can be opened
  EXPECT_EQ(host.PlaceForJobs(false), JobPlace::ControllingTerminal);
}

TEST_F(HostJobs, ACapturedCommandGivesItsOutputAndStatus) {
  HostJob job;
  ASSERT_TRUE(
      host.StartCommand(job, JobPlace::Captured, "echo hello; echo oops >&2; read x; echo \"[$x]\"; exit 3"));
  EXPECT_EQ(Finish(job), "hello\noops\n[]\n") << "its input is empty";
  EXPECT_EQ(job.Status(), 3);
  EXPECT_FALSE(job.Running());
  // A shell needs a terminal.
  std::string why;
  EXPECT_FALSE(host.StartShell(job, JobPlace::Captured, "", &why));
  EXPECT_FALSE(why.empty());
}

TEST_F(HostJobs, StopEndsTheCommandAndWhatItStarted) {
  HostJob job;
  ASSERT_TRUE(host.StartCommand(job, JobPlace::Captured, "sleep 30 & echo $! > child.txt; sleep 30"));
  while (!fs::exists("child.txt") || fs::file_size("child.txt") == 0) usleep(10000);
  std::string text;
  ASSERT_TRUE(host.ReadFile("child.txt", &text));
  pid_t child = std::atoi(text.c_str());
  job.Stop();
  EXPECT_FALSE(job.Running());
  EXPECT_EQ(job.Status(), 128 + SIGKILL);
  // Killed, it may linger a moment as a zombie until it is reaped; it never runs on.
  auto running = [&] {
    std::string stat;
    if (!host.ReadFile("/proc/" + std::to_string(child) + "/stat", &stat)) return false;
    return stat.find(") Z") == std::string::npos && stat.find(") X") == std::string::npos;
  };
  for (int i = 0; i < 100 && running(); ++i) usleep(10000);
  EXPECT_FALSE(running()) << "the background sleep was left running";
}

// The desktop's terminal is given the command to run after -e: the entry,
// its status when it failed, and the pause before the window closes.
TEST_F(HostJobs, ADesktopTerminalRunsTheEntryAndThePause) {
  std::ofstream("term.sh")
      << "#!/bin/sh\necho \"$1\" > term-args.txt\nshift\n\"$@\" < /dev/null > term-out.txt 2>&1\n";
  chmod("term.sh", 0755);
  setenv("TERMINAL", (dir_ / "term.sh").c_str(), 1);
  HostJob job;
  ASSERT_TRUE(host.StartCommand(job, JobPlace::DesktopTerminal, "echo made it; exit 4"));
  Finish(job);
  std::string text;
  ASSERT_TRUE(host.ReadFile("term-args.txt", &text));
  EXPECT_EQ(text, "-e\n");
  ASSERT_TRUE(host.ReadFile("term-out.txt", &text));
  EXPECT_EQ(text, "made it\n\nThe command ended with status 4.\npress Enter to return");

  // A terminal program that is not there is said so.
  setenv("TERMINAL", "/nonexistent/terminal", 1);
  std::string why;
  EXPECT_FALSE(host.StartShell(job, JobPlace::DesktopTerminal, "", &why));
  EXPECT_NE(why.find("/nonexistent/terminal"), std::string::npos) << why;
}

TEST_F(HostTest, ASecretFileIsMadeReadableByItsOwnerOnly) {
  Touch("GAME.cfg", "password");
  chmod("GAME.cfg", 0664);
  EXPECT_TRUE(host.RestrictToOwner("game.CFG"));
  struct stat st {};
  stat("GAME.cfg", &st);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_FALSE(host.RestrictToOwner("NONE.cfg"));
}

}  // namespace
