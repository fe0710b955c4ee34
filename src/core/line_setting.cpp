/*
 * Turns the command line's connection options into a line= setting, and at start-up opens the
 * game's own configured line when the command line named none.
 */
#include "core/line_setting.h"

#include <cstdio>

#include "core/qelvar.h"
#include "ui/configuration.h"

std::string LineSettingFromOptions(const PlatformOptions& options) {
  if (!options.connect.empty()) {
    std::string host = options.connect, port = "23";
    // "host:2002" gives "telnet:host:2002", and "host" alone gives "telnet:host:23". When both
    // options are set, connect wins over serial.
    size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
      port = host.substr(colon + 1);
      host = host.substr(0, colon);
    }
    return "telnet:" + host + ":" + port;
  }
  if (!options.serial.empty()) return "serial:" + options.serial;
  return {};
}

void OpenConfiguredLine(Qelvar& qv) {
  if (!qv.core.commandLineLine.empty()) return;  // the platform opened it already
  std::string setting = ConfigSetting(qv, "line");
  if (setting.empty()) return;
  std::string error;
  auto transport = MakeTransport(setting, qv.cfg.baudRate, qv.cfg.handshaking, &error);
  if (!transport) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return;
  }
  qv.platform.line.SetTransport(std::move(transport));
}
