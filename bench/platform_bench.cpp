// What QELVAR costs while nothing happens, as it spends most of its life: the
// program started up for a game with a telnet line to a game that says
// nothing, its main loop idling for 20 s in the split layout with the panel's
// lamps going. Reports the share of one core used, how often the loop woke
// and how fast a byte the game then sends is taken in; beside it, what a
// process that only wakes as often costs on this machine (bare_wakes), and in
// the window case one that also writes at each wake to a sleeping peer
// (bare_wakes_writing), as the window writes to its X server. The window case needs
// a display (run the bench under xvfb-run); without one it is skipped. And
// how often the window shows a page that changes all the time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "app/startup.h"
#include "bench_support.h"
#include "core/qelvar.h"
#include "platform/platform.h"
#include "support/loopback_server.h"
#include "ui/keys.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double Since(SteadyClock::time_point t0) {
  return std::chrono::duration<double>(SteadyClock::now() - t0).count();
}

std::unique_ptr<Platform> OpenFor(bool window, const PlatformOptions& options, std::string* error) {
  if (window && !std::getenv("DISPLAY")) {
    *error = "no display: run under xvfb-run";
    return nullptr;
  }
  auto platform = std::make_unique<Platform>();
  if (!OpenPlatform(*platform, options, error)) return nullptr;
  return platform;
}

// A game that takes the connection, reads what the program sends, and says
// one prompt when asked to. It sleeps until one of those happens, so the
// process's CPU time is the program's.
class QuietGame {
 public:
  QuietGame() {
    if (pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { Run(); });
  }
  ~QuietGame() {
    Tell('q');
    thread_.join();
    for (int fd : wake_)
      if (fd >= 0) close(fd);
  }
  int Port() const { return server_.Port(); }
  bool Connected() const { return connected_; }
  // Sends the prompt now.
  void Speak() { Tell('s'); }
  static constexpr const char* kPrompt = "Command [TL=00:00:00]:[1234] (?=Help)? : ";

 private:
  LoopbackServer server_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> connected_{false};
  std::thread thread_;

  void Tell(char what) {
    if (wake_[1] >= 0) {
      [[maybe_unused]] ssize_t n = write(wake_[1], &what, 1);
    }
  }
  void Run() {
    int fd = server_.Accept(30000);
    if (fd < 0) return;
    connected_ = true;
    for (;;) {
      pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(p, 2, -1) < 0) continue;
      if (p[0].revents) {
        char buf[256];
        if (recv(fd, buf, sizeof buf, 0) <= 0) break;
      }
      if (p[1].revents) {
        char what = 'q';
        if (read(wake_[0], &what, 1) != 1 || what == 'q') break;
        send(fd, kPrompt, std::strlen(kPrompt), MSG_NOSIGNAL);
      }
    }
    close(fd);
  }
};

// The floor under the figure: what this machine charges a process that does
// nothing but wake up at the lamps' pace (a timed poll every clock tick) for
// the same time, measured in a child running beside the program. -1 when no
// child could be started. With `writes`, each wake-up also writes a lamp's
// change (1 KB) to a process asleep on the other end of a local socket, as
// the window does to its X server, so it wakes that process too.
class BareWakes {
 public:
  BareWakes(std::chrono::seconds length, bool writes) : length_(length) {
    pid_ = fork();
    if (pid_ == 0) {
      // Only what is safe after fork in a process with threads: poll, the
      // clock, sockets, and a reader of its own (not waited for, so that its
      // time is not counted here).
      int pair[2] = {-1, -1};
      if (writes && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0 && fork() == 0) {
        close(pair[0]);
        char buf[4096];
        while (read(pair[1], buf, sizeof buf) > 0) {
        }
        _exit(0);
      }
      if (pair[1] >= 0) close(pair[1]);
      static char change[1012];
      timespec start, now;
      clock_gettime(CLOCK_MONOTONIC, &start);
      do {
        poll(nullptr, 0, 55);
        if (pair[0] >= 0) {
          pollfd out = {pair[0], POLLOUT, 0};
          poll(&out, 1, -1);
          [[maybe_unused]] ssize_t n = write(pair[0], change, sizeof change);
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
      } while (now.tv_sec - start.tv_sec < length.count());
      _exit(0);
    }
  }
  // The child's share of a core, once it has ended.
  double Percent() {
    if (pid_ <= 0) return -1;
    int status = 0;
    rusage used{};
    if (wait4(pid_, &status, 0, &used) != pid_) return -1;
    const double cpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                       double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    return 100.0 * cpu / double(length_.count());
  }

 private:
  std::chrono::seconds length_;
  pid_t pid_ = -1;
};

void BM_IdleMainLoop(benchmark::State& state) {
  const bool window = state.range(0) != 0;
  const auto measured = std::chrono::seconds(20);
  ScratchDir dir("qvidlebench");
  std::ofstream("IDLE.cfg", std::ios::binary)
      << " 0  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";
  QuietGame game;
  PlatformOptions options;
  options.gameName = "IDLE";
  options.headless = !window;
  options.connect = "127.0.0.1:" + std::to_string(game.Port());
  std::string error;
  auto platform = OpenFor(window, options, &error);
  if (!platform) return SkipUnavailable(state, error);
  platform->exit = [](int) {};
  Qelvar qv(*platform);
  qv.core.lineAsked = LineSettingFromOptions(options);
  if (!StartUp(qv)) return state.SkipWithError("start-up did not reach the main loop");
  // When the game's prompt came in, seen as the line takes it in.
  std::atomic<bool> waiting{false};
  SteadyClock::time_point spoke{}, heard{};
  platform->line.SetReceiveTap([&](const uint8_t*, size_t) {
    if (waiting.exchange(false)) heard = SteadyClock::now();
  });
  double cpu = 0, seconds = 0, floor = -1, writingFloor = -1;
  long passes = 0;
  uint64_t lampSteps = 0;
  for (auto _ : state) {
    // The first second lets the start-up's tune and frames settle.
    auto settle = SteadyClock::now();
    while (Since(settle) < 1.0) {
      MainLoopPass(qv);
      IdleUntilLamps(qv, 50);
    }
    BareWakes bare(measured, false);
    std::optional<BareWakes> writer;
    if (window) writer.emplace(measured, true);
    const double cpu0 = CpuSeconds();
    const auto t0 = SteadyClock::now();
    const uint64_t lamps0 = qv.screen.lampSteps;
    // Then the game speaks: how soon does the idle program take it in? Until
    // then nothing but the clock happens.
    std::thread prompt([&] {
      std::this_thread::sleep_until(t0 + measured);
      spoke = SteadyClock::now();
      waiting = true;
      game.Speak();
    });
    while (Since(t0) < measured.count() + 10.0 && qv.core.running && qv.term.PromptContext != 1) {
      MainLoopIdle(qv, MainLoopPass(qv));
      ++passes;
    }
    cpu += CpuSeconds() - cpu0;
    seconds += Since(t0);
    lampSteps += qv.screen.lampSteps - lamps0;
    prompt.join();
    floor = bare.Percent();
    if (writer) writingFloor = writer->Percent();
  }
  const bool answered = !waiting && qv.term.PromptContext == 1;
  const bool online = game.Connected() && qv.core.running;
  ShutDown(qv);
  state.counters["cpu_percent"] = 100.0 * cpu / seconds;
  state.counters["bare_wakes_percent"] = floor;
  if (window) state.counters["bare_wakes_writing_percent"] = writingFloor;
  state.counters["passes_per_s"] = double(passes) / seconds;
  state.counters["lamp_steps_per_s"] = double(lampSteps) / seconds;
  state.counters["answer_ms"] = std::chrono::duration<double, std::milli>(heard - spoke).count();
  // Checked once, outside the timing: the program stayed online in its main
  // loop, its lamps kept their pace of about one step a clock tick (18.2 a
  // second; headless, made when the program woke for the prompt), and the
  // game's prompt was read when it came.
  if (!online) return state.SkipWithError("the program did not stay online in its main loop");
  if (double(lampSteps) / seconds < 12)
    return state.SkipWithError("the lamps stopped while the program idled");
  if (!answered) state.SkipWithError("the game's prompt was not read");
}
BENCHMARK(BM_IdleMainLoop)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("window")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A page that changes on every pass is still shown at most 60 times a second.
void BM_WindowFramesPerSecond(benchmark::State& state) {
  std::string error;
  auto platform = OpenFor(true, PlatformOptions{}, &error);
  if (!platform) return SkipUnavailable(state, error);
  double framesPerSecond = 0;
  for (auto _ : state) {
    uint64_t frames0 = platform->FramesShown();
    double cpu0 = CpuSeconds();
    auto t0 = SteadyClock::now();
    int colour = 0;
    while (Since(t0) < 2) {
      platform->display.FillBox(0, 0, 639, 349, ++colour & 15);
      platform->Idle(5);
    }
    framesPerSecond = double(platform->FramesShown() - frames0) / Since(t0);
    state.counters["frames_per_s"] = framesPerSecond;
    state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / Since(t0);
  }
  if (framesPerSecond > 61 || framesPerSecond < 1)
    state.SkipWithError("the window did not keep to 60 frames a second");
}
BENCHMARK(BM_WindowFramesPerSecond)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
