// A practice-game server started for the tests, and a small scripted telnet
// client over loopback that reads the game's text as a terminal shows it.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace practice_test {

// Starts qelvar-practice on a free port; stops it (SIGKILL) when destroyed.
class PracticeServer {
 public:
  explicit PracticeServer(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      std::vector<std::string> all{QV_BINARY_DIR "/qelvar-practice", "--port", "0"};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    // The first line names the port: "listening on 127.0.0.1:PORT".
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(out[0], &c, 1) != 1) break;
      line += c;
    }
    close(out[0]);
    firstLine_ = line;
    size_t colon = line.rfind(':');
    if (line.rfind("listening on 127.0.0.1:", 0) == 0 && colon != std::string::npos)
      port_ = std::atoi(line.c_str() + colon + 1);
  }
  ~PracticeServer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& firstLine() const { return firstLine_; }
  // True while the server process has not exited.
  bool Alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string firstLine_;
};

// Telnet commands are removed from what is received (nothing is answered:
// the game must not depend on replies); ANSI sequences are removed from the
// text that tests read, as the terminal removes them from its line buffer.
class Client {
 public:
  explicit Client(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Client() { Close(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool connected() const { return fd_ >= 0; }
  void Send(const std::string& bytes) {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
      ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // Reads until the plain text received since the last Take ends with (or,
  // with anywhere=true, contains) `what`, or until the time runs out.
  bool WaitFor(const std::string& what, int ms = 5000, bool anywhere = false) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (anywhere ? text_.find(what) != std::string::npos
                   : text_.size() >= what.size() &&
                         text_.compare(text_.size() - what.size(), what.size(), what) == 0)
        return true;
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !Pump(static_cast<int>(left.count()))) return false;
    }
  }
  bool WaitForAnywhere(const std::string& what, int ms = 5000) { return WaitFor(what, ms, true); }
  // Reads whatever has already arrived, without waiting.
  void ReadAvailable() {
    while (Pump(0)) {
    }
  }
  // The plain text received so far (since the last Take), and clears it.
  std::string Take() {
    std::string t = text_;
    text_.clear();
    return t;
  }
  const std::string& text() const { return text_; }
  const std::string& raw() const { return raw_; }
  // Lines of the text received so far: split at LF, CRs removed.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines{""};
    for (char c : text_) {
      if (c == '\n')
        lines.emplace_back();
      else if (c != '\r')
        lines.back() += c;
    }
    return lines;
  }

 private:
  bool Pump(int ms) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[8192];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) Feed(static_cast<unsigned char>(buf[i]));
    return true;
  }
  void Feed(unsigned char c) {
    raw_ += static_cast<char>(c);
    switch (state_) {
      case 0:
        if (c == 255)
          state_ = 1;
        else if (c == 27)
          state_ = 10;
        else if (c == 8) {
          if (!text_.empty() && text_.back() != '\n') text_.pop_back();
        } else
          text_ += static_cast<char>(c);
        return;
      case 1:  // after IAC
        if (c == 255) {
          text_ += static_cast<char>(c);
          state_ = 0;
        } else if (c >= 251 && c <= 254)
          state_ = 2;
        else if (c == 250)
          state_ = 3;
        else
          state_ = 0;
        return;
      case 2:
        state_ = 0;
        return;  // the option of WILL/WONT/DO/DONT
      case 3:
        if (c == 255) state_ = 4;
        return;  // inside SB
      case 4:
        state_ = c == 240 ? 0 : 3;
        return;
      case 10:
        state_ = c == '[' ? 11 : 0;
        return;
      case 11:
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) state_ = 0;
        return;
    }
  }
  int fd_ = -1;
  int state_ = 0;
  std::string text_, raw_;
};

}  // namespace practice_test
