// The platform: puts the backends together for a run (window or headless),
// and the idle wait every polling loop of the program rests in.
#include "platform/platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/cp437.h"
#include "platform/sdl_backend.h"

namespace {

// Set from the signal handler; nothing else may be touched there. The
// handler also writes a byte into a pipe whose other end the idle wait
// watches, so a signal that comes just before the wait begins still ends it.
volatile sig_atomic_t gSignalled = 0;
int gSignalPipe[2] = {-1, -1};

void OnSignal(int) {
  gSignalled = 1;
  if (gSignalPipe[1] >= 0) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(gSignalPipe[1], &byte, 1);
    errno = saved;
  }
}

void WatchSignals() {
  if (gSignalPipe[0] < 0 && pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    gSignalPipe[0] = gSignalPipe[1] = -1;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal ends the idle wait at once.
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // The terminal QELVAR was started from went away: save and end, as for SIGTERM.
  sigaction(SIGHUP, &action, nullptr);
  // A game server that hangs up while we send must not end the run unsaved:
  // the failed write is seen by the line instead.
  signal(SIGPIPE, SIG_IGN);
}

using SteadyClock = std::chrono::steady_clock;

// The key script's clipboard and full-screen steps act on this platform.
void WireScriptKeyboard(Platform& platform, QueueKeyboard& keys) {
  keys.clipboard = [&platform](const std::string& utf8) { platform.SetClipboardUtf8(utf8); };
  keys.fullScreen = [&platform] { platform.ToggleFullScreen(); };
}

std::FILE* OpenLog(const std::string& path, std::string* error) {
  // A program the player runs from QELVAR does not inherit the log.
  return Host::OpenPath(path, false, Host::kSharedFile, error);
}

}  // namespace

struct Platform::Window {
  std::unique_ptr<SdlWindow> sdl;
  SdlKeyboard* sdlKeyboard = nullptr;  // owned by Platform::keyboard when the window types
  std::FILE* textLog = nullptr;
  std::FILE* soundLog = nullptr;
  bool watchSignals = false;
  bool finished = false;
  uint64_t presentedGeneration = ~uint64_t(0);
  bool exposed = true;
  SteadyClock::time_point lastPresent{};
  uint64_t frames = 0;
  // Text logged since the last idle wait: written out when the program rests,
  // so the log is up to date whenever the program waits.
  bool textLogUnflushed = false;
  SteadyClock::time_point lastPump{};
  SteadyClock::time_point lastEvent{};  // the window last had an event

  ~Window() {
    if (textLog) std::fclose(textLog);
    if (soundLog) std::fclose(soundLog);
  }
};

Platform::Platform() : window_(std::make_unique<Window>()) {
  exit = [](int status) { std::exit(status); };
  auto keys = std::make_unique<QueueKeyboard>();
  WireScriptKeyboard(*this, *keys);
  keyboard = std::move(keys);
  speaker = std::make_unique<PcSpeaker>(clock, nullptr, nullptr);
}

Platform::~Platform() {
  // The display's log and the speaker write into files the window part owns:
  // both go before those files close.
  display.textLog = nullptr;
  line.SetReceiveTap(nullptr);
  speaker.reset();
  keyboard.reset();
}

bool Platform::ShutdownRequested() const {
  return shutdown_ || (window_->watchSignals && gSignalled) || (keyboard && keyboard->Exhausted());
}

void Platform::RequestShutdown() { shutdown_ = true; }

bool Platform::ScreenSeen() const { return window_->sdl ? window_->sdl->Seen() : seenHeadless; }

uint64_t Platform::FramesShown() const { return window_->frames; }

bool Platform::PlayerAtTheWindow() const {
  return window_->sdl && window_->sdlKeyboard && keyboard.get() == window_->sdlKeyboard;
}

namespace {

// The sooner of two waits, either of which may be -1 (no limit).
int Sooner(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

}  // namespace

bool Platform::Idle(int maxMs) {
  Window& w = *window_;
  if (speaker) speaker->Idle();
  // A frame at most every 1/60 s; a change in between waits for the next one.
  constexpr auto kFrame = std::chrono::microseconds(1000000 / 60);
  // The window's events are fetched when its connection has something and
  // after a frame. For a while after the window last had an event they are
  // also fetched at least this often: an input method may answer a key on a
  // channel of its own.
  constexpr auto kPumpEvery = std::chrono::milliseconds(20);
  constexpr auto kPumpAfterEvent = std::chrono::milliseconds(500);
  bool eventful = false;  // the window had something to say
  auto pumpWindow = [&] {
    w.lastPump = SteadyClock::now();
    SdlWindow::Events events = w.sdl->Pump(w.sdlKeyboard);
    if (events.any) w.lastEvent = w.lastPump, eventful = true;
    if (events.exposed) w.exposed = true;
    for (int i = 0; i < events.closes; ++i) {
      // Closing the window is the exit question, as Ctrl-X asks it; asked
      // twice without an answer (or with nobody reading keys), the run ends.
      if (!w.sdlKeyboard || w.sdlKeyboard->Close()) RequestShutdown();
    }
  };
  auto listening = [&](SteadyClock::time_point now) { return now - w.lastEvent < kPumpAfterEvent; };
  if (w.textLogUnflushed) {
    std::fflush(w.textLog);
    w.textLogUnflushed = false;
  }
  int waitMs = maxMs < 0 ? -1 : maxMs;
  if (w.sdl) {
    auto now = SteadyClock::now();
    bool presented = false;
    if (w.exposed || display.Generation() != w.presentedGeneration) {
      if (now - w.lastPresent >= kFrame) {
        w.sdl->Present(display, w.exposed);
        w.presentedGeneration = display.Generation();
        w.exposed = false;
        w.lastPresent = now;
        ++w.frames;
        presented = true;
      } else {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(kFrame - (now - w.lastPresent));
        waitMs = Sooner(waitMs, int(left.count()) + 1);
      }
    }
    // Showing the page may have brought window events along with its answer.
    if ((presented && w.sdl->EventsMayWait()) || (listening(now) && now - w.lastPump >= kPumpEvery))
      pumpWindow();
  }
  if (waitMs == 0 || (keyboard && keyboard->KeyWaiting())) return false;
  // The keyboard's and the speaker's own clocks may want an answer sooner.
  if (keyboard) waitMs = Sooner(waitMs, keyboard->MsUntilKey());
  if (speaker) waitMs = Sooner(waitMs, speaker->IdleWithinMs());
  // A shut-down request (a used-up key script, a signal, the window closed)
  // ends a wait that nothing else would end: the key script may have been
  // used up by the very read before this wait, with nothing left to wake it.
  // A wait with an end of its own (a message timed in the shut-down) still
  // waits it out, so that its loop does not spin.
  if (waitMs < 0 && ShutdownRequested()) return false;

  // Wait for a received byte, a window event or a signal, no longer than asked.
  struct pollfd fds[3];
  int count = 0;
  int windowSlot = -1;
  int lineSlot = -1;
  int signalSlot = -1;
  if (int fd = line.WaitFd(); fd >= 0) {
    lineSlot = count;
    fds[count++] = {fd, POLLIN, 0};
  }
  if (w.watchSignals && gSignalPipe[0] >= 0) {
    signalSlot = count;
    fds[count++] = {gSignalPipe[0], POLLIN, 0};
  }
  if (w.sdl) {
    if (int fd = w.sdl->EventFd(); fd >= 0) {
      windowSlot = count;
      fds[count++] = {fd, POLLIN, 0};
    }
    auto now = SteadyClock::now();
    // Without a connection to watch the window is asked at its pace.
    if (windowSlot < 0 || listening(now)) {
      auto untilPump = std::chrono::duration_cast<std::chrono::milliseconds>(kPumpEvery - (now - w.lastPump));
      waitMs = Sooner(waitMs, std::max(int(untilPump.count()) + 1, 1));
    }
  }
  // Nothing at all could end an endless wait (a test's platform without a
  // line): it looks again now and then instead of never.
  if (count == 0 && waitMs < 0) waitMs = 100;
  // The wait is the caller's own: nothing else set its length.
  const bool ownLength = waitMs == maxMs && maxMs > 0;
  const int ready = poll(count ? fds : nullptr, nfds_t(count), waitMs);
  if (lineSlot >= 0) {
    if (fds[lineSlot].revents & (POLLIN | POLLHUP | POLLERR))
      line.Readable();
    else
      line.Quiet();
  }
  if (signalSlot >= 0 && (fds[signalSlot].revents & POLLIN)) {
    char drained[16];
    while (read(gSignalPipe[0], drained, sizeof drained) > 0) {
    }
  }
  if (w.sdl) {
    bool windowSpoke = windowSlot >= 0 && (fds[windowSlot].revents & POLLIN);
    auto now = SteadyClock::now();
    if (windowSpoke || ((windowSlot < 0 || listening(now)) && now - w.lastPump >= kPumpEvery)) pumpWindow();
  }
  return ownLength && ready == 0 && !eventful;
}

bool Platform::WriteScreenshot(const std::string& path) {
  std::string why;
  // What the player sees: the text screen of a program's output, when it shows.
  if (WriteScreenPng(display, path, &why)) return true;
  // One message for the run: a folder that cannot take one picture cannot
  // take the one at exit either.
  if (!screenshotFailed_) {
    std::fprintf(stderr, "qelvar: cannot write the screenshot %s: %s\n", path.c_str(), why.c_str());
    screenshotFailed_ = true;
  }
  if (failureStatus == 0) failureStatus = 2;
  return false;
}

void Platform::SetClipboard(std::string_view cp437) { SetClipboardUtf8(Cp437ToUtf8(cp437)); }

std::string Platform::Clipboard() const { return Utf8ToCp437(ClipboardUtf8()); }

void Platform::SetClipboardUtf8(const std::string& utf8) {
  if (window_->sdl)
    SdlWindow::SetClipboard(utf8);
  else
    clipboard_ = utf8;
}

std::string Platform::ClipboardUtf8() const { return window_->sdl ? SdlWindow::Clipboard() : clipboard_; }

void Platform::ToggleFullScreen() {
  if (window_->sdl) {
    window_->sdl->ToggleFullScreen();
    window_->exposed = true;
  } else {
    fullScreen_ = !fullScreen_;
  }
}

bool Platform::FullScreen() const { return window_->sdl ? window_->sdl->FullScreen() : fullScreen_; }

bool Platform::WindowPlace(int* x, int* y, int* width, int* height) const {
  if (!window_->sdl) return false;
  window_->sdl->Place(x, y, width, height);
  return true;
}

bool Platform::PlaceWindow(int x, int y, int width, int height) {
  return window_->sdl && window_->sdl->MoveTo(x, y, width, height);
}

void Platform::TakeExitScreenshot() {
  if (exitScreenshotTaken_ || options.screenshot.empty()) return;
  exitScreenshotTaken_ = true;
  WriteScreenshot(options.screenshot);
}

void Platform::Finish() {
  Window& w = *window_;
  if (w.finished) return;
  w.finished = true;
  TakeExitScreenshot();
  display.textLog = nullptr;
  if (w.textLog) {
    std::fclose(w.textLog);
    w.textLog = nullptr;
  }
  if (w.soundLog) {
    // The speaker writes into the log: it falls silent with it.
    speaker = std::make_unique<PcSpeaker>(clock, nullptr, nullptr);
    std::fclose(w.soundLog);
    w.soundLog = nullptr;
  }
  if (failureStatus != 0 && exit) exit(failureStatus);
}

bool OpenPlatform(Platform& platform, const PlatformOptions& options, std::string* error) {
  Platform::Window& w = *platform.window_;
  platform.options = options;
  auto fail = [&](int status, const std::string& why) {
    platform.failureStatus = status;
    if (error) *error = why;
    return false;
  };

  // The key script first: a bad one is refused before a window opens.
  std::unique_ptr<QueueKeyboard> script;
  if (!options.keysFile.empty()) {
    std::string text, why;
    if (!platform.host.ReadFile(options.keysFile, &text, &why, static_cast<size_t>(-1))) {
      return fail(2, "cannot read the key script " + options.keysFile + ": " + why);
    }
    script = std::make_unique<QueueKeyboard>();
    if (!script->PushScript(WithoutByteOrderMark(text), &why))
      return fail(2, "key script " + options.keysFile + ", " + why);
    script->endWhenEmpty = true;
  }

  if (!options.textLog.empty()) {
    std::string why;
    w.textLog = OpenLog(options.textLog, &why);
    if (!w.textLog) return fail(2, why);
  }
  // Every text drawn goes to the text log and to the key script's <shown>.
  if (w.textLog || script) {
    std::FILE* file = w.textLog;
    QueueKeyboard* keys = script.get();
    platform.display.textLog = [file, keys, &w](int x, int y, int fg, int bg, std::string_view text) {
      if (keys) keys->Drawn(text);
      if (!file) return;
      w.textLogUnflushed = true;
      std::fprintf(file, "%d %d %d %d ", x, y, fg, bg);
      std::fwrite(text.data(), 1, text.size(), file);
      std::fputs("\r\n", file);
    };
  }
  if (!options.soundLog.empty()) {
    std::string why;
    w.soundLog = OpenLog(options.soundLog, &why);
    if (!w.soundLog) return fail(2, why);
  }

  if (!options.headless) {
    std::string why;
    w.sdl = SdlWindow::Open(options.squarePixels, &why);
    if (!w.sdl) {
      return fail(1, "cannot open a window: " + why + " (--headless runs without one)");
    }
  }

  if (script) {
    QueueKeyboard* keys = script.get();
    WireScriptKeyboard(platform, *keys);
    keys->shot = [&platform](const std::string& path) {
      // The run was asked for a picture it cannot give: it ends, failed.
      if (!platform.WriteScreenshot(path)) platform.RequestShutdown();
    };
    keys->failed = [&platform](const std::string& message) {
      std::fprintf(stderr, "qelvar: %s\n", message.c_str());
      platform.failureStatus = 3;
      platform.RequestShutdown();
    };
    platform.keyboard = std::move(script);
  } else if (w.sdl) {
    auto keys = std::make_unique<SdlKeyboard>();
    w.sdlKeyboard = keys.get();
    platform.keyboard = std::move(keys);
  } else {
    // Headless without a script: no key ever comes; the run lasts until a signal.
    platform.keyboard = std::make_unique<QueueKeyboard>();
  }

  // A machine without a sound device plays nothing and runs on.
  platform.speaker =
      std::make_unique<PcSpeaker>(platform.clock, w.sdl ? OpenSdlAudio() : nullptr, w.soundLog);

  platform.clock.fast = options.fastClock;
  if (options.seeded) {
    platform.clock.Seed(options.seed);
  } else {
    platform.clock.Seed(uint64_t(SteadyClock::now().time_since_epoch().count()) ^
                        uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
  }

  // Before this a signal ended the process outright; from here it asks for the shut-down.
  gSignalled = 0;
  w.watchSignals = true;
  WatchSignals();
  return true;
}

std::unique_ptr<Platform> MakeTestPlatform() {
  auto platform = std::make_unique<Platform>();
  platform->options.headless = true;
  platform->options.fastClock = true;
  platform->clock.fast = true;
  // A test never hands the terminal it was started from to a program.
  platform->host.terminalDevice = "/nonexistent/tty";
  return platform;
}

QueueKeyboard& TestKeys(Platform& platform) {
  auto* keys = dynamic_cast<QueueKeyboard*>(platform.keyboard.get());
  if (!keys) {
    platform.keyboard = std::make_unique<QueueKeyboard>();
    keys = static_cast<QueueKeyboard*>(platform.keyboard.get());
    WireScriptKeyboard(platform, *keys);
  }
  return *keys;
}

std::string LineSettingFromOptions(const PlatformOptions& options) {
  if (!options.connect.empty()) {
    std::string target = options.connect;
    // HOST or HOST:PORT; telnet's own port when none is given.
    if (target.find(':') == std::string::npos) target += ":23";
    return "telnet:" + target;
  }
  if (!options.serial.empty()) return "serial:" + options.serial;
  return "";
}

bool AttachLine(Platform& platform, const std::string& lineSetting, long baud, int handshaking,
                std::string* error) {
  if (lineSetting.empty()) {
    platform.line.SetTransport(nullptr);
    return true;
  }
  std::unique_ptr<Transport> transport = MakeTransport(lineSetting, baud, handshaking, error);
  bool made = transport != nullptr;
  platform.line.SetTransport(std::move(transport));
  return made;
}
