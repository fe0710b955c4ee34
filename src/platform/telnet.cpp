#include "platform/telnet.h"
TelnetTransport::~TelnetTransport() = default;
std::unique_ptr<TelnetTransport> ConnectTelnet(const std::string& host, int port, const TelnetOptions&,
                                               std::string* error) {
  *error = "cannot connect to " + host + ":" + std::to_string(port) + ": not built yet";
  return nullptr;
}
std::unique_ptr<TelnetTransport> TelnetOverSocket(int, const TelnetOptions&) { return nullptr; }
