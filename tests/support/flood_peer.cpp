#include "support/flood_peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

FloodPeer::FloodPeer() {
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

void FloodPeer::Serve() {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int fd = -1;
  while (fd < 0 && !stop_ && std::chrono::steady_clock::now() < until) fd = server_.Accept(50);
  if (fd < 0) return;
  std::string chunk;
  for (int i = 0; chunk.size() < 16384; ++i) {
    chunk +=
        "\x1b[1;32mSector  : \x1b[33m" + std::to_string(i % 1000 + 1) + "\x1b[0m in uncharted space.\r\n";
    chunk += "Warps to Sector(s) :  2 - 3 - 4\r\n";
  }
  char buf[4096];
  while (!stop_ && std::chrono::steady_clock::now() < until) {
    pollfd c{fd, POLLIN | POLLOUT, 0};
    if (poll(&c, 1, 50) <= 0) continue;
    if (c.revents & POLLIN) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buf, static_cast<size_t>(n));
    }
    if (c.revents & POLLOUT) {
      ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
      if (n > 0) sent_ += static_cast<size_t>(n);
    }
  }
  close(fd);
}
