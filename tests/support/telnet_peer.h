// Loopback peers for line tests.
//
// TelnetPeer starts a real telnet daemon (inetutils telnetd under
// systemd-socket-activate) on a free 127.0.0.1 port. Each connection gets
// its own telnetd running PROGRAM (default /bin/cat, never a shell, so no
// test ever opens a login-free shell):
//
//   TelnetPeer peer;
//   if (!peer.Start()) GTEST_SKIP() << peer.Error();
//   auto line = MakeTransport("telnet:127.0.0.1:" + std::to_string(peer.Port()), 0, 0, &error);
//
// Stop() (also run by the destructor) ends the daemon, waiting at most a
// couple of seconds. Start() waits at most 5 s for the port to listen.
//
// LoopbackServer (support/loopback_server.h) is a bare TCP listener for
// scripted peers.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/loopback_server.h"

class TelnetPeer {
 public:
  TelnetPeer() = default;
  ~TelnetPeer();
  TelnetPeer(const TelnetPeer&) = delete;
  TelnetPeer& operator=(const TelnetPeer&) = delete;

  // False (with Error()) when telnetd or systemd-socket-activate is missing
  // or the daemon does not come up.
  bool Start(const std::vector<std::string>& program = {"/bin/cat"});
  int Port() const { return port_; }
  const std::string& Error() const { return error_; }
  void Stop();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string error_;
};

// A port on 127.0.0.1 that nothing listens on at this moment.
int FreeLoopbackPort();
// Writes all bytes to a socket; false if the peer went away.
bool WriteAll(int fd, const std::string& bytes);
// Reads from a socket or pty until `until` returns true for what was read, the peer
// closes, or timeoutMs passes; returns what was read.
std::string ReadFor(int fd, int timeoutMs, bool (*until)(const std::string&) = nullptr);
