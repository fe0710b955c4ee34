#include "core/settings.h"

#include <algorithm>

#include "core/qelvar.h"

std::string ConfigSetting(const Qelvar& qv, std::string_view key) {
  for (const auto& [k, v] : qv.cfg.extra)
    if (k == key) return v;
  if (key == "access") return kAccessDefault;
  if (key == "tail0") return kTail0Default;
  if (key == "tail9") return kTail9Default;
  return {};
}

void ApplyConfigSetting(Qelvar& qv, std::string_view key, std::string_view value) {
  if (key == "tail0")
    qv.term.PromptTable[0] = value;
  else if (key == "tail9")
    qv.term.PromptTable[9] = value;
  else if (key == "printer1")
    qv.platform.host.printer[0] = value;
  else if (key == "printer2")
    qv.platform.host.printer[1] = value;
}

void SetConfigSetting(Qelvar& qv, std::string_view key, std::string_view value) {
  auto it =
      std::find_if(qv.cfg.extra.begin(), qv.cfg.extra.end(), [&](const auto& kv) { return kv.first == key; });
  if (it != qv.cfg.extra.end())
    it->second = value;
  else
    qv.cfg.extra.emplace_back(key, value);
  ApplyConfigSetting(qv, key, value);
}

int PrinterIndex(const Qelvar& qv) { return qv.cfg.printerPort == "LPT2" ? 1 : 0; }

std::string LineSetting(const Qelvar& qv) {
  if (!qv.core.commandLineLine.empty()) return qv.core.commandLineLine;
  if (!qv.core.lineAsked.empty()) return qv.core.lineAsked;
  return ConfigSetting(qv, "line");
}
