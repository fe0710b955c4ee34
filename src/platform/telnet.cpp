// The telnet transport. libtelnet does the protocol (option negotiation with
// the Q method, doubled 0xFF, commands split across reads); around it we
// keep a small scanner of our own that watches subnegotiations, because
// libtelnet buffers one up to 16 KB before giving up on it, and a broken or
// hostile server must not be able to swallow that much of the game's text.
#include "platform/telnet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "platform/send_queue.h"
// libtelnet's header needs size_t declared first.
#include <libtelnet.h>

TelnetTransport::~TelnetTransport() = default;

namespace {

constexpr unsigned char kUnusedOption = 138;  // no telnet option has this number
// The socket is read only when it is known to be readable: the idle wait saw
// it so, or a look without waiting (poll) says so. A socket found empty is not
// looked at again for this long, unless the idle wait saw it readable, so a
// loop that asks for bytes between every byte it handles costs no system
// call per byte.
constexpr auto kRecheckEmptySocket = std::chrono::milliseconds(1);

const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO}, {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT}, {-1, 0, 0},
};

class TelnetLink : public TelnetTransport {
 public:
  TelnetLink(int fd, const TelnetOptions& options)
      : fd_(fd), options_(options), out_(options.sendQueueLimit, options.stallLimitMs) {
    telnet_ = telnet_init(kOptions, &TelnetLink::OnEvent, 0, this);
    // Ask for what game servers usually offer anyway, so 8-bit bytes pass
    // both ways and the server does not wait for us to go first.
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_NAWS);
    Flush();
  }

  ~TelnetLink() override {
    if (telnet_) telnet_free(telnet_);
    if (fd_ >= 0) close(fd_);
  }

  size_t Receive(uint8_t* buf, size_t max) override {
    if (taken_ == data_.size() && !closed_ && SocketReadable()) ReadSocket();
    size_t n = std::min(max, data_.size() - taken_);
    if (n > 0) {
      std::memcpy(buf, data_.data() + taken_, n);
      taken_ += n;
    }
    if (taken_ == data_.size()) {
      data_.clear();
      taken_ = 0;
    }
    return n;
  }

  void Send(std::string_view bytes) override {
    if (closed_ || broken_ || bytes.empty()) return;
    if (state_.binaryOut) {
      telnet_send(telnet_, bytes.data(), bytes.size());
    } else {
      // Without BINARY a bare CR must be followed by NUL on the wire.
      std::string text;
      for (size_t i = 0; i < bytes.size(); ++i) {
        text.push_back(bytes[i]);
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) text.push_back('\0');
      }
      telnet_send(telnet_, text.data(), text.size());
    }
    Flush();
  }

  void Flush() override {
    if (broken_ || out_.Empty()) return;
    SendQueue::State state = out_.Flush(
        [this](const char* bytes, size_t n) { return send(fd_, bytes, n, MSG_NOSIGNAL | MSG_DONTWAIT); });
    if (state == SendQueue::State::kBroken) broken_ = true;
    if (state == SendQueue::State::kStalled) {
      // Nothing more is read either: the game is gone.
      broken_ = closed_ = true;
      state_.dropped = true;
    }
  }

  bool Carrier() const override { return !closed_ || taken_ < data_.size(); }
  int WaitFd() const override { return closed_ ? -1 : fd_; }
  void Wake() override { readable_ = true; }
  void Quiet() override { MarkEmpty(); }
  bool HandlesFlowControl() const override { return true; }
  TelnetState State() const override { return state_; }

 private:
  enum class Scan { kData, kIac, kOption, kSubOption, kSub, kSubIac };

  int fd_;
  TelnetOptions options_;
  telnet_t* telnet_ = nullptr;
  TelnetState state_;
  std::string data_;  // received text not yet taken by the link
  size_t taken_ = 0;
  SendQueue out_;        // encoded bytes not yet accepted by the socket
  bool closed_ = false;  // the peer closed or the connection broke: nothing more will come
  bool broken_ = false;  // sending failed; reading goes on until the end
  std::chrono::steady_clock::time_point lastTaken_ =
      std::chrono::steady_clock::now();  // the peer last took bytes
  bool ignoring_ = false;
  Scan scan_ = Scan::kData;
  size_t subCount_ = 0;
  bool readable_ = false;  // the socket was seen readable since the last read
  bool foundEmpty_ = false;
  std::chrono::steady_clock::time_point foundEmptyAt_{};

  // Whether a read would bring something (bytes, or the end of the
  // connection). Asks the socket without waiting, at most once a millisecond
  // while it stays empty.
  bool SocketReadable() {
    if (readable_) return true;
    if (foundEmpty_ && std::chrono::steady_clock::now() - foundEmptyAt_ < kRecheckEmptySocket) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) return readable_ = true;
    MarkEmpty();
    return false;
  }

  void MarkEmpty() {
    foundEmpty_ = true;
    foundEmptyAt_ = std::chrono::steady_clock::now();
  }

  void ReadSocket() {
    uint8_t buf[4096];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    ++state_.socketReads;
    // Whether more is there is asked again before the next read.
    readable_ = false;
    foundEmpty_ = false;
    if (n > 0) {
      ++state_.socketReadsData;
      Feed(buf, static_cast<size_t>(n));
      Flush();
    } else if (n == 0) {
      closed_ = true;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      closed_ = true;
    }
  }

  void Pass(const uint8_t* bytes, size_t from, size_t to) {
    if (to > from) telnet_recv(telnet_, reinterpret_cast<const char*>(bytes) + from, to - from);
  }

  // Ends the subnegotiation libtelnet is collecting, without acting on it.
  void DropSubnegotiation(const char* ending, size_t length) {
    ignoring_ = true;
    telnet_recv(telnet_, ending, length);
    ignoring_ = false;
    ++state_.subnegotiationsDropped;
  }

  void Feed(const uint8_t* bytes, size_t n) {
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
      uint8_t b = bytes[i];
      switch (scan_) {
        case Scan::kData:
          if (b == TELNET_IAC) scan_ = Scan::kIac;
          break;
        case Scan::kIac:
          scan_ = AfterIac(b);
          break;
        case Scan::kOption:
          scan_ = Scan::kData;
          break;
        case Scan::kSubOption:
          if (b == TELNET_TELOPT_COMPRESS2) {
            // libtelnet takes this subnegotiation as the start of a
            // compressed stream and inflates everything after it, asked for
            // or not: the game's text would vanish. It gets an option number
            // nobody uses instead, and the subnegotiation goes by unheeded.
            Pass(bytes, start, i);
            const char unused = static_cast<char>(kUnusedOption);
            telnet_recv(telnet_, &unused, 1);
            start = i + 1;
            ++state_.subnegotiationsDropped;
          }
          scan_ = Scan::kSub;
          subCount_ = 0;
          break;
        case Scan::kSub:
          if (b == TELNET_IAC) {
            scan_ = Scan::kSubIac;
          } else if (++subCount_ > options_.subnegotiationLimit) {
            // Too long: close it off; this byte and what follows are text.
            Pass(bytes, start, i);
            const char ending[] = {static_cast<char>(TELNET_IAC), static_cast<char>(TELNET_SE)};
            DropSubnegotiation(ending, 2);
            start = i;
            scan_ = Scan::kData;
          }
          break;
        case Scan::kSubIac:
          if (b == TELNET_SE) {
            scan_ = Scan::kData;
          } else if (b == TELNET_IAC) {
            if (++subCount_ > options_.subnegotiationLimit) {
              // libtelnet has seen the first IAC of the pair: end it with
              // SE alone and keep the doubled 0xFF as text.
              Pass(bytes, start, i);
              const char ending[] = {static_cast<char>(TELNET_SE)};
              DropSubnegotiation(ending, 1);
              data_.push_back(static_cast<char>(0xFF));
              start = i + 1;
              scan_ = Scan::kData;
            } else {
              scan_ = Scan::kSub;
            }
          } else {
            scan_ = AfterIac(b);  // IAC and a command end the subnegotiation
          }
          break;
      }
    }
    Pass(bytes, start, n);
  }

  static Scan AfterIac(uint8_t b) {
    if (b >= TELNET_WILL && b <= TELNET_DONT) return Scan::kOption;
    if (b == TELNET_SB) return Scan::kSubOption;
    return Scan::kData;
  }

  void SendWindowSize() {
    unsigned char size[4] = {
        static_cast<unsigned char>(options_.width >> 8), static_cast<unsigned char>(options_.width & 0xFF),
        static_cast<unsigned char>(options_.height >> 8), static_cast<unsigned char>(options_.height & 0xFF)};
    telnet_begin_sb(telnet_, TELNET_TELOPT_NAWS);
    telnet_send(telnet_, reinterpret_cast<const char*>(size), sizeof size);  // doubles any 0xFF
    telnet_finish_sb(telnet_);
    ++state_.windowSizeSent;
  }

  static void OnEvent(telnet_t*, telnet_event_t* ev, void* user) {
    static_cast<TelnetLink*>(user)->Handle(*ev);
  }

  void Handle(const telnet_event_t& ev) {
    switch (ev.type) {
      case TELNET_EV_DATA:
        data_.append(ev.data.buffer, ev.data.size);
        break;
      case TELNET_EV_SEND:
        out_.Add(std::string_view(ev.data.buffer, ev.data.size));
        break;
      case TELNET_EV_WILL:
      case TELNET_EV_WONT: {
        bool on = ev.type == TELNET_EV_WILL;
        if (ev.neg.telopt == TELNET_TELOPT_BINARY) state_.binaryIn = on;
        if (ev.neg.telopt == TELNET_TELOPT_ECHO) state_.serverEchoes = on;
        if (ev.neg.telopt == TELNET_TELOPT_SGA) state_.serverSga = on;
        break;
      }
      case TELNET_EV_DO:
        if (ev.neg.telopt == TELNET_TELOPT_BINARY) state_.binaryOut = true;
        if (ev.neg.telopt == TELNET_TELOPT_NAWS) SendWindowSize();
        break;
      case TELNET_EV_DONT:
        if (ev.neg.telopt == TELNET_TELOPT_BINARY) state_.binaryOut = false;
        break;
      case TELNET_EV_TTYPE:
        if (!ignoring_ && ev.ttype.cmd == TELNET_TTYPE_SEND) {
          telnet_ttype_is(telnet_, options_.terminalType.c_str());
          ++state_.terminalTypeSent;
        }
        break;
      default:  // other subnegotiations, warnings: nothing for a terminal to do
        break;
    }
  }
};

}  // namespace

std::unique_ptr<TelnetTransport> TelnetOverSocket(int fd, const TelnetOptions& options) {
  int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return std::make_unique<TelnetLink>(fd, options);
}

std::unique_ptr<TelnetTransport> ConnectTelnet(const std::string& host, int port,
                                               const TelnetOptions& options, std::string* error) {
  std::string where = host + ":" + std::to_string(port);
  auto fail = [&](const std::string& reason) {
    if (error) *error = "cannot connect to " + where + ": " + reason;
    return nullptr;
  };
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0) return fail(rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc));
  std::string reason = "no address";
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) {
      reason = std::strerror(errno);
      continue;
    }
    int err = 0;
    if (connect(s, a->ai_addr, a->ai_addrlen) != 0) {
      err = errno;
      if (err == EINPROGRESS) {
        pollfd p{s, POLLOUT, 0};
        int ready;
        do {
          ready = poll(&p, 1, options.connectTimeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
          err = ETIMEDOUT;
        } else {
          socklen_t len = sizeof err;
          if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        }
      }
    }
    if (err == 0) {
      fd = s;
    } else {
      reason = std::strerror(err);
      close(s);
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return fail(reason);
  return TelnetOverSocket(fd, options);
}
