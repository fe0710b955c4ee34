// The serial-device transport. The kernel's tty driver is our UART and its
// interrupt: it buffers what arrives and, when the player chose handshaking,
// does XON/XOFF (IXON/IXOFF) and RTS/CTS (CRTSCTS) itself, so the link
// leaves flow control to it. A pty stands in for a port in tests and for
// local programs: it has no modem lines, so its carrier is present while the
// far end holds it open and lost on hang-up.
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/send_queue.h"

namespace {

struct Rate {
  long baud;
  speed_t code;
};
constexpr Rate kRates[] = {
    {50, B50},           {75, B75},         {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},       {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},     {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000},
};

class SerialPort : public Transport {
 public:
  SerialPort(int fd, bool local, ModemStatus status) : fd_(fd), local_(local), status_(std::move(status)) {
    haveSaved_ = tcgetattr(fd_, &saved_) == 0;
  }

  ~SerialPort() override {
    if (haveSaved_ && (!hungUp_ || gaveUp_)) tcsetattr(fd_, TCSANOW, &saved_);
    close(fd_);
  }

  bool Setup(long baud, int handshaking, std::string* reason) {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) {
      *reason = std::strerror(errno);
      return false;
    }
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;  // DCD is read through the modem lines, not by the driver
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (handshaking & 1) t.c_iflag |= IXON | IXOFF;
    if (handshaking & 2) t.c_cflag |= CRTSCTS;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    bool standard = baud <= 0;
    for (const Rate& r : kRates) {
      if (r.baud == baud) {
        cfsetispeed(&t, r.code);
        cfsetospeed(&t, r.code);
        standard = true;
      }
    }
    if (tcsetattr(fd_, TCSANOW, &t) != 0) {
      *reason = std::strerror(errno);
      return false;
    }
    if (!standard && !SetArbitraryRate(fd_, baud)) {
      *reason = "cannot set " + std::to_string(baud) + " baud";
      return false;
    }
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIS, &lines);  // a pty has no modem lines; nothing to raise there
    return true;
  }

  bool Configure(long baud, int handshaking) override {
    std::string reason;
    return Setup(baud, handshaking, &reason);
  }

  size_t Receive(uint8_t* buf, size_t max) override {
    if (hungUp_ || max == 0) return 0;
    ssize_t n = read(fd_, buf, max);
    if (n > 0) return static_cast<size_t>(n);
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) CheckHangUp(n);
    return 0;
  }

  // What the driver does not take at once (its buffer full, or the far end
  // holding us with XOFF or CTS) waits in the queue; a far end that takes
  // nothing for a minute while output waits is a dropped line.
  void Send(std::string_view bytes) override {
    if (hungUp_ || bytes.empty()) return;
    out_.Add(bytes);
    Flush();
  }

  void Flush() override {
    if (hungUp_ || out_.Empty()) return;
    SendQueue::State state = out_.Flush([this](const char* bytes, size_t n) { return write(fd_, bytes, n); });
    if (state == SendQueue::State::kBroken) CheckHangUp(-1);
    if (state == SendQueue::State::kStalled) hungUp_ = gaveUp_ = true;
  }

  bool Carrier() const override {
    if (local_) return true;
    if (hungUp_) return false;
    std::optional<bool> dcd = status_ ? status_(fd_) : std::nullopt;
    if (dcd) return *dcd;
    // No modem lines: present until the far end hangs up.
    pollfd p{fd_, 0, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR))) {
      // Keep what is still buffered readable: the hang-up counts once it is read.
      int waiting = 0;
      if (ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0) return true;
      hungUp_ = true;
      return false;
    }
    return true;
  }

  int WaitFd() const override { return hungUp_ ? -1 : fd_; }
  bool HandlesFlowControl() const override { return true; }

 private:
  int fd_;
  bool local_;
  ModemStatus status_;
  mutable bool hungUp_ = false;
  bool gaveUp_ = false;  // dropped for taking nothing; the device itself is still there
  SendQueue out_{64 * 1024, 60000};
  termios saved_{};
  bool haveSaved_ = false;

  void CheckHangUp(ssize_t n) {
    if (n == 0 || errno == EIO) {
      // A pty whose far end closed reads as end-of-file or EIO; a real port
      // does that only when the device went away.
      pollfd p{fd_, 0, 0};
      if (n != 0 || (poll(&p, 1, 0) == 1 && (p.revents & POLLHUP))) hungUp_ = true;
    } else {
      hungUp_ = true;
    }
  }
};

}  // namespace

std::optional<bool> DriverModemStatus(int fd) {
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) != 0) return std::nullopt;
  return (lines & TIOCM_CD) != 0;
}

std::unique_ptr<Transport> OpenSerial(const std::string& device, bool local, long baud, int handshaking,
                                      std::string* error, ModemStatus modemStatus) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = "cannot open " + device + ": " + reason;
    return nullptr;
  };
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  if (!isatty(fd)) {
    close(fd);
    return fail("not a serial device");
  }
  auto port = std::make_unique<SerialPort>(fd, local, std::move(modemStatus));
  std::string reason;
  if (!port->Setup(baud, handshaking, &reason)) return fail(reason);
  return port;
}
