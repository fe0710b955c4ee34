// qelvar-practice: a small local game server for trying QELVAR and for the
// end-to-end tests of its terminal, universe scan, mapper and macros.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server.h"
#include "universe.h"

namespace {

const char kUsage[] =
    "usage: qelvar-practice [--port 2002] [--sectors 1000] [--seed 1] [--truth PREFIX]\n"
    "                       [--known PERCENT] [--latency 3] [--idle-timeout 600]\n"
    "                       [--numbers enter|auto|digits] [--turns 20000]\n"
    "                       [--patience N] [--stock PERCENT]\n"
    "\n"
    "A small TradeWars-like game on 127.0.0.1 for trying QELVAR. A new connection\n"
    "gets the main command prompt after its first Enter. Like a real game server\n"
    "it draws the warp animation with CRs and backspaces, and now and then writes\n"
    "a message over the command prompt (recovered turns, another trader arriving,\n"
    "an inactivity warning) at moments drawn from --seed.\n"
    "\n"
    "  --port N          listen on this port (0 picks a free one; the port is printed\n"
    "                    as \"listening on 127.0.0.1:PORT\")\n"
    "  --sectors N       universe size, 10 to 20000; above 9999 the reports print\n"
    "                    sector numbers 5 characters wide, as the real game's do\n"
    "  --seed N          the universe and every random event come from this seed\n"
    "  --truth PREFIX    write the universe as PREFIX.SCT and PREFIX.PRT\n"
    "  --known PERCENT   every trader starts with that share of the universe\n"
    "                    explored (default: sector 1 and FedSpace, 1 to 10; 0:\n"
    "                    sector 1 alone), grown from sector 1 along its warps; the\n"
    "                    computer's sector and port reports list only explored\n"
    "                    sectors, its course plots show the others in parentheses\n"
    "  --latency MS      send the game's text in pieces of random size, each up to\n"
    "                    MS milliseconds after the last, as a real line does; the\n"
    "                    game's messages at the command prompt come after a pause\n"
    "                    (0: everything at once, as fast as the line takes it)\n"
    "  --idle-timeout S  end a session that sent nothing for S seconds, after the\n"
    "                    game's inactivity warnings (0: never; default 600)\n"
    "  --turns N         each trader's turns for the day (default 20000): a warp\n"
    "                    costs 3, a port trade 1; without them the game refuses\n"
    "  --patience N      every port refuses after N refused offers (default: 3 to 6,\n"
    "                    drawn for each deal)\n"
    "  --stock PERCENT   ports keep at most that share of their stock (default 100)\n"
    "  --numbers HOW     how a sector number typed at a question ends, as game\n"
    "                    servers differ: enter (always at Enter), auto (also by\n"
    "                    itself once another digit would pass the universe size:\n"
    "                    in 1000 sectors \"45\" waits for Enter, \"812\" does not),\n"
    "                    digits (also by itself once it has as many digits as the\n"
    "                    largest sector: \"812\" waits, \"1000\" does not; default)\n"
    "\n"
    "Enter with nothing typed for a sector shows the prompt again.\n"
    "\n"
    "Dropping the line on purpose (for reconnect tests): Ctrl-D from a player\n"
    "closes that player's connection at once, without a farewell; SIGUSR1 to the\n"
    "server process closes every connection the same way. The game keeps running.\n";

void Usage(FILE* to) { std::fputs(kUsage, to); }

bool ParseNumber(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || end == text || value < lo || value > hi) return false;
  out = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long port = 2002, sectors = 1000, seed = 1, idleTimeout = 600, known = -1, latency = 3, turns = 20000;
  long patience = -1, stock = 100;
  std::string truth;
  practice::NumberEnding numbers = practice::NumberEnding::Digits;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else if (arg == "--port") {
      if (!(v = value()) || !ParseNumber(v, 0, 65535, port)) {
        std::fprintf(stderr, "qelvar-practice: --port wants a number from 0 to 65535\n");
        return 2;
      }
    } else if (arg == "--sectors") {
      if (!(v = value()) || !ParseNumber(v, 10, 20000, sectors)) {
        std::fprintf(stderr, "qelvar-practice: --sectors wants a number from 10 to 20000\n");
        return 2;
      }
    } else if (arg == "--seed") {
      if (!(v = value()) || !ParseNumber(v, 0, 2147483647L, seed)) {
        std::fprintf(stderr, "qelvar-practice: --seed wants a number\n");
        return 2;
      }
    } else if (arg == "--known") {
      if (!(v = value()) || !ParseNumber(v, 0, 100, known)) {
        std::fprintf(stderr, "qelvar-practice: --known wants a percentage from 0 to 100\n");
        return 2;
      }
    } else if (arg == "--latency") {
      if (!(v = value()) || !ParseNumber(v, 0, 1000, latency)) {
        std::fprintf(stderr, "qelvar-practice: --latency wants milliseconds from 0 to 1000\n");
        return 2;
      }
    } else if (arg == "--idle-timeout") {
      if (!(v = value()) || !ParseNumber(v, 0, 86400, idleTimeout)) {
        std::fprintf(stderr, "qelvar-practice: --idle-timeout wants seconds from 0 to 86400\n");
        return 2;
      }
    } else if (arg == "--turns") {
      if (!(v = value()) || !ParseNumber(v, 0, 1000000, turns)) {
        std::fprintf(stderr, "qelvar-practice: --turns wants a number from 0 to 1000000\n");
        return 2;
      }
    } else if (arg == "--patience") {
      if (!(v = value()) || !ParseNumber(v, 0, 100, patience)) {
        std::fprintf(stderr, "qelvar-practice: --patience wants a number from 0 to 100\n");
        return 2;
      }
    } else if (arg == "--stock") {
      if (!(v = value()) || !ParseNumber(v, 0, 100, stock)) {
        std::fprintf(stderr, "qelvar-practice: --stock wants a percentage from 0 to 100\n");
        return 2;
      }
    } else if (arg == "--numbers") {
      v = value();
      const std::string how = v ? v : "";
      if (how == "enter")
        numbers = practice::NumberEnding::Enter;
      else if (how == "auto")
        numbers = practice::NumberEnding::Auto;
      else if (how == "digits")
        numbers = practice::NumberEnding::Digits;
      else {
        std::fprintf(stderr, "qelvar-practice: --numbers wants enter, auto or digits\n");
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
      Usage(stderr);
      return 2;
    }
  }

  practice::World world;
  world.seed = static_cast<uint64_t>(seed);
  world.numbers = numbers;
  world.turnsPerDay = static_cast<int>(turns);
  world.patience = static_cast<int>(patience);
  world.stockPercent = static_cast<int>(stock);
  world.universe = practice::BuildUniverse(static_cast<int>(sectors), world.seed);
  world.knownAtStart = practice::KnownAtStart(world.universe, static_cast<int>(known), world.seed);
  if (!truth.empty() && !practice::WriteTruth(world.universe, truth)) {
    std::fprintf(stderr, "qelvar-practice: cannot write %s.SCT / %s.PRT\n", truth.c_str(), truth.c_str());
    return 1;
  }
  practice::Server server(world, static_cast<int>(idleTimeout), static_cast<int>(latency));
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
