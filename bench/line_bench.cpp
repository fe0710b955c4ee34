// Bytes per second through the telnet backend on loopback: an in-bench TCP
// sender streams game-like text (with the odd doubled 0xFF) as fast as the
// socket takes it, and the program side reads it the way the main loop does,
// one byte at a time through the serial link, or in blocks from the transport.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/line.h"
#include "platform/telnet.h"
#include "support/loopback_server.h"

namespace {

class Sender {
 public:
  Sender() {
    thread_ = std::thread([this] { Run(); });
  }
  ~Sender() {
    stop_ = true;
    thread_.join();
  }
  int Port() const { return server_.Port(); }

 private:
  LoopbackServer server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;

  void Run() {
    int fd = server_.Accept(30000);
    if (fd < 0) return;
    std::string chunk;
    while (chunk.size() < 60000) {
      chunk += "\x1b[1;32mSector  : \x1b[33m1234\x1b[0m in uncharted space.\r\n";
      chunk += "Warps to Sector(s) :  2 - 3 - 4\r\n\xff\xff";
    }
    while (!stop_) {
      if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) break;
    }
    close(fd);
  }
};

struct Reader {
  Sender sender;
  SerialLink link;
  TelnetTransport* telnet = nullptr;
  Reader() {
    std::string error;
    auto t = ConnectTelnet("127.0.0.1", sender.Port(), TelnetOptions{}, &error);
    telnet = t.get();
    link.SetTransport(std::move(t));
    link.Open(1, 0, 0, 0, 0, 0, false);
  }
  ~Reader() { link.Close(); }  // the sender's next send fails and it stops
};

constexpr size_t kBytesPerIteration = 1 << 20;

void BM_TelnetThroughLinkByteByByte(benchmark::State& state) {
  Reader r;
  for (auto _ : state) {
    size_t got = 0;
    while (got < kBytesPerIteration) {
      if (r.link.BytesWaiting() == 0) {
        pollfd p{r.link.WaitFd(), POLLIN, 0};
        if (poll(&p, 1, 10) > 0) r.link.Readable();
        continue;
      }
      while (got < kBytesPerIteration && r.link.BytesWaiting()) {
        benchmark::DoNotOptimize(r.link.ReadByte());
        ++got;
      }
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytesPerIteration));
}
BENCHMARK(BM_TelnetThroughLinkByteByByte)->Unit(benchmark::kMillisecond);

void BM_TelnetTransportBlocks(benchmark::State& state) {
  Reader r;
  uint8_t buf[SerialLink::kRingSize];
  for (auto _ : state) {
    size_t got = 0;
    while (got < kBytesPerIteration) {
      size_t n = r.telnet->Receive(buf, sizeof buf);
      if (n == 0) {
        pollfd p{r.telnet->WaitFd(), POLLIN, 0};
        if (poll(&p, 1, 10) > 0) r.telnet->Wake();
      }
      got += n;
    }
    benchmark::DoNotOptimize(buf);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytesPerIteration));
}
BENCHMARK(BM_TelnetTransportBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
