#include "platform/serial.h"
std::optional<bool> DriverModemStatus(int) { return std::nullopt; }
std::unique_ptr<Transport> OpenSerial(const std::string& device, bool, long, int, std::string* error,
                                      ModemStatus) {
  *error = "cannot open " + device + ": not built yet";
  return nullptr;
}
bool SetArbitraryRate(int, long) { return false; }
