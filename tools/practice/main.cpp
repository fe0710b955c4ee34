// qelvar-practice: a small local game server for trying QELVAR and for the
// end-to-end tests of its terminal, universe scan, mapper and macros.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server.h"
#include "universe.h"

namespace {

void Usage() {
  std::fprintf(stderr, "usage: qelvar-practice [--port 2002] [--sectors 1000] [--seed 1] [--truth PREFIX]\n");
}

bool ParseNumber(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || end == text || value < lo || value > hi) return false;
  out = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long port = 2002, sectors = 1000, seed = 1;
  std::string truth;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else if (arg == "--port") {
      if (!(v = value()) || !ParseNumber(v, 0, 65535, port)) {
        std::fprintf(stderr, "qelvar-practice: --port wants a number from 0 to 65535\n");
        return 2;
      }
    } else if (arg == "--sectors") {
      if (!(v = value()) || !ParseNumber(v, 1000, 5000, sectors)) {
        std::fprintf(stderr, "qelvar-practice: --sectors wants a number from 1000 to 5000\n");
        return 2;
      }
    } else if (arg == "--seed") {
      if (!(v = value()) || !ParseNumber(v, 0, 2147483647L, seed)) {
        std::fprintf(stderr, "qelvar-practice: --seed wants a number\n");
        return 2;
      }
    } else if (arg == "--truth") {
      if (!(v = value())) {
        std::fprintf(stderr, "qelvar-practice: --truth wants a file name prefix\n");
        return 2;
      }
      truth = v;
    } else {
      std::fprintf(stderr, "qelvar-practice: unknown option %s\n", arg.c_str());
      Usage();
      return 2;
    }
  }

  practice::World world;
  world.universe = practice::BuildUniverse(static_cast<int>(sectors), static_cast<uint64_t>(seed));
  if (!truth.empty() && !practice::WriteTruth(world.universe, truth)) {
    std::fprintf(stderr, "qelvar-practice: cannot write %s.SCT / %s.PRT\n", truth.c_str(), truth.c_str());
    return 1;
  }
  practice::Server server(world);
  std::string error;
  int bound = server.Listen(static_cast<int>(port), error);
  if (bound < 0) {
    std::fprintf(stderr, "qelvar-practice: cannot listen on 127.0.0.1:%ld: %s\n", port, error.c_str());
    return 1;
  }
  std::printf("listening on 127.0.0.1:%d\n", bound);
  std::fflush(stdout);
  server.Run();
  return 0;
}
