// The serial link. On the PC a receive interrupt filled the ring as bytes
// arrived; here the ring is filled by pumping the transport whenever the
// program looks at the line (bytes waiting, read byte, carrier, the idle
// wait). The ring never takes more than it has room for, so a program busy
// elsewhere leaves the bytes in the transport and the sender is held (TCP
// back-pressure, or the flow control below).
#include "platform/line.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/serial.h"
#include "platform/telnet.h"

namespace {
constexpr uint8_t kXon = 17;
constexpr uint8_t kXoff = 19;

bool ParsePort(std::string_view text, int* port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  *port = value;
  return true;
}
}  // namespace

std::unique_ptr<Transport> MakeTransport(std::string_view lineSetting, long baud, int handshaking,
                                         std::string* error) {
  std::string scratch;
  if (error == nullptr) error = &scratch;
  error->clear();
  if (lineSetting.starts_with("telnet:")) {
    std::string_view rest = lineSetting.substr(7);
    std::string host(rest);
    int port = 23;
    size_t colon = rest.rfind(':');
    if (colon != std::string_view::npos) {
      if (!ParsePort(rest.substr(colon + 1), &port)) {
        *error = "bad port in line setting: " + std::string(lineSetting);
        return nullptr;
      }
      host = std::string(rest.substr(0, colon));
    }
    if (host.empty()) {
      *error = "no host in line setting: " + std::string(lineSetting);
      return nullptr;
    }
    return ConnectTelnet(host, port, TelnetOptions{}, error);
  }
  if (lineSetting.starts_with("serial:")) {
    std::string_view device = lineSetting.substr(7);
    bool local = false;
    if (device.ends_with(":local")) {
      local = true;
      device.remove_suffix(6);
    }
    if (device.empty()) {
      *error = "no device in line setting: " + std::string(lineSetting);
      return nullptr;
    }
    return OpenSerial(std::string(device), local, baud, handshaking, error);
  }
  *error = "unknown line setting: " + std::string(lineSetting);
  return nullptr;
}

struct SerialLink::Impl {
  std::unique_ptr<Transport> transport;
  bool open = false;
  bool xonXoff = false;  // the link itself strips XON/XOFF and sends them
  bool rtsCts = false;   // the link itself drops and raises RTS and waits for CTS
  bool txPaused = false;
  bool xoffSent = false;
  bool rtsDropped = false;
  int sendWaitLimitMs = 10000;
  std::array<uint8_t, kRingSize> ring{};
  size_t head = 0;  // next free slot
  size_t tail = 0;  // oldest byte
  size_t count = 0;
  std::function<void(const uint8_t*, size_t)> tap;
  bool fresh = false;  // bytes came in since the program last looked at the line
  int readyFd = -1;    // always readable: "look at the line now"
  // What the last WaitFd gave: the always-ready descriptor, the transport's, or nothing yet.
  enum class Gave { kNothing, kReady, kTransport } gave = Gave::kNothing;

  ~Impl() {
    if (readyFd >= 0) close(readyFd);
  }

  void Store(const uint8_t* bytes, size_t n) {
    if (!xonXoff) {
      // Nothing to take out: the bytes go in as they are, in at most two pieces.
      const size_t first = std::min(n, kRingSize - head);
      std::memcpy(ring.data() + head, bytes, first);
      std::memcpy(ring.data(), bytes + first, n - first);
      head = (head + n) % kRingSize;
      count += n;
      if (n > 0) fresh = true;
      if (tap && n > 0) tap(bytes, n);
      CheckHighWater();
      return;
    }
    size_t runStart = 0;
    for (size_t i = 0; i < n; ++i) {
      uint8_t b = bytes[i];
      if (b == kXon || b == kXoff) {
        if (tap && i > runStart) tap(bytes + runStart, i - runStart);
        runStart = i + 1;
        txPaused = (b == kXoff);
        continue;
      }
      ring[head] = b;
      head = (head + 1) % kRingSize;
      ++count;
      fresh = true;
    }
    if (tap && n > runStart) tap(bytes + runStart, n - runStart);
    CheckHighWater();
  }

  void CheckHighWater() {
    if (count > kHighWater) {
      if (xonXoff && !xoffSent) {
        transport->Send(std::string_view("\x13", 1));
        xoffSent = true;
      }
      if (rtsCts && !rtsDropped) {
        transport->SetRts(false);
        rtsDropped = true;
      }
    }
  }

  void Pump() {
    if (!open || !transport) return;
    transport->Flush();
    uint8_t buf[kRingSize];
    // Stripped XON/XOFF bytes leave room, so keep going until the transport
    // has nothing more or the ring is full.
    for (int guard = 0; guard < 64 && count < kRingSize; ++guard) {
      size_t n = transport->Receive(buf, kRingSize - count);
      if (n == 0) break;
      Store(buf, n);
    }
  }

  int Read() {
    uint8_t b = 0;
    return Take(&b, 1) == 1 ? b : 0;
  }

  size_t Take(uint8_t* out, size_t max) {
    if (count == 0) Pump();
    fresh = false;
    const size_t n = std::min(max, count);
    // At most two pieces: up to the end of the ring, then from its start.
    const size_t first = std::min(n, kRingSize - tail);
    std::memcpy(out, ring.data() + tail, first);
    std::memcpy(out + first, ring.data(), n - first);
    tail = (tail + n) % kRingSize;
    count -= n;
    if (n > 0 && count < kLowWater) {
      if (xoffSent) {
        transport->Send(std::string_view("\x11", 1));
        xoffSent = false;
      }
      if (rtsDropped) {
        transport->SetRts(true);
        rtsDropped = false;
      }
    }
    return n;
  }

  bool Lost() {
    if (!transport) return true;
    Pump();
    return count == 0 && !transport->Carrier();
  }

  // Waits a moment for the line (a received XON, CTS) without spinning.
  void Nap() {
    int fd = transport->WaitFd();
    if (fd >= 0 && count < kRingSize) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 2);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Holds the byte while a received XOFF pauses us or CTS is down, at most
  // the wait limit; false when the carrier went meanwhile.
  bool WaitToSend() {
    auto start = std::chrono::steady_clock::now();
    while ((xonXoff && txPaused) || (rtsCts && !transport->Cts())) {
      Pump();
      if (Lost()) return false;
      if (!((xonXoff && txPaused) || (rtsCts && !transport->Cts()))) break;
      auto waited = std::chrono::steady_clock::now() - start;
      if (waited >= std::chrono::milliseconds(sendWaitLimitMs)) {
        txPaused = false;  // a lost XON must not freeze the program
        return true;
      }
      Nap();
    }
    return true;
  }
};

SerialLink::SerialLink() : impl_(std::make_unique<Impl>()) {}
SerialLink::~SerialLink() = default;

void SerialLink::SetTransport(std::unique_ptr<Transport> transport) {
  impl_->transport = std::move(transport);
}

bool SerialLink::HasTransport() const { return impl_->transport != nullptr; }

int SerialLink::Open(int port, int /*irq*/, int /*dataBits*/, int /*parity*/, long baud, int handshaking,
                     bool /*fossil*/) {
  Impl& d = *impl_;
  d.open = false;
  d.head = d.tail = d.count = 0;
  d.txPaused = d.xoffSent = d.rtsDropped = false;
  if (port == 0) return 0;
  d.open = true;
  if (handshaking < 0 || handshaking > 3) handshaking = 0;
  bool own = d.transport && !d.transport->HandlesFlowControl();
  d.xonXoff = own && (handshaking & 1) != 0;
  d.rtsCts = own && (handshaking & 2) != 0;
  if (d.transport) {
    d.transport->Configure(baud, handshaking);
    if (own) d.transport->SetRts(true);
  }
  return 0;
}

void SerialLink::Close() {
  Impl& d = *impl_;
  d.open = false;
  d.head = d.tail = d.count = 0;
  d.transport.reset();
}

int SerialLink::BytesWaiting() {
  Impl& d = *impl_;
  if (!d.open || !d.transport) return 0;
  d.Pump();
  d.fresh = false;
  return static_cast<int>(d.count);
}

int SerialLink::Buffered() const {
  const Impl& d = *impl_;
  if (!d.open || !d.transport) return 0;
  return static_cast<int>(d.count);
}

int SerialLink::ReadByte() {
  Impl& d = *impl_;
  if (!d.open || !d.transport) return 0;
  return d.Read();
}

size_t SerialLink::ReadBytes(uint8_t* out, size_t max) {
  Impl& d = *impl_;
  if (!d.open || !d.transport) return 0;
  return d.Take(out, max);
}

void SerialLink::SendText(std::string_view text) {
  Impl& d = *impl_;
  if (!d.open || !d.transport || text.empty()) return;
  if (d.Lost()) return;
  if (!d.xonXoff && !d.rtsCts) {
    d.transport->Send(text);
    return;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (!d.transport->Carrier() || !d.WaitToSend()) return;
    d.transport->Send(text.substr(i, 1));
  }
}

int SerialLink::CarrierLost() {
  Impl& d = *impl_;
  if (!d.open) return 0;
  return d.Lost() ? 1 : 0;
}

int SerialLink::WaitFd() const {
  // Take in what is there first. Bytes that came in since the program last
  // looked at the line wake the caller at once (through a descriptor that is
  // always ready); otherwise the transport's descriptor wakes it only for
  // bytes that arrive from now on. So an idle wait in a screen that does not
  // read the line sleeps instead of finding the same bytes ready again and
  // again, and the main loop still wakes for every arrival.
  Impl& d = *impl_;
  d.Pump();
  d.gave = Impl::Gave::kNothing;
  if (!d.open || !d.transport) return -1;
  if (d.fresh) {
    d.fresh = false;
    if (d.readyFd < 0) {
      d.readyFd = eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    if (d.readyFd >= 0) {
      d.gave = Impl::Gave::kReady;
      return d.readyFd;
    }
  }
  if (d.count >= kRingSize) return -1;
  const int fd = d.transport->WaitFd();
  if (fd >= 0) d.gave = Impl::Gave::kTransport;
  return fd;
}

void SerialLink::Pump() { impl_->Pump(); }

void SerialLink::Readable() {
  // The always-ready descriptor says nothing about the transport.
  if (impl_->transport && impl_->gave != Impl::Gave::kReady) impl_->transport->Wake();
}

void SerialLink::Quiet() {
  // Only a descriptor that was watched says the transport stayed quiet.
  if (impl_->transport && impl_->gave == Impl::Gave::kTransport) impl_->transport->Quiet();
}

void SerialLink::SetReceiveTap(std::function<void(const uint8_t* bytes, size_t count)> tap) {
  impl_->tap = std::move(tap);
}

void SerialLink::SetSendWaitLimit(int milliseconds) { impl_->sendWaitLimitMs = milliseconds; }
