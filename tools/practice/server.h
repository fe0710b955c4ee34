// The practice game's network side: a telnet listener on the loopback
// interface serving many players from one poll() loop.
#pragma once

#include <memory>
#include <string>

#include "session.h"

namespace practice {

class Server {
 public:
  // `idleTimeout` seconds without a key from a client end its session (0:
  // never); the last minute brings the game's inactivity warnings. With
  // `latencyMs` above 0 the game's text goes out in pieces of random size,
  // each up to that many milliseconds after the last, as over a real line.
  Server(World& world, int idleTimeout, int latencyMs);
  ~Server();
  // Binds 127.0.0.1:port (0 picks a free port); returns the port, or -1.
  // From then on SIGUSR1 drops every connection at once.
  int Listen(int port, std::string& error);
  // Serves until the process is stopped.
  void Run();

  struct Client;  // one connection: its socket, telnet state and session

 private:
  void Accept();
  void Pump(Client& c);
  // Sends what the line may take now; false when the connection broke.
  bool Flush(Client& c);
  void Drop(size_t index);
  // Inactivity warnings and the end of idle sessions; returns the
  // milliseconds until the next such event (or a long wait when none is due).
  int WatchIdle();

  World& world_;
  int idleTimeout_;
  int latencyMs_;
  Rng rng_;
  int listenFd_ = -1;
  std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace practice
