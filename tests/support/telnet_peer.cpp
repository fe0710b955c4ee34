/*
 * Runs a telnet daemon as a child process and moves bytes for tests. Start picks a free port,
 * spawns the daemon and polls the kernel's socket table until the port listens; Stop ends the
 * child and reaps it. Both share the child's pid: a positive value is a process still to be
 * reaped, -1 means none. The two byte helpers keep no state and leave the descriptor open.
 */
#include "support/telnet_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

// True once /proc/net/tcp shows a listening socket on the port. Checking
// there instead of connecting keeps the probe from starting a daemon.
bool Listening(int port) {
  std::ifstream in("/proc/net/tcp");
  std::string line;
  char want[16];
  // The table shows ports as four uppercase hex digits: 8080 is looked for as ":1F90".
  std::snprintf(want, sizeof want, ":%04X", port);
  while (std::getline(in, line)) {
    // "  sl  local_address rem_address   st ..." -> local is "0100007F:PPPP", state 0A = LISTEN
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t local = line.find_first_not_of(' ', colon + 1);
    if (local == std::string::npos) continue;
    // Eight hex digits of address, a colon and four of port make 13 characters, so the port part
    // starts at offset 8.
    std::string address = line.substr(local, 13);
    if (address.size() == 13 && address.compare(8, 5, want) == 0) {
      // Going 14 characters on skips the local address and its blank; the next blank ends the
      // remote address, and the state follows it.
      size_t st = line.find(' ', local + 14);
      st = line.find_first_not_of(' ', st);
      if (st != std::string::npos && line.compare(st, 2, "0A") == 0) return true;
    }
  }
  return false;
}

}  // namespace

// A listener opened and closed again leaves its port free.
int FreeLoopbackPort() { return LoopbackServer().Port(); }

TelnetPeer::~TelnetPeer() { Stop(); }

bool TelnetPeer::Start(const std::vector<std::string>& program) {
  Stop();
  const char* activate = "/usr/bin/systemd-socket-activate";
  const char* telnetd = "/usr/sbin/telnetd";
  if (access(activate, X_OK) != 0 || access(telnetd, X_OK) != 0) {
    error_ = "systemd-socket-activate or inetutils telnetd is not installed";
    return false;
  }
  std::string command;
  for (const std::string& part : program) command += (command.empty() ? "" : " ") + part;
  // The port is released before the daemon binds it, so another process may take it in between;
  // each attempt asks for a port anew.
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = FreeLoopbackPort();
    std::string listen = "127.0.0.1:" + std::to_string(port_);
    std::vector<std::string> args = {activate, "-l", listen, "-a", "--inetd", telnetd, "-h", "-E", command};
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay unchanged until the spawn.
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid_, activate, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      error_ = std::string("cannot start the telnet daemon: ") + std::strerror(rc);
      return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Listening(port_)) return true;
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;  // lost the port to someone else: try another
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Ends a daemon that used up its 5 seconds; after an early exit pid_ is already -1 and this
    // does nothing.
    Stop();
  }
  error_ = "the telnet daemon did not start listening";
  return false;
}

void TelnetPeer::Stop() {
  // Without this check, kill with -1 would signal every process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int status;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer a
    // false result instead of a SIGPIPE that could end the test.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The deadline is set once, so timeoutMs bounds the whole call and not each read. until is given
// everything read so far, so a marker split over two reads is still found.
std::string ReadFor(int fd, int timeoutMs, bool (*until)(const std::string&)) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (until && until(out)) break;
  }
  return out;
}
