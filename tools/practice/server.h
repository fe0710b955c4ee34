// The practice game's network side: a telnet listener on the loopback
// interface serving many players from one poll() loop.
#pragma once

#include <memory>
#include <string>

#include "session.h"

namespace practice {

class Server {
 public:
  explicit Server(World& world);
  ~Server();
  // Binds 127.0.0.1:port (0 picks a free port); returns the port, or -1.
  int Listen(int port, std::string& error);
  // Serves until the process is stopped.
  void Run();

  struct Client;  // one connection: its socket, telnet state and session

 private:
  void Accept();
  void Pump(Client& c);
  void Drop(size_t index);

  World& world_;
  int listenFd_ = -1;
  std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace practice
