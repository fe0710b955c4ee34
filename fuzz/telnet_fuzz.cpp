// Whatever a server sends, the telnet transport decodes it without crashing,
// never hands over more text than it received, and keeps the link usable.
// The input is cut into reads at the lengths its first bytes give, so
// commands and subnegotiations land split across reads.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/line.h"
#include "platform/telnet.h"

namespace {
void Drain(int fd) {
  char buf[4096];
  while (read(fd, buf, sizeof buf) > 0) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 65536) return 0;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  fcntl(pair[1], F_SETFL, O_NONBLOCK);
  TelnetOptions options;
  options.subnegotiationLimit = 1 + data[0] % 64;  // small, so the cap is reached often
  SerialLink link;
  link.SetTransport(TelnetOverSocket(pair[0], options));
  link.Open(1, 0, 0, 0, 0, 3, false);
  size_t piece = 1 + data[1] % 17;
  size_t text = 0;
  for (size_t at = 2; at < size; at += piece) {
    size_t n = std::min(piece, size - at);
    if (write(pair[1], data + at, n) != static_cast<ssize_t>(n)) break;
    // What the idle wait does when its poll sees the socket readable.
    link.Readable();
    while (link.BytesWaiting()) {
      link.ReadByte();
      ++text;
    }
    Drain(pair[1]);  // our answers to its negotiation
  }
  while (link.BytesWaiting()) {
    link.ReadByte();
    ++text;
  }
  if (text > size) std::abort();
  link.SendText("M\r\xff");
  Drain(pair[1]);
  close(pair[1]);
  link.Readable();
  while (link.BytesWaiting()) link.ReadByte();
  if (link.CarrierLost() != 1) std::abort();  // the server hung up and everything was read
  return 0;
}
