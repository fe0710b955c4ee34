#include "app/line_setting.h"

#include <cstdio>

#include "core/qelvar.h"
#include "core/text.h"
#include "menus/configuration.h"
#include "ui/screen.h"

void OpenConfiguredLine(Qelvar& qv) {
  const std::string asked = qv.core.lineAsked;
  std::string setting = asked.empty() ? ConfigSetting(qv, "line") : asked;
  if (setting.empty()) return;  // offline: a COM port with no modem connection
  std::string error;
  if (AttachLine(qv.platform, setting, qv.cfg.baudRate, qv.cfg.handshaking, &error)) {
    if (!asked.empty()) {
      qv.core.commandLineLine = asked;
      SetConfigSetting(qv, "line", asked);
    }
    return;
  }
  std::fprintf(stderr, "qelvar: %s\n", error.c_str());
  ShowMessage(qv, Left(error, 79), 1);
}
