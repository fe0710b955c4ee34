// The machine the program runs on: one object per PC service, with a real
// backend (SDL window, keyboard and audio; telnet or serial line) or a
// headless one (framebuffer only, key script, sound log).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/speaker.h"

struct PlatformOptions {
  std::string gameName;       // the command-line tail
  std::string connect;        // --connect HOST[:PORT]
  std::string serial;         // --serial DEVICE
  bool headless = false;
  std::string keysFile;       // --keys FILE
  std::string screenshot;     // --screenshot FILE.png
  std::string textLog;        // --text-log FILE
  std::string soundLog;       // --sound-log FILE
  bool fastClock = false;
  bool seeded = false;
  uint64_t seed = 0;
  bool squarePixels = false;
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

  // Called by every polling loop when a pass found nothing to do: waits up to
  // maxMs for a key, a received byte or a frame, and presents the shown page
  // when it changed (at most 60 times a second).
  void Idle(int maxMs = 5);
  // The window was closed or the key script is used up: the program should
  // shut down from wherever it is waiting.
  bool ShutdownRequested() const;
  void RequestShutdown();
  // Last step of every run: writes --screenshot, flushes and closes the logs.
  void Finish();
  // Ends the process after the shut-down sequence. Tests replace it.
  std::function<void(int status)> exit;

  Platform();
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

 private:
  struct Window;
  std::unique_ptr<Window> window_;
  bool shutdown_ = false;
  friend bool OpenPlatform(Platform&, const PlatformOptions&, std::string*);
};

// Sets the platform up for a run: window or headless, keyboard (SDL or key
// script), speaker, line transport, logs. False with a message on failure.
bool OpenPlatform(Platform& platform, const PlatformOptions& options, std::string* error);
// A platform for unit tests: headless display, a scripted keyboard fed by the
// test, a silent speaker, a fast clock, no line.
std::unique_ptr<Platform> MakeTestPlatform();
