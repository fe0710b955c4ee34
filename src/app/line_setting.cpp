#include "app/line_setting.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "core/qelvar.h"
#include "core/settings.h"
#include "core/text.h"
#include "terminal/capture.h"
#include "ui/screen.h"

namespace {

// HOST or HOST:PORT as the player typed it, as a telnet line setting; "" when
// it is not one (no host, or a port outside 1..65535).
std::string TelnetSetting(std::string_view typed) {
  std::string text = Trim(typed);
  if (text.empty() || text.find(' ') != std::string::npos) return "";
  std::string host = text, port = "23";
  if (size_t colon = text.rfind(':'); colon != std::string::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    std::optional<int64_t> n = ReadWholeNumber(port);
    if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos || !n || *n < 1 ||
        *n > 65535)
      return "";
  }
  if (host.empty() || host.find(':') != std::string::npos) return "";
  return "telnet:" + host + ":" + port;
}

}  // namespace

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

std::string CurrentLineSetting(const Qelvar& qv) { return LineSetting(qv); }

void LineDroppedNotice(Qelvar& qv) {
  if (!qv.core.lineWasUp || qv.core.dropNoticeShown) return;
  qv.core.dropNoticeShown = true;
  ClearMessageBar(qv);
  BarText(qv, 192, "Line dropped - Ctrl-R reconnects", 14, 9);
}

bool ReconnectLine(Qelvar& qv) {
  Platform& p = qv.platform;
  // A playback runs only offline; the game's own text takes over now.
  if (qv.term.RecordState == 1) RecordToggle(qv);
  std::string setting = CurrentLineSetting(qv);
  if (setting.empty()) {
    ClearMessageBar(qv);
    BarText(qv, 28, "Connect to (HOST or HOST:PORT):", 14, 9);
    int bottomRow = qv.screen.TerminalBottomRow;
    qv.screen.TerminalBottomRow = std::min(bottomRow, 41);
    std::string typed = EditField(qv, 40, 43, 37, 137, 284);
    qv.screen.TerminalBottomRow = bottomRow;
    ClearMessageBar(qv);
    if (qv.core.shuttingDown || Trim(typed).empty()) return false;
    setting = TelnetSetting(typed);
    if (setting.empty()) {
      ShowMessage(qv, Left("Not a host to connect to: " + Trim(typed), 79), 1);
      return false;
    }
  }
  ClearMessageBar(qv);
  BarText(qv, 28, Left("Connecting: " + setting, 75), 14, 9);
  std::string error;
  bool attached = AttachLine(p, setting, qv.cfg.baudRate, qv.cfg.handshaking, &error);
  ClearMessageBar(qv);
  if (!attached) {
    std::fprintf(stderr, "qelvar: %s\n", error.c_str());
    ShowMessage(qv, Left(error, 79), 1);
    return false;
  }
  p.line.Open(qv.cfg.commPort, qv.cfg.irq, 0, 0, qv.cfg.baudRate, qv.cfg.handshaking, false);
  EndDroppedLine(qv);
  // A line that worked is the game's line from now on, and the notices of a
  // drop can show again at the next one.
  qv.core.commandLineLine = setting;
  SetConfigSetting(qv, "line", setting);
  qv.core.noCarrierShown = false;
  ClearNoCarrierNotice(qv);
  qv.core.dropNoticeShown = false;
  qv.core.lineWasUp = false;
  if (p.line.CarrierLost() != 1) p.line.SendText("\r");
  return true;
}
