// The main loop against a game that sends a screen, pauses, and sends the
// next, as a real game does while the player moves: how much of a core QELVAR
// spends per received megabyte, and how many socket reads (recv calls, the
// failed ones too) it makes for every read that brought bytes.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "app/startup.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "platform/telnet.h"
#include "support/loopback_server.h"

namespace {

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// One sector display as the game colours it, about 620 bytes.
std::string SectorDisplay(int sector) {
  std::string n = std::to_string(sector);
  std::string s;
  s += "\x1b[35mCommand [\x1b[1;33mTL\x1b[0;33m=\x1b[1m00:00:00\x1b[0;35m]\x1b[1;37m:\x1b[0;35m[\x1b[1;36m" +
       n + "\x1b[0;35m] (\x1b[1;33m?=Help\x1b[0;35m)? : D\r\n";
  s += "\x1b[0m\r\n\x1b[1;32mSector  \x1b[33m: \x1b[36m" + n +
       " \x1b[0;32min \x1b[34muncharted space.\r\x1b[0m\n";
  s += "\x1b[35mBeacon  \x1b[1;33m: \x1b[0;31mFedSpace, FedLaw Enforced\r\x1b[0m\n";
  s += "\x1b[35mPorts   \x1b[1;33m: \x1b[36mRanger Annex\x1b[33m, \x1b[0;35mClass \x1b[1;36m3 "
       "\x1b[0;35m(\x1b[32mSB"
       "\x1b[1;36mB\x1b[0;35m)\r\x1b[0m\n";
  s += "\x1b[35mPlanets \x1b[1;33m: \x1b[0;32m(M) \x1b[1mFerrengal\r\x1b[0m\n";
  s += "\x1b[35mTraders \x1b[1;33m: \x1b[36mCaptain Zyrain\x1b[0;32m, w/ \x1b[1;33m1,200 "
       "\x1b[0;32mftrs,\r\x1b[0m\n";
  s += "\x1b[32m        in \x1b[36mMerchant Cruiser \x1b[32m(\x1b[36mMerchant Cruiser\x1b[32m)\r\x1b[0m\n";
  s += "\x1b[1;32mWarps to Sector(s) \x1b[33m:  \x1b[36m" + std::to_string(sector % 999 + 1) +
       " \x1b[0;32m- \x1b[36m" + std::to_string(sector * 7 % 999 + 1) + " \x1b[0;32m- \x1b[1;30m(\x1b[0;36m" +
       std::to_string(sector * 13 % 999 + 1) + "\x1b[1;30m)\r\x1b[0m\n\r\n";
  s += "\x1b[35mCommand [\x1b[1;33mTL\x1b[0;33m=\x1b[1m00:00:00\x1b[0;35m]\x1b[1;37m:\x1b[0;35m[\x1b[1;36m" +
       n + "\x1b[0;35m] (\x1b[1;33m?=Help\x1b[0;35m)? : ";
  while (s.size() < 620) s.insert(s.size() - 2, " ");
  return s;
}

// A game on the loopback interface that sends `screens` screens of 2-8 KB
// (sector displays, one send each), pausing 20-100 ms between them as a
// player's moves and the line's round trips do, then hangs up.
class BurstyGame {
 public:
  explicit BurstyGame(int screens) : screens_(screens) {
    thread_ = std::thread([this] { Run(); });
  }
  ~BurstyGame() { thread_.join(); }
  int Port() const { return server_.Port(); }
  size_t BytesSent() const { return sent_; }
  int LastSector() const { return lastSector_; }

 private:
  int screens_;
  LoopbackServer server_;
  std::atomic<size_t> sent_{0};
  std::atomic<int> lastSector_{0};
  std::thread thread_;

  void Run() {
    int fd = server_.Accept(30000);  // Nagle off: a send is a segment
    if (fd < 0) return;
    std::mt19937 random(20);
    int sector = 0;
    for (int i = 0; i < screens_; ++i) {
      const size_t size = 2048 + random() % 6144;
      std::string screen;
      while (screen.size() < size) screen += SectorDisplay(++sector % 1000 + 1);
      if (send(fd, screen.data(), screen.size(), MSG_NOSIGNAL) != ssize_t(screen.size())) break;
      sent_ += screen.size();
      lastSector_ = sector % 1000 + 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 81));
    }
    close(fd);
  }
};

void BM_MainLoopBurstyGame(benchmark::State& state) {
  constexpr int kScreens = 150;
  double cpu = 0, megabytes = 0;
  uint64_t reads = 0, readsWithData = 0;
  size_t shortBy = 0;
  bool readTheScreens = true;
  for (auto _ : state) {
    BurstyGame game(kScreens);
    auto platform = MakeTestPlatform();
    Qelvar qv(*platform);
    qv.db.BustedFlags.assign(qv.cfg.UniverseSize + 1, 0);
    qv.core.running = true;
    std::string error;
    auto telnet = ConnectTelnet("127.0.0.1", game.Port(), TelnetOptions{}, &error);
    if (!telnet) return state.SkipWithError(error.c_str());
    TelnetTransport* link = telnet.get();
    size_t received = 0;
    platform->line.SetReceiveTap([&](const uint8_t*, size_t n) { received += n; });
    platform->line.SetTransport(std::move(telnet));
    platform->line.Open(1, 0, 0, 0, 0, 0, false);
    double start = ThreadCpuSeconds();
    // The main loop as MainLoop runs it, until the game has hung up and
    // every byte it sent is on the screen.
    while (platform->line.CarrierLost() != 1) MainLoopIdle(qv, MainLoopPass(qv));
    cpu += ThreadCpuSeconds() - start;
    TelnetState s = link->State();
    reads += s.socketReads;
    readsWithData += s.socketReadsData;
    platform->line.Close();
    megabytes += double(received) / 1e6;
    shortBy += game.BytesSent() - received;
    // The last sector display was read as the game's: its sector is the current one.
    readTheScreens = readTheScreens && Trim(qv.term.PromptTable[18]) == std::to_string(game.LastSector());
  }
  // Checked once, outside the timing: every byte the game sent was read.
  if (shortBy != 0) state.SkipWithError("bytes the game sent never reached the terminal");
  if (!readTheScreens) state.SkipWithError("the terminal did not read the game's last sector display");
  state.counters["cpu_ms_per_MB"] = cpu * 1000 / megabytes;
  state.counters["recv_per_read"] = readsWithData ? double(reads) / double(readsWithData) : 0;
  state.counters["reads_per_screen"] = double(readsWithData) / double(kScreens * state.iterations());
}
BENCHMARK(BM_MainLoopBurstyGame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
