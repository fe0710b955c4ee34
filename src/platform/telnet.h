// The telnet transport: the game server over TCP, negotiated as BBS game
// servers expect (SGA and ECHO accepted, BINARY both ways, terminal type
// "ANSI", window size 80x24, everything else refused).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/line.h"

struct TelnetOptions {
  std::string terminalType = "ANSI";
  int width = 80;
  int height = 24;
  int connectTimeoutMs = 10000;
  size_t subnegotiationLimit = 512;  // a longer subnegotiation is dropped
  // Sending never waits: what the socket does not take now waits in a queue
  // of at most this many bytes and goes as the program looks at the line.
  size_t sendQueueLimit = 64 * 1024;
  // A peer that has taken nothing for this long while output waits is a
  // dropped line; so is one that lets the queue overflow.
  int stallLimitMs = 60000;
};

// What the two ends agreed, for tests and diagnostics.
struct TelnetState {
  bool binaryOut = false;     // we send 8-bit bytes as they are (we WILL BINARY)
  bool binaryIn = false;      // the server does (it WILL BINARY)
  bool serverEchoes = false;  // it WILL ECHO
  bool serverSga = false;     // it WILL SGA
  int terminalTypeSent = 0;   // how often we answered a terminal-type request
  int windowSizeSent = 0;     // how often we sent our window size
  int subnegotiationsDropped = 0;
  bool dropped = false;          // the peer stopped taking what we sent: the line was given up
  uint64_t socketReads = 0;      // recv calls made
  uint64_t socketReadsData = 0;  // recv calls that brought bytes
};

class TelnetTransport : public Transport {
 public:
  ~TelnetTransport() override;
  virtual TelnetState State() const = 0;
};

// Connects to HOST:PORT (blocking up to the connect timeout, then
// non-blocking). nullptr with "cannot connect to HOST:PORT: REASON" in *error.
std::unique_ptr<TelnetTransport> ConnectTelnet(const std::string& host, int port,
                                               const TelnetOptions& options, std::string* error);
// The same over a socket that is already connected (taken over and closed by the transport).
std::unique_ptr<TelnetTransport> TelnetOverSocket(int fd, const TelnetOptions& options);
