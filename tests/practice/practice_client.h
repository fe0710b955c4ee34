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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
// text that tests read, as the terminal removes them from its line buffer,
// except that clear-to-end-of-line and cursor-up stay as the single bytes
// kClearEol and kCursorUp so that Lines() can draw the screen as a terminal
// would.
//
// The game writes messages nobody asked for over the prompt line (CR,
// clear-to-end-of-line, the message, a blank line, the prompt again). The
// client takes each such message out of text() as soon as it is complete and
// keeps it in interrupts(), so that a test waiting for the answer to its keys
// is never fooled by the prompt shown again after a message.
inline constexpr char kClearEol = '\x1d';
inline constexpr char kCursorUp = '\x1e';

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
  // Reads until the text ends with one of `tails`; returns its index, or -1
  // when the time runs out.
  int WaitForOneOf(const std::vector<std::string>& tails, int ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      for (size_t i = 0; i < tails.size(); ++i)
        if (text_.ends_with(tails[i])) return static_cast<int>(i);
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !Pump(static_cast<int>(left.count()))) return -1;
    }
  }
  // Reads until a message written over the prompt contains `what`; returns
  // that message, or "" when the time runs out.
  std::string WaitForInterrupt(const std::string& what, int ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      for (const auto& i : interrupts_)
        if (i.find(what) != std::string::npos) return i;
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !Pump(static_cast<int>(left.count()))) return "";
    }
  }
  // Reads until the server closes the connection (true) or the time runs out.
  bool WaitClosed(int ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (fd_ >= 0) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[8192];
      ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return true;
      for (ssize_t i = 0; i < n; ++i) Feed(static_cast<unsigned char>(buf[i]));
    }
    return true;
  }
  // Reads whatever has already arrived, without waiting.
  void ReadAvailable() {
    while (Pump(0)) {
    }
  }
  // The plain text received so far (since the last Take), and clears it.
  std::string Take() {
    size_t keep = interrupting_ ? interruptStart_ : text_.size();
    std::string t = text_.substr(0, keep);
    text_.erase(0, keep);
    interruptStart_ = 0;
    return t;
  }
  const std::string& text() const { return text_; }
  const std::string& raw() const { return raw_; }
  // How many reads brought what came so far.
  size_t reads() const { return reads_; }
  // Every message written over a prompt so far, from its CR to the prompt shown again.
  const std::vector<std::string>& interrupts() const { return interrupts_; }
  // The text received so far as a terminal shows it, line by line: CR goes to
  // column 1, backspace one column back, clear-to-end-of-line and cursor-up
  // do what they say, LF starts the next line.
  std::vector<std::string> Lines() const { return Screen(text_); }
  static std::vector<std::string> Screen(const std::string& text) {
    std::vector<std::string> rows{""};
    size_t row = 0, col = 0;
    for (char c : text) {
      if (c == '\n') {
        if (++row == rows.size()) rows.emplace_back();
        col = 0;
      } else if (c == '\r') {
        col = 0;
      } else if (c == '\b') {
        if (col > 0) --col;
      } else if (c == kClearEol) {
        if (rows[row].size() > col) rows[row].resize(col);
      } else if (c == kCursorUp) {
        if (row > 0) --row;
      } else {
        std::string& line = rows[row];
        if (line.size() < col) line.resize(col, ' ');
        if (col < line.size())
          line[col] = c;
        else
          line += c;
        ++col;
      }
    }
    return rows;
  }

 private:
  bool Pump(int ms) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[8192];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    ++reads_;
    for (ssize_t i = 0; i < n; ++i) Feed(static_cast<unsigned char>(buf[i]));
    return true;
  }
  // One character of plain text; a message over the prompt is taken out of
  // the text once it has ended with the prompt shown again.
  void Put(char c) {
    text_ += c;
    if (c == '\n')
      line_.clear();
    else
      line_ += c;
    static const std::string kStart = std::string("\r") + kClearEol;
    if (!interrupting_) {
      if (line_.size() >= 2 && line_.compare(line_.size() - 2, 2, kStart) == 0) {
        interrupting_ = true;
        interruptStart_ = text_.size() - 2;
        interruptPrompt_ = line_.substr(0, line_.size() - 2);
      }
      return;
    }
    const std::string end = "\r\n\r\n" + interruptPrompt_;
    if (text_.size() >= interruptStart_ + 2 + end.size() &&
        text_.compare(text_.size() - end.size(), end.size(), end) == 0) {
      interrupts_.push_back(text_.substr(interruptStart_));
      text_.resize(interruptStart_);
      line_ = interruptPrompt_;
      interrupting_ = false;
    }
  }
  void Feed(unsigned char c) {
    raw_ += static_cast<char>(c);
    switch (state_) {
      case 0:
        if (c == 255)
          state_ = 1;
        else if (c == 27)
          state_ = 10;
        else
          Put(static_cast<char>(c));
        return;
      case 1:  // after IAC
        if (c == 255) {
          Put(static_cast<char>(c));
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
        params_.clear();
        return;
      case 11:
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
          state_ = 0;
          if (c == 'K' && (params_.empty() || params_ == "0")) Put(kClearEol);
          if (c == 'A')
            for (int n = std::max(1, std::atoi(params_.c_str())); n > 0; --n) Put(kCursorUp);
        } else {
          params_ += static_cast<char>(c);
        }
        return;
    }
  }
  int fd_ = -1;
  int state_ = 0;
  size_t reads_ = 0;
  std::string text_, raw_, params_;
  std::string line_;  // the line being received, whatever Take removed
  bool interrupting_ = false;
  size_t interruptStart_ = 0;
  std::string interruptPrompt_;
  std::vector<std::string> interrupts_;
};

}  // namespace practice_test
