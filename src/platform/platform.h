// The machine the program runs on: one object per PC service, with a real
// backend (SDL window, keyboard and audio; telnet or serial line) or a
// headless one (framebuffer only, key script, sound log).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/speaker.h"

struct PlatformOptions {
  std::string gameName;  // the command-line tail
  std::string connect;   // --connect HOST[:PORT]
  std::string serial;    // --serial DEVICE
  bool headless = false;
  std::string keysFile;    // --keys FILE
  std::string screenshot;  // --screenshot FILE.png
  std::string textLog;     // --text-log FILE
  std::string soundLog;    // --sound-log FILE
  bool fastClock = false;
  bool seeded = false;
  uint64_t seed = 0;
  bool squarePixels = false;
  std::string dir;  // --dir DIR: the folder the game's files live in ("" = the current one)
  std::vector<std::string> learnFrom;  // --learn-from FILE...: recordings and logs to learn from
};

class Platform {
 public:
  Display display;
  Clock clock;
  Host host;
  SerialLink line;
  std::unique_ptr<Keyboard> keyboard;
  std::unique_ptr<Speaker> speaker;
  PlatformOptions options;

  // Called by every polling loop when a pass found nothing to do: presents
  // the shown page when it changed (at most 60 times a second), then waits
  // for the next event: a key, a received byte, a window event, a signal, the
  // key script's or the speaker's clock. maxMs bounds the wait (0: do not
  // wait; -1: no bound but those events). Nothing wakes the program
  // periodically: a loop with a clock of its own (the panel's lamps, a
  // message's time, a routine's time limits) gives the wait its bound.
  // True when the wait lasted its maxMs and nothing at all happened: no
  // byte, key, window event or signal, and no other clock shortened it.
  bool Idle(int maxMs = -1);
  // The window was closed (twice, see the exit question), the key script is
  // used up, or SIGTERM / SIGINT / SIGHUP came: the program should shut down
  // from wherever it is waiting.
  bool ShutdownRequested() const;
  // A window is open and its keys are the keyboard (no key script types):
  // someone is there to read what the screen shows before the run ends.
  bool PlayerAtTheWindow() const;
  // Someone sees the screen between the program's wake-ups: a window is
  // open and neither hidden nor minimised. What only changes the picture
  // with the clock (the panel's lamps) need not wake the program otherwise:
  // it catches up when the program next wakes, before anything is drawn or
  // read. Headless the screen is seen only when the program shows it (a
  // screenshot, the text log), unless a test sets seenHeadless.
  bool ScreenSeen() const;
  bool seenHeadless = false;
  // How many times the window has shown the page (0 when headless).
  uint64_t FramesShown() const;
  void RequestShutdown();
  // Last step of every run: writes --screenshot (unless TakeExitScreenshot
  // did), flushes and closes the logs.
  void Finish();
  // Writes --screenshot now, as the run's last picture: the shut-down calls it
  // before it puts the screen back into text mode for the command line.
  void TakeExitScreenshot();
  // Ends the process after the shut-down sequence. Tests replace it.
  std::function<void(int status)> exit;
  // Nonzero once the run has failed and must end with this exit status: 1 no
  // window could be opened, 2 a bad key script or log file or a screenshot
  // that could not be written, 3 a key script's <until> text never came.
  // Finish() then ends the process with it.
  int failureStatus = 0;
  // What the screen shows as a PNG (--screenshot, <shot>): the shown page, or
  // the 80x25 text screen while it is on. False, with the message
  // on standard error (once per run) and the run marked failed, when the file
  // cannot be written.
  bool WriteScreenshot(const std::string& path);

  // The desktop's clipboard (SDL's, which reaches X11 and Wayland, with a
  // window; the run's own without one). The desktop holds UTF-8; the program
  // gives and takes PC text (CP437), characters the PC lacks left out.
  void SetClipboard(std::string_view cp437);
  std::string Clipboard() const;
  void SetClipboardUtf8(const std::string& utf8);
  std::string ClipboardUtf8() const;

  // Alt-Enter: the window fills the desktop (the screen scaled to fit at the
  // shape --square-pixels chooses, black bars round it), or goes back.
  // Headless only the choice is kept.
  void ToggleFullScreen();
  bool FullScreen() const;
  // The window's place on the desktop and its size (as it is when not full
  // screen); false without a window.
  bool WindowPlace(int* x, int* y, int* width, int* height) const;
  // Puts the window at a place remembered from an earlier run; false (the
  // window stays where it is) without a window or when that place lies on no
  // screen of this desktop.
  bool PlaceWindow(int x, int y, int width, int height);

  Platform();
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

 private:
  // The backends behind the services: the SDL window, the logs, the frame pacing.
  struct Window;
  std::unique_ptr<Window> window_;
  bool shutdown_ = false;
  bool screenshotFailed_ = false;
  bool exitScreenshotTaken_ = false;
  std::string clipboard_;    // UTF-8, without a window
  bool fullScreen_ = false;  // without a window
  friend bool OpenPlatform(Platform&, const PlatformOptions&, std::string*);
};

// Sets the platform up for a run: window or headless, keyboard (SDL, key
// script, or none), speaker, logs, clock, signals. The line comes later, with
// AttachLine. False with a message (and failureStatus) on failure.
bool OpenPlatform(Platform& platform, const PlatformOptions& options, std::string* error);
// A platform for unit tests: headless display, a QueueKeyboard fed by the
// test (TestKeys), a silent speaker, a fast clock, no line, no controlling
// terminal for the player's programs.
std::unique_ptr<Platform> MakeTestPlatform();
// The test platform's keyboard, to Push keys or a key script into.
QueueKeyboard& TestKeys(Platform& platform);

// The line setting that --connect / --serial ask for ("telnet:HOST:PORT",
// the port 23 when none was given; "serial:DEVICE"), "" when neither was given.
std::string LineSettingFromOptions(const PlatformOptions& options);
// Puts the transport of a line setting under platform.line (the game's .cfg is
// read by then, so its remembered line= can be used). An empty setting leaves
// the line offline. False with the reason when the transport cannot be made;
// the line then stays offline and the caller says why on standard error.
bool AttachLine(Platform& platform, const std::string& lineSetting, long baud, int handshaking,
                std::string* error);
