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

constexpr size_t kBytesPerIteration = 1 << 20;

// The sender's text: sector lines with a doubled 0xFF (telnet's way of
// sending one 0xFF byte) in every repetition.
std::string Chunk() {
  std::string chunk;
  while (chunk.size() < 60000) {
    chunk += "\x1b[1;32mSector  : \x1b[33m1234\x1b[0m in uncharted space.\r\n";
    chunk += "Warps to Sector(s) :  2 - 3 - 4\r\n\xff\xff";
  }
  return chunk;
}

// What the program must read: the same with each doubled 0xFF made one,
// over and over.
const std::string& Expected() {
  static const std::string text = [] {
    std::string out;
    const std::string chunk = Chunk();
    for (size_t i = 0; i < chunk.size(); ++i) {
      out += chunk[i];
      if (chunk[i] == '\xff') ++i;
    }
    return out;
  }();
  return text;
}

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
    const std::string chunk = Chunk();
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
  // Where in the sender's stream the next byte read stands, and what the
  // last pass read, to be checked once the timing is over.
  size_t offset = 0;
  size_t lastStart = 0;
  std::string last;
  Reader() {
    std::string error;
    auto t = ConnectTelnet("127.0.0.1", sender.Port(), TelnetOptions{}, &error);
    telnet = t.get();
    link.SetTransport(std::move(t));
    link.Open(1, 0, 0, 0, 0, 0, false);
    last.reserve(kBytesPerIteration + SerialLink::kRingSize);
  }
  ~Reader() { link.Close(); }  // the sender's next send fails and it stops
  void StartPass() {
    lastStart = offset;
    last.clear();
  }
  void Took(const uint8_t* bytes, size_t n) {
    last.append(reinterpret_cast<const char*>(bytes), n);
    offset += n;
  }
  // The bytes of the last pass are the stream's, doubled 0xFF made one.
  bool ReadRight() const {
    const std::string& expected = Expected();
    if (last.empty()) return false;
    for (size_t i = 0; i < last.size(); ++i)
      if (last[i] != expected[(lastStart + i) % expected.size()]) return false;
    return true;
  }
};

void BM_TelnetThroughLinkByteByByte(benchmark::State& state) {
  Reader r;
  for (auto _ : state) {
    r.StartPass();
    size_t got = 0;
    while (got < kBytesPerIteration) {
      if (r.link.BytesWaiting() == 0) {
        pollfd p{r.link.WaitFd(), POLLIN, 0};
        if (poll(&p, 1, 10) > 0) r.link.Readable();
        continue;
      }
      while (got < kBytesPerIteration && r.link.BytesWaiting()) {
        const uint8_t b = static_cast<uint8_t>(r.link.ReadByte());
        r.Took(&b, 1);
        ++got;
      }
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytesPerIteration));
  if (!r.ReadRight()) state.SkipWithError("the bytes read are not the bytes sent");
}
BENCHMARK(BM_TelnetThroughLinkByteByByte)->Unit(benchmark::kMillisecond);

void BM_TelnetTransportBlocks(benchmark::State& state) {
  Reader r;
  uint8_t buf[SerialLink::kRingSize];
  for (auto _ : state) {
    r.StartPass();
    size_t got = 0;
    while (got < kBytesPerIteration) {
      size_t n = r.telnet->Receive(buf, sizeof buf);
      if (n == 0) {
        pollfd p{r.telnet->WaitFd(), POLLIN, 0};
        if (poll(&p, 1, 10) > 0) r.telnet->Wake();
      }
      r.Took(buf, n);
      got += n;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytesPerIteration));
  if (!r.ReadRight()) state.SkipWithError("the bytes read are not the bytes sent");
}
BENCHMARK(BM_TelnetTransportBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
