#include "app/line_setting.h"

#include <cstdio>

#include "core/qelvar.h"
#include "menus/configuration.h"

void OpenConfiguredLine(Qelvar& qv) {
  std::string setting = qv.core.commandLineLine;
  if (setting.empty()) setting = ConfigSetting(qv, "line");
  if (setting.empty()) return;  // offline: a COM port with no modem connection
  std::string error;
  if (!AttachLine(qv.platform, setting, qv.cfg.baudRate, qv.cfg.handshaking, &error))
    std::fprintf(stderr, "%s\n", error.c_str());
}
