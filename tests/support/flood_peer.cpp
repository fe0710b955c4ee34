#include "support/flood_peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

FloodPeer::FloodPeer(Flood when) : when_(when), flooding_(when == Flood::kAtOnce) {
  thread_ = std::thread([this] { Serve(); });
}

FloodPeer::~FloodPeer() {
  stop_ = true;
  thread_.join();
}

std::string FloodPeer::Received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void FloodPeer::Answer(const char* bytes, size_t count, std::string& pending) {
  const std::string access = "\xed\xf9\xe2\xee\xf7\xeb";
  for (size_t i = 0; i < count && !flooding_; ++i) {
    const unsigned char u = static_cast<unsigned char>(bytes[i]);
    // Telnet commands are passed over: IAC and a verb with its option, or a
    // subnegotiation up to IAC SE.
    if (telnet_ != kText) {
      if (telnet_ == kIac)
        telnet_ = u == 250 ? kSub : u >= 251 ? kOption : kText;
      else if (telnet_ == kOption)
        telnet_ = kText;
      else if (telnet_ == kSub)
        telnet_ = u == 255 ? kSubIac : kSub;
      else
        telnet_ = u == 240 ? kText : kSub;
      continue;
    }
    if (u == 255) {
      telnet_ = kIac;
      continue;
    }
    typed_ += static_cast<char>(u);
    if (state_ == kCommand && (u == 'c' || u == 'C')) {
      pending += "c\r\n\r\n\x1b[35mComputer command [TL=00:00:00]:[1] (?=Help)? ";
      state_ = kComputer;
    } else if (state_ == kComputer && typed_.ends_with(access)) {
      pending += "\r\n: ";
      state_ = kInterrogation;
    } else if (state_ == kInterrogation && (u == 'F' || u == 'f')) {
      flooding_ = true;
    }
  }
}

void FloodPeer::Serve() {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int fd = -1;
  while (fd < 0 && !stop_ && std::chrono::steady_clock::now() < until) fd = server_.Accept(50);
  if (fd < 0) return;
  std::string chunk;
  for (int i = 0; chunk.size() < 16384; ++i) {
    if (when_ == Flood::kAtOnce) {
      chunk +=
          "\x1b[1;32mSector  : \x1b[33m" + std::to_string(i % 1000 + 1) + "\x1b[0m in uncharted space.\r\n";
      chunk += "Warps to Sector(s) :  2 - 3 - 4\r\n";
    } else if (when_ == Flood::kRoutesAtThePlotter) {
      chunk += " 1 > 2 > 3 > 4 > 5 > 6 > 7 > 8 > 9 > 10 > 11 > 12 > 13 > 14 > 15 > 16 > 17\r\n";
    } else {
      chunk += "MARK" + std::to_string(i % 10) + " the plotter thinks\r\n";
    }
  }
  std::string pending;
  if (when_ != Flood::kAtOnce)
    pending =
        "\r\n\x1b[35mCommand [\x1b[1;33mTL=\x1b[0;33m00:00:00\x1b[35m]\x1b[1;37m:\x1b[0;36m[1] (?=Help)? : ";
  char buf[4096];
  while (!stop_ && std::chrono::steady_clock::now() < until) {
    const bool sending = flooding_ || !pending.empty();
    pollfd c{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
    if (poll(&c, 1, 50) <= 0) continue;
    if (c.revents & POLLIN) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buf, static_cast<size_t>(n));
      Answer(buf, static_cast<size_t>(n), pending);
    }
    if (c.revents & POLLOUT) {
      const std::string& out = pending.empty() ? chunk : pending;
      ssize_t n = send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
      if (n > 0) {
        sent_ += static_cast<size_t>(n);
        if (!pending.empty()) pending.erase(0, static_cast<size_t>(n));
      }
    }
  }
  close(fd);
}
