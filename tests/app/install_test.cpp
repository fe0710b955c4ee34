// The installed program: `cmake --install` into a prefix of its own, then the
// installed qelvar run from a folder that holds nothing of the build, so it
// can only find its icon sheet where the install put it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/image_compare.h"
#include "support/whole_run.h"

namespace fs = std::filesystem;

namespace {

// Before each test SetUp installs the build into a new temporary root, and TearDown deletes that
// root, so no test depends on another. Commands go through Shell with their output redirected to
// files, which Slurp reads back for the checks and failure messages. The fixture's tests check the
// installed tree, run the desktop entry's script against a substitute program, and start the real
// binary from other folders with scripted keys. The Debian package test uses no fixture: it builds
// a package in a folder of its own and reads back its dependencies and contents.
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v cmake > /dev/null") != 0) GTEST_SKIP() << "no cmake to install with";
    std::string pattern = (fs::temp_directory_path() / "qv-install-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so root_ may be set only after it. Until
    // then root_ is empty, also when the test is skipped.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    prefix_ = root_ / "prefix";
    play_ = root_ / "play";
    fs::create_directories(play_);
    ASSERT_EQ(Shell("cmake --install '" QV_BINARY_DIR "' --prefix '" + prefix_.string() + "' > '" +
                    (root_ / "install.txt").string() + "' 2>&1"),
              0)
        << Slurp(root_ / "install.txt");
  }
  void TearDown() override {
    std::error_code ignored;
    // An empty root_ means no folder was made. The error_code overload reports a failed removal
    // there instead of throwing.
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  fs::path root_, prefix_, play_;
};

TEST_F(Installed, EveryFileGoesWhereTheDesktopAndManLookForIt) {
  for (const char* file :
       {"bin/qelvar", "bin/qelvar-practice", "share/qelvar/qelvar.gfx", "share/applications/qelvar.desktop",
        "share/icons/hicolor/64x64/apps/qelvar.png", "share/man/man1/qelvar.1.gz",
        "share/doc/qelvar/copyright", "share/doc/qelvar/changelog.gz"})
    EXPECT_TRUE(fs::exists(prefix_ / file)) << file;
  std::string desktop = Slurp(prefix_ / "share/applications/qelvar.desktop");
  EXPECT_NE(desktop.find("Exec="), std::string::npos);
  EXPECT_NE(desktop.find("--dir"), std::string::npos);
  EXPECT_NE(desktop.find("Icon=qelvar"), std::string::npos);
}

// The Exec line as a desktop reads it: the string's own escapes first, then
// the command line's quoting (inside double quotes a backslash escapes
// '"', '`', '$' and itself).
std::vector<std::string> ExecArguments(const std::string& desktop) {
  // The leading newline keeps a key such as TryExec= from matching; the six characters skipped are
  // that newline and "Exec=". In "\nExec=sh -c\n" the next newline is at 11, so 11 - 0 - 6 = 5
  // characters are taken: "sh -c".
  size_t at = desktop.find("\nExec=");
  std::string line = desktop.substr(at + 6, desktop.find('\n', at + 1) - at - 6), value;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      char c = line[++i];
      // Any other escaped character stands for itself, so \\$ in the file becomes \$ here, and the
      // second pass turns that into a plain $ inside quotes.
      value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      value += line[i];
    }
  }
  std::vector<std::string> args;
  std::string arg;
  // any remembers that a quote was seen, so "" counts as an empty argument while a run of spaces
  // adds none: a "" b gives three arguments.
  bool quoted = false, any = false;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (quoted && c == '\\' && i + 1 < value.size() &&
        std::string("\"`$\\").find(value[i + 1]) != std::string::npos) {
      arg += value[++i];
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any || !arg.empty()) args.push_back(arg);
      arg.clear();
      any = false;
    } else {
      arg += c;
    }
  }
  // The last argument has no space after it to push it.
  if (any || !arg.empty()) args.push_back(arg);
  return args;
}

TEST_F(Installed, TheDesktopEntryKeepsTheGameFilesInThePlayersDataFolder) {
  std::vector<std::string> args = ExecArguments(Slurp(prefix_ / "share/applications/qelvar.desktop"));
  ASSERT_EQ(args.size(), 3u);
  ASSERT_EQ(args[0], "sh");
  ASSERT_EQ(args[1], "-c");
  // A stand-in qelvar that tells what it was given.
  fs::path bin = root_ / "bin";
  fs::create_directories(bin);
  // printf repeats its format for each argument, so the bars show where one ends and the next
  // begins. The temporary stream closes with the statement, so the script is complete before it
  // runs.
  std::ofstream(bin / "qelvar") << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << (root_ / "args.txt").string()
                                << "'\n";
  fs::permissions(bin / "qelvar", fs::perms::owner_all);
  std::string script = args[2], quotedScript;
  // Inside single quotes a quote must close them, add an escaped one and reopen: it's becomes
  // it'\''s.
  for (char c : script) quotedScript += c == '\'' ? std::string("'\\''") : std::string(1, c);
  std::string run = "PATH='" + bin.string() + ":/usr/bin:/bin' sh -c '" + quotedScript + "'";
  ASSERT_EQ(Shell("env -u XDG_DATA_HOME " + run), 0);
  // The tilde arrives unexpanded, so the program itself has to resolve it.
  EXPECT_EQ(Slurp(root_ / "args.txt"), "--dir|~/.local/share/qelvar|");
  ASSERT_EQ(Shell("XDG_DATA_HOME=/data/home " + run), 0);
  EXPECT_EQ(Slurp(root_ / "args.txt"), "--dir|/data/home/qelvar|");
}

TEST_F(Installed, TheInstalledProgramFindsItsDataFromAnotherFolder) {
  std::ofstream(play_ / "ALPHA.cfg", std::ios::binary)
      << " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
  std::ofstream(play_ / "keys.txt", std::ios::binary) << "<shot start.png>";
  // A hung program is ended by timeout, whose non-zero status fails the assertion.
  std::string command = "cd '" + play_.string() + "' && timeout 60 '" + (prefix_ / "bin/qelvar").string() +
                        "' alpha --headless --fast-clock --seed 1 --keys keys.txt > out.txt 2> err.txt";
  ASSERT_EQ(Shell(command), 0) << Slurp(play_ / "err.txt");
  // With no sheet in the play folder, the matching picture below must have used the installed one.
  EXPECT_FALSE(fs::exists(play_ / "qelvar.gfx"));
  EXPECT_TRUE(PngMatchesGolden((play_ / "start.png").string(), "app/golden/start-screen.png"));
}

TEST_F(Installed, DirKeepsTheGameFilesInItsFolderAndTheNamedFilesWhereTheyWereNamed) {
  // A desktop start: no game folder yet, "~" for the home folder.
  fs::path home = root_ / "home";
  // Only the home folder is made; the program must create the folders below it. The single quotes
  // around ~ in the command keep the shell from expanding it.
  fs::create_directories(home);
  std::ofstream(play_ / "keys.txt", std::ios::binary) << "<Enter><shot shot.png>";
  std::string command = "cd '" + play_.string() + "' && HOME='" + home.string() + "' timeout 60 '" +
                        (prefix_ / "bin/qelvar").string() +
                        "' new --dir '~/.local/share/qelvar' --headless --fast-clock --seed 1 --keys keys.txt"
                        " --screenshot exit.png > out.txt 2> err.txt";
  ASSERT_EQ(Shell(command), 0) << Slurp(play_ / "err.txt");
  EXPECT_TRUE(fs::exists(home / ".local/share/qelvar/NEW.cfg"));
  EXPECT_FALSE(fs::exists(play_ / "NEW.cfg"));
  // The key script and the exit screenshot were named from where QELVAR was started.
  EXPECT_TRUE(fs::exists(play_ / "exit.png"));
  // A key script's own shots are taken where the game is played.
  EXPECT_TRUE(fs::exists(home / ".local/share/qelvar/shot.png"));
}

}  // namespace

namespace {

// The Debian package of the build, made in a scratch folder; "" when it
// could not be made (the reason in cpack.txt there).
std::string MakePackage(const fs::path& out) {
  if (Shell("cpack -G DEB --config '" QV_BINARY_DIR "/CPackConfig.cmake' -B '" + out.string() + "' > '" +
            (out / "cpack.txt").string() + "' 2>&1") != 0)
    return "";
  for (const auto& entry : fs::directory_iterator(out))
    if (entry.path().extension() == ".deb") return entry.path().string();
  return "";
}

bool CanPackage() {
  return Shell(
             "command -v cpack > /dev/null && command -v dpkg-deb > /dev/null && command -v dpkg-shlibdeps > "
             "/dev/null") == 0;
}

TEST(DebianPackage, HoldsTheInstalledTreeAndNamesTheLibrariesItNeeds) {
  if (!CanPackage()) GTEST_SKIP() << "no cpack, dpkg-deb or dpkg-shlibdeps";
  ScratchFolder out("qv-deb");
  const std::string deb = MakePackage(out.path());
  ASSERT_FALSE(deb.empty()) << Slurp(out.path() / "cpack.txt");
  ASSERT_EQ(
      Shell("dpkg-deb -f '" + deb + "' Depends Maintainer > '" + (out.path() / "fields.txt").string() + "'"),
      0);
  const std::string fields = Slurp(out.path() / "fields.txt");
  for (const char* library : {"libsdl2", "libtelnet", "libpng"})
    EXPECT_NE(fields.find(library), std::string::npos) << fields;
  // Somebody who can be written to answers for it.
  EXPECT_EQ(fields.find(".invalid"), std::string::npos) << fields;
  ASSERT_EQ(Shell("dpkg-deb -c '" + deb + "' > '" + (out.path() / "contents.txt").string() + "'"), 0);
  const std::string contents = Slurp(out.path() / "contents.txt");
  for (const char* file : {"./usr/bin/qelvar", "./usr/bin/qelvar-practice", "./usr/share/qelvar/qelvar.gfx",
                           "./usr/share/applications/qelvar.desktop", "./usr/share/man/man1/qelvar.1.gz",
                           "./usr/share/doc/qelvar/copyright", "./usr/share/doc/qelvar/changelog.gz"})
    EXPECT_NE(contents.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << contents;
}

// Debian's package checker finds no error in it (warnings may remain).
TEST(DebianPackage, LintianFindsNoError) {
  if (!CanPackage() || Shell("command -v lintian > /dev/null") != 0) GTEST_SKIP() << "no cpack or lintian";
  ScratchFolder out("qv-lintian");
  const std::string deb = MakePackage(out.path());
  ASSERT_FALSE(deb.empty()) << Slurp(out.path() / "cpack.txt");
  const fs::path said = out.path() / "lintian.txt";
  EXPECT_EQ(Shell("lintian --fail-on error '" + deb + "' > '" + said.string() + "' 2>&1"), 0) << Slurp(said);
  EXPECT_EQ(("\n" + Slurp(said)).find("\nE: "), std::string::npos) << Slurp(said);
}

}  // namespace

namespace {

// The README's install command on a machine without GoogleTest: the program
// is configured without its tests, and says so; asked for, they are required.
TEST(Configure, WithoutGoogleTestTheTestsAreLeftOutUnlessAskedFor) {
  if (Shell("command -v cmake > /dev/null") != 0) GTEST_SKIP() << "no cmake";
  struct Case {
    const char* setting;
    int status;
    const char* said;
  } cases[] = {
      {"", 0, "GoogleTest was not found: the program is built without its tests"},
      {"-DQELVAR_TESTS=ON", 1, "GTest"},
  };
  for (const Case& c : cases) {
    ScratchFolder out("qv-configure");
    ASSERT_FALSE(out.path().empty());
    const int status = Shell("cmake -S '" QV_SOURCE_DIR "' -B '" + out.path().string() +
                             "' -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE " + c.setting + " > '" +
                             (out.path() / "configure.txt").string() + "' 2>&1");
    const std::string said = Slurp(out.path() / "configure.txt");
    EXPECT_EQ(status == 0 ? 0 : 1, c.status) << c.setting << "\n" << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.setting << "\n" << said;
    if (c.status == 0) {
      EXPECT_FALSE(fs::exists(out.path() / "tests")) << said;
    }
  }
}

}  // namespace
