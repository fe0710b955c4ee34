// QELVAR: a communications terminal and playing aid for TradeWars 2002.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "app/startup.h"
#include "core/qelvar.h"
#include "platform/options.h"

int main(int argc, char** argv) {
  PlatformOptions options;
  std::string message;
  if (!ParseCommandLine(argc, argv, &options, &message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  if (!message.empty()) {
    std::printf("%s\n", message.c_str());
    return 0;
  }
  std::string error;
  if (!EnterGameDirectory(&options, &error)) {
    std::fprintf(stderr, "qelvar: %s\n", error.c_str());
    return 1;
  }
  auto platform = std::make_unique<Platform>();
  if (!OpenPlatform(*platform, options, &error)) {
    std::fprintf(stderr, "qelvar: %s\n", error.c_str());
    return platform->failureStatus ? platform->failureStatus : 1;
  }
  platform->exit = [](int status) { std::exit(status); };
  auto qv = std::make_unique<Qelvar>(*platform);
  qv->core.lineAsked = LineSettingFromOptions(options);
  try {
    RunQelvar(*qv);
  } catch (const std::exception& e) {
    // Every feature catches its own failures; this is the last guard, and it
    // still closes the line and writes the settings.
    std::fprintf(stderr, "qelvar: %s\n", e.what());
    platform->exit = [](int) {};
    ShutDown(*qv);
    return 1;
  }
  return 0;
}
