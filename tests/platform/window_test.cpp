// The real window under a virtual X server: keys typed with xdotool arrive as
// BIOS codes, and what the window shows is what the display holds, at 4:3.
// Runs only from the xvfb-run entry (QV_WINDOW_TEST=1): typing keys on a
// developer's own desktop would go to whatever window has the focus there.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl_backend.h"
#include "practice/practice_client.h"
#include "support/flood_peer.h"
#include "support/whole_run.h"

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Starts `program` in `dir` with a window of its own (no --headless): its
// process id.
pid_t StartInWindow(const std::filesystem::path& dir, const std::string& program,
                    std::vector<std::string> args) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    args.insert(args.begin(), "qelvar");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// Waits up to 10 s for the program's text log to hold `text`.
bool TextLogShows(const std::filesystem::path& dir, const std::string& text) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Slurp(dir / "text.log").find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
    usleep(50000);
  return Slurp(dir / "text.log").find(text) != std::string::npos;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
};

// A binary PPM (P6, maxval 255) as ImageMagick writes it.
bool ReadPpm(const std::string& path, Picture* picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> picture->width >> picture->height >> maxval;
  in.get();
  if (!in || magic != "P6" || maxval != 255 || picture->width <= 0 || picture->height <= 0) return false;
  picture->rgb.resize(size_t(picture->width) * picture->height * 3);
  in.read(reinterpret_cast<char*>(picture->rgb.data()), std::streamsize(picture->rgb.size()));
  return bool(in);
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > 8 || d < -8) return false;
  }
  return true;
}

void IdleFor(Platform& platform, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) platform.Idle(5);
}

// A picture of the window as the X server has it.
bool TakePicture(const std::string& id, Picture* picture) {
  std::string shot = std::string(QV_BINARY_DIR) + "/window_test_" + id + ".ppm";
  Shell("import -window " + id + " -depth 8 ppm:" + shot + " 2>&1");
  bool ok = ReadPpm(shot, picture);
  std::remove(shot.c_str());
  return ok;
}

// The colour a picture of the window shows at screen pixel (x, y), the screen
// drawn 4:3 in the largest rectangle that fits, centred.
uint32_t ShownAt(const Picture& picture, int x, int y) {
  const int shapeW = Display::kWidth, shapeH = Display::kWidth * 3 / 4;
  int shownWidth = picture.width, shownHeight = picture.width * shapeH / shapeW;
  if (shownHeight > picture.height)
    shownHeight = picture.height, shownWidth = picture.height * shapeW / shapeH;
  const int left = (picture.width - shownWidth) / 2, top = (picture.height - shownHeight) / 2;
  return picture.At(left + int((x + 0.5) * shownWidth / Display::kWidth),
                    top + int((y + 0.5) * shownHeight / Display::kHeight));
}

// Checks that a picture of the window shows the page at the given shape,
// centred, each page pixel (sampled at its centre) in its colour.
void CheckPictureShows(const Picture& picture, const uint8_t* page, bool framed, int windowWidth = 0,
                       int allowedWrong = Display::kWidth * Display::kHeight / 100,
                       bool squarePixels = false) {
  if (windowWidth) {
    EXPECT_EQ(picture.width, windowWidth);
  }
  // Where the screen must lie: the largest 4:3 (or 640:350) rectangle that fits, centred.
  const int shapeW = Display::kWidth, shapeH = squarePixels ? Display::kHeight : Display::kWidth * 3 / 4;
  int shownWidth = picture.width, shownHeight = picture.width * shapeH / shapeW;
  if (shownHeight > picture.height)
    shownHeight = picture.height, shownWidth = picture.height * shapeW / shapeH;
  int left = (picture.width - shownWidth) / 2, top = (picture.height - shownHeight) / 2;
  if (framed) {
    // A page with colour all along its edges: everything not black is the screen.
    int x0 = picture.width, x1 = -1, y0 = picture.height, y1 = -1;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (picture.At(x, y) == 0) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
    EXPECT_NEAR(x0, left, 1);
    EXPECT_NEAR(y0, top, 1);
    EXPECT_NEAR(x1 - x0 + 1, shownWidth, 2);
    EXPECT_NEAR(y1 - y0 + 1, shownHeight, 2);
  }

  int wrong = 0;
  for (int y = 0; y < Display::kHeight; ++y) {
    for (int x = 0; x < Display::kWidth; ++x) {
      int wx = left + int((x + 0.5) * shownWidth / Display::kWidth);
      int wy = top + int((y + 0.5) * shownHeight / Display::kHeight);
      if (!Near(picture.At(wx, wy), kEgaPalette[page[y * Display::kWidth + x] & 15])) ++wrong;
    }
  }
  EXPECT_LT(wrong, allowedWrong) << wrong << " pixels differ";
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* wanted = std::getenv("QV_WINDOW_TEST");
    if (!wanted || std::string(wanted) != "1") GTEST_SKIP() << "runs under xvfb-run only";
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    if (std::system("(command -v xdotool && command -v import && command -v convert) >/dev/null") != 0) {
      GTEST_SKIP() << "xdotool or ImageMagick is missing (scripts/deps installs them)";
    }
  }
};

TEST_F(Window, TypedKeysArriveAsBiosCodesAndTheWindowShowsThePage) {
  Platform platform;
  PlatformOptions options;
  std::string error;
  ASSERT_TRUE(OpenPlatform(platform, options, &error)) << error;
  // A frame of colour round the whole page shows where the screen lies in the window.
  Display& d = platform.display;
  d.FillBox(0, 0, 639, 349, 1);
  d.FillBox(40, 30, 299, 169, 4);
  d.FillBox(340, 30, 599, 169, 14);
  d.DrawText("QELVAR in a window", 40, 200, 15, 0);
  IdleFor(platform, 300);

  std::string id = Shell("xdotool search --sync --name '^QELVAR$' | head -n 1");
  while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
  ASSERT_FALSE(id.empty());
  Shell("xdotool windowfocus --sync " + id);
  Shell(
      "xdotool type --delay 30 'Hi' && xdotool key --delay 30 Return F1 shift+F2 ctrl+a alt+q alt+1 Up "
      "KP_Home shift+Prior shift+Next shift+Insert Prior F12");

  std::vector<std::string> expected = {"H",
                                       "i",
                                       "\r",
                                       ExtendedKey(Scan::F1),
                                       ExtendedKey(Scan::ShiftF1 + 1),
                                       "\x01",
                                       ExtendedKey(16),
                                       ExtendedKey(Scan::Alt1),
                                       ExtendedKey(Scan::Up),
                                       ExtendedKey(Scan::Home),
                                       ExtendedKey(Scan::ShiftPgUp),
                                       ExtendedKey(Scan::ShiftPgDn),
                                       ExtendedKey(Scan::ShiftIns),
                                       ExtendedKey(Scan::PgUp),
                                       ExtendedKey(Scan::F12)};
  std::vector<std::string> keys;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (keys.size() < expected.size() && std::chrono::steady_clock::now() < end) {
    std::string key = platform.keyboard->Read();
    if (key.empty()) {
      platform.Idle(5);
      continue;
    }
    keys.push_back(key);
    // Echo each key as a terminal would, so the picture shows what was typed.
    d.DrawText(key[0] == 0 ? "*" : key.substr(0, 1), 40 + 8 * int(keys.size()), 250, 10, 0);
  }
  EXPECT_EQ(keys, expected);
  IdleFor(platform, 200);

  Picture picture;
  ASSERT_TRUE(TakePicture(id, &picture));
  CheckPictureShows(picture, d.Pixels(d.ShownPage()), true);
  // Each echoed key went to the window as a small change of its own: every
  // pixel of them shows.
  int wrongEcho = 0;
  for (int y = 250; y < 258; ++y)
    for (int x = 48; x < 48 + 8 * int(keys.size()); ++x)
      if (!Near(ShownAt(picture, x, y), kEgaPalette[d.GetPixel(x, y)])) ++wrongEcho;
  EXPECT_LE(wrongEcho, 2);

  // A page that does not change is not shown again; one that changes all
  // the time is shown at most 60 times a second.
  uint64_t frames = platform.FramesShown();
  IdleFor(platform, 300);
  EXPECT_EQ(platform.FramesShown(), frames);
  auto start = std::chrono::steady_clock::now();
  for (int colour = 0; std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500); ++colour) {
    d.FillBox(620, 330, 630, 340, colour & 15);
    platform.Idle(1);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LE(double(platform.FramesShown() - frames), 60 * seconds + 2);
  EXPECT_GE(platform.FramesShown() - frames, 5u);

  // Made wider than 4:3, the window keeps the screen's shape, centred, and
  // shows every pixel again (the surface is new after a resize).
  Shell("xdotool windowsize --sync " + id + " 1000 500");
  IdleFor(platform, 300);
  ASSERT_TRUE(TakePicture(id, &picture));
  CheckPictureShows(picture, d.Pixels(d.ShownPage()), true, 1000);
  // The echoed keys are on the page, so they were drawn in the window too.
  EXPECT_EQ(d.GetPixel(0, 0), 1);

  // In text mode the window shows the text screen, as the monitor did.
  d.SetTextMode(true);
  d.Print("Sorry, EGA graphic card required to run QELVAR.", 7);
  IdleFor(platform, 300);
  ASSERT_TRUE(TakePicture(id, &picture));
  CheckPictureShows(picture, d.ShownPixels(), false, 1000);
}

TEST_F(Window, SquarePixelsShowThePageOneToOne) {
  Platform platform;
  PlatformOptions options;
  options.squarePixels = true;
  std::string error;
  ASSERT_TRUE(OpenPlatform(platform, options, &error)) << error;
  Display& d = platform.display;
  d.FillBox(0, 0, 639, 349, 2);
  d.Circle(320, 175, 100, 15);
  IdleFor(platform, 300);
  std::string id = Shell("xdotool search --sync --name '^QELVAR$' | head -n 1");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  Picture picture;
  ASSERT_TRUE(TakePicture(id, &picture));
  CheckPictureShows(picture, d.Pixels(d.ShownPage()), true, 0, Display::kWidth * Display::kHeight / 100,
                    true);
}

// The program itself in its window: Ctrl-X typed into the window asks the exit
// question, the window shows the screen the program drew (its --screenshot at
// exit, lamps aside), and "y" ends the run through the normal shut-down.
TEST_F(Window, TheProgramTakesKeysFromItsWindowAndShowsItsScreen) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "qv-window-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  // A game seen before, so start-up goes straight to the terminal.
  std::ofstream(dir / "TRIP.cfg", std::ios::binary)
      << " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
  pid_t pid = StartInWindow(dir, QV_BINARY_DIR "/qelvar",
                            {"TRIP", "--seed", "1", "--screenshot", "end.png", "--text-log", "text.log"});
  ASSERT_GT(pid, 0);
  auto waitFor = [&](const std::string& text) { return TextLogShows(dir, text); };
  std::string id = Shell("xdotool search --sync --name '^QELVAR$' | head -n 1");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  EXPECT_TRUE(waitFor(" TRIP\r\n"));  // the panel names the game: start-up is done
  Shell("xdotool windowfocus --sync " + id + " && xdotool key ctrl+x");
  EXPECT_TRUE(waitFor("Do you really want to exit QELVAR?"));
  // Drawn is not yet shown: the picture is taken once the window shows the
  // question's yellow letters on the message bar.
  Picture picture;
  bool pictured = false;
  auto showing = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    pictured = TakePicture(id, &picture);
    bool yellow = false;
    for (int x = 164; pictured && !yellow && x < 476; ++x)
      for (int y = 337; y < 345 && !yellow; ++y) yellow = Near(ShownAt(picture, x, y), kEgaPalette[14]);
    if (yellow) break;
    usleep(50000);
  } while (std::chrono::steady_clock::now() < showing);
  Shell("xdotool type y");

  EXPECT_EQ(WaitForExit(pid, 15), 0) << "the program did not end after \"y\"";

  // The page it showed, from its own screenshot.
  Shell("convert " + (dir / "end.png").string() + " -depth 8 ppm:" + (dir / "end.ppm").string());
  Picture end_;
  ASSERT_TRUE(ReadPpm((dir / "end.ppm").string(), &end_));
  ASSERT_EQ(end_.width, Display::kWidth);
  ASSERT_EQ(end_.height, Display::kHeight);
  std::vector<uint8_t> page(size_t(Display::kWidth) * Display::kHeight);
  for (int y = 0; y < Display::kHeight; ++y) {
    for (int x = 0; x < Display::kWidth; ++x) {
      uint32_t rgb = end_.At(x, y);
      int index = 0;
      for (int c = 0; c < 16; ++c) {
        if (kEgaPalette[c] == rgb) index = c;
      }
      page[size_t(y) * Display::kWidth + x] = uint8_t(index);
    }
  }
  // The lamps change colour many times a second: a few percent may differ.
  ASSERT_TRUE(pictured);
  CheckPictureShows(picture, page.data(), false, 0, Display::kWidth * Display::kHeight * 3 / 100);
  fs::remove_all(dir);
}

// A run that ends with a message (here the start-up check for the icon
// sheet) keeps the message on the screen until the player presses a key.
TEST_F(Window, AnExitMessageStaysUntilAKey) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "qv-window-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  // A copy of the program that finds no icon sheet beside it or in its
  // folder: the start-up check ends the run with its message.
  if (fs::exists(QELVAR_DATA_DIR "/qelvar.gfx")) GTEST_SKIP() << "an installed icon sheet is found";
  fs::copy_file(QV_BINARY_DIR "/qelvar", dir / "qelvar");
  pid_t pid = StartInWindow(dir, (dir / "qelvar").string(), {"BIG", "--seed", "1", "--text-log", "text.log"});
  ASSERT_GT(pid, 0);
  auto waitFor = [&](const std::string& text) { return TextLogShows(dir, text); };
  auto ended = [&](int* status) { return waitpid(pid, status, WNOHANG) == pid; };
  std::string id = Shell("xdotool search --sync --name '^QELVAR$' | head -n 1");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  EXPECT_TRUE(waitFor("missing QELVAR's graphic file"));
  usleep(1000000);
  int status = -1;
  EXPECT_FALSE(ended(&status)) << "the message went away before the player could read it";
  Shell("xdotool windowfocus --sync " + id + " && xdotool key space");
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ended(&status)) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "a key did not end the run";
      break;
    }
    usleep(50000);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  fs::remove_all(dir);
}

// A game that never pauses must not make the window deaf: Ctrl-X and "y"
// typed into it still end the run through the normal shut-down.
TEST_F(Window, AFloodLeavesTheWindowAnswering) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "qv-window-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  std::ofstream(dir / "FLOOD.cfg", std::ios::binary)
      << " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
  FloodPeer game;
  const std::string target = "127.0.0.1:" + std::to_string(game.port());
  pid_t pid = StartInWindow(dir, QV_BINARY_DIR "/qelvar", {"FLOOD", "--connect", target, "--seed", "1"});
  ASSERT_GT(pid, 0);
  std::string id = Shell("xdotool search --sync --name '^QELVAR$' | head -n 1");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  auto flooding = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (game.Sent() < (1u << 20) && std::chrono::steady_clock::now() < flooding) usleep(20000);
  EXPECT_GE(game.Sent(), 1u << 20) << "the game never flooded";
  Shell("xdotool windowfocus --sync " + id + " && xdotool key --delay 100 ctrl+x y");

  EXPECT_EQ(WaitForExit(pid, 15), 0) << "the program did not hear Ctrl-X Y during the flood";
  fs::remove_all(dir);
}

// Closing the window is the exit question: the first close types Ctrl-X for
// the program to ask it; closed again before the program read another key
// (the question unanswered, or nobody listening), the run ends. The desktop's
// request to end (a quit without a window close) counts as a close.
TEST_F(Window, ClosingTheWindowAsksTheExitQuestionAndASecondCloseEnds) {
  PlatformOptions options;
  std::string error;
  auto nextKey = [](Platform& platform) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::string key;
    while ((key = platform.keyboard->Read()).empty() && std::chrono::steady_clock::now() < end) {
      platform.Idle(5);
    }
    return key;
  };
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  {
    Platform platform;
    ASSERT_TRUE(OpenPlatform(platform, options, &error)) << error;
    SDL_PushEvent(&close);
    EXPECT_EQ(nextKey(platform), "\x18");
    EXPECT_FALSE(platform.ShutdownRequested());
    SDL_PushEvent(&close);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!platform.ShutdownRequested() && std::chrono::steady_clock::now() < end) platform.Idle(5);
    EXPECT_TRUE(platform.ShutdownRequested());
  }
  {
    Platform platform;
    ASSERT_TRUE(OpenPlatform(platform, options, &error)) << error;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(nextKey(platform), "\x18");
    EXPECT_FALSE(platform.ShutdownRequested());
  }
}

TEST(WindowClose, FirstCloseAsksTheExitQuestionASecondUnansweredOneEnds) {
  SdlKeyboard keys;
  EXPECT_FALSE(keys.Close());
  EXPECT_TRUE(keys.Close());  // nobody read the Ctrl-X: the program is not listening

  SdlKeyboard answered;
  answered.Deliver("a");  // typed before the close: not an answer to it
  EXPECT_FALSE(answered.Close());
  EXPECT_EQ(answered.Read(), "a");
  EXPECT_EQ(answered.Read(), "\x18");
  EXPECT_TRUE(answered.Close());  // the question is showing, unanswered
  EXPECT_EQ(answered.Read(), "");

  SdlKeyboard declined;
  EXPECT_FALSE(declined.Close());
  EXPECT_EQ(declined.Read(), "\x18");
  declined.Deliver("N");
  EXPECT_EQ(declined.Read(), "N");  // "N": keep playing
  EXPECT_FALSE(declined.Close());   // so a later close asks again
}

TEST(WindowClose, NoDisplayIsAClearFailure) {
  const char* display = std::getenv("DISPLAY");
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  Platform platform;
  PlatformOptions options;
  std::string error;
  EXPECT_FALSE(OpenPlatform(platform, options, &error));
  EXPECT_EQ(platform.failureStatus, 1);
  EXPECT_NE(error.find("cannot open a window"), std::string::npos) << error;
  if (display) setenv("DISPLAY", saved.c_str(), 1);
}

// The screen's text rows as the text log says the program drew them: the
// last character drawn in each 8x8 cell.
std::vector<std::string> ScreenRows(const std::string& log) {
  std::vector<std::string> rows(43, std::string(80, ' '));
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find("\r\n", at);
    if (end == std::string::npos) break;
    const std::string line = log.substr(at, end - at);
    at = end + 2;
    int x = 0, y = 0, fg = 0, bg = 0, used = 0;
    if (std::sscanf(line.c_str(), "%d %d %d %d%n", &x, &y, &fg, &bg, &used) < 4) continue;
    if (x < 0 || y < 0 || x % 8 || y % 8 || x >= 640 || y >= 344) continue;
    const std::string text = line.substr(size_t(used) + 1);
    for (size_t i = 0; i < text.size() && x / 8 + i < 80; ++i)
      rows[size_t(y / 8)][size_t(x / 8) + i] = text[i];
  }
  return rows;
}

// The program in its window against the practice game: the mouse's
// selection reaches the X clipboard, a text put there pastes into the game
// with Shift-Insert, Alt-Enter fills the screen and goes back, and the
// window's place and size are kept in the game's settings.
TEST_F(Window, SelectionPasteAndFullScreenInTheProgramsWindow) {
  if (std::system("command -v xclip >/dev/null") != 0)
    GTEST_SKIP() << "xclip is missing (scripts/deps installs it)";
  namespace fs = std::filesystem;
  practice_test::PracticeServer game({"--seed", "3"});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  std::string pattern = (fs::temp_directory_path() / "qv-window-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  std::ofstream(dir / "CLIP.cfg", std::ios::binary)
      << " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
  const std::string target = "127.0.0.1:" + std::to_string(game.port());
  pid_t pid = StartInWindow(dir, QV_BINARY_DIR "/qelvar",
                            {"CLIP", "--connect", target, "--seed", "1", "--text-log", "text.log"});
  ASSERT_GT(pid, 0);
  auto textLog = [&] { return Slurp(dir / "text.log"); };
  // The row of the screen that shows `text`, 0 until one does (10 s at most).
  auto rowShowing = [&](const std::string& text) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      std::vector<std::string> rows = ScreenRows(textLog());
      for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].find(text) != std::string::npos) return int(r) + 1;
      usleep(50000);
    } while (std::chrono::steady_clock::now() < end);
    return 0;
  };
  auto until = [](const std::function<bool()>& met) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!met() && std::chrono::steady_clock::now() < end) usleep(50000);
    return met();
  };
  std::string id = Shell("xdotool search --sync --name '^QELVAR$' | head -n 1");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(until([&] { return textLog().find(" CLIP\r\n") != std::string::npos; }));
  Shell("xdotool windowfocus --sync " + id + " && xdotool key Return");
  const int row = rowShowing("Command [TL=");
  ASSERT_GT(row, 0) << "the game's prompt never showed";
  const int col = int(ScreenRows(textLog())[size_t(row - 1)].find("Command [TL=")) + 1;

  // Where a page pixel lies in the window: the screen at 4:3, centred.
  auto geometry = [&](int* w, int* h) {
    std::string g = Shell("xdotool getwindowgeometry --shell " + id);
    *w = std::atoi(g.c_str() + g.find("WIDTH=") + 6);
    *h = std::atoi(g.c_str() + g.find("HEIGHT=") + 7);
  };
  int width = 0, height = 0;
  geometry(&width, &height);
  auto at = [&](int column, int textRow) {
    int shownW = width, shownH = width * 3 / 4;
    if (shownH > height) shownH = height, shownW = height * 4 / 3;
    const int x = (width - shownW) / 2 + int((8 * (column - 1) + 4.5) * shownW / Display::kWidth);
    const int y = (height - shownH) / 2 + int((8 * (textRow - 1) + 4.5) * shownH / Display::kHeight);
    return std::to_string(x) + " " + std::to_string(y);
  };
  Shell("xdotool mousemove --window " + id + " " + at(col, row) + " mousedown 1 mousemove --window " + id +
        " " + at(col + 6, row) + " mousemove --window " + id + " " + at(col + 11, row) + " mouseup 1");
  EXPECT_TRUE(until([] { return Shell("xclip -o -selection clipboard 2>/dev/null") == "Command [TL="; }))
      << Shell("xclip -o -selection clipboard 2>&1");

  // A text on the X clipboard goes to the game as typed keys: C, the computer.
  Shell("printf 'C' | xclip -i -selection clipboard >/dev/null 2>&1");
  Shell("xdotool windowfocus --sync " + id + " && xdotool key shift+Insert");
  EXPECT_GT(rowShowing("Computer command"), 0) << "the paste did not reach the game";

  // Alt-Enter: the whole screen of the X server, and back to the window.
  Shell("xdotool windowfocus --sync " + id + " && xdotool key alt+Return");
  EXPECT_TRUE(until([&] {
    int w = 0, h = 0;
    geometry(&w, &h);
    return w == 1280 && h == 1024;
  })) << Shell("xdotool getwindowgeometry " + id);
  Shell("xdotool windowfocus --sync " + id + " && xdotool key alt+Return");
  EXPECT_TRUE(until([&] {
    int w = 0, h = 0;
    geometry(&w, &h);
    return w == width && h == height;
  })) << Shell("xdotool getwindowgeometry " + id);

  Shell("xdotool windowfocus --sync " + id + " && xdotool key --delay 100 ctrl+x y");
  EXPECT_EQ(WaitForExit(pid, 15), 0) << "the program did not end after Ctrl-X Y";
  std::ifstream cfg(dir / "CLIP.cfg", std::ios::binary);
  std::string settings(std::istreambuf_iterator<char>(cfg), {});
  EXPECT_NE(settings.find("\r\nwindow="), std::string::npos) << settings;
  EXPECT_NE(settings.find("," + std::to_string(width) + "," + std::to_string(height) + "\r\n"),
            std::string::npos)
      << settings;
  fs::remove_all(dir);
}

}  // namespace
