// QELVAR: a communications terminal and playing aid for TradeWars 2002.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/line_setting.h"
#include "core/qelvar.h"
#include "core/startup.h"

int main(int argc, char** argv) {
  PlatformOptions options;
  std::string error;
  int status = 0;
  // A false result with an empty error ends the run silently, with the status the parser set.
  if (!ParseCommandLine(argc, argv, &options, &status, &error)) {
    if (!error.empty()) std::fprintf(stderr, "qelvar: %s\n", error.c_str());
    return status;
  }
  auto platform = std::make_unique<Platform>();
  if (!OpenPlatform(*platform, options, &error)) {
    std::fprintf(stderr, "qelvar: %s\n", error.c_str());
    return 1;
  }
  platform->exit = [](int code) { std::exit(code); };
  auto qv = std::make_unique<Qelvar>(*platform);
  // Must be set before RunQelvar: a non-empty value makes OpenConfiguredLine return early and
  // leave the transport alone.
  qv->core.commandLineLine = LineSettingFromOptions(options);
  RunQelvar(*qv);
  return 0;
}
