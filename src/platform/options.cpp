// The command line of a run.
#include "platform/options.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#ifndef QELVAR_VERSION
#define QELVAR_VERSION "0"
#endif

namespace {

bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t* value) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    uint64_t digit = uint64_t(c - '0');
    if (n > (max - digit) / 10) return false;
    n = n * 10 + digit;
  }
  *value = n;
  return true;
}

// HOST or HOST:PORT with a port 1..65535.
bool ValidTarget(const std::string& target) {
  size_t colon = target.rfind(':');
  std::string host = colon == std::string::npos ? target : target.substr(0, colon);
  if (host.empty() || host.find(':') != std::string::npos) return false;
  if (colon == std::string::npos) return true;
  uint64_t port = 0;
  return ParseUnsigned(target.substr(colon + 1), 65535, &port) && port >= 1;
}

}  // namespace

std::string UsageText() {
  return "usage: qelvar [GAME] [--connect HOST[:PORT]] [--serial DEVICE] [--headless]\n"
         "              [--keys FILE] [--screenshot FILE.png] [--text-log FILE] [--sound-log FILE]\n"
         "              [--fast-clock] [--seed N] [--square-pixels] [--dir DIR] [--learn-from FILE...]\n"
         "              [--help] [--version]\n";
}

bool ParseCommandLine(int argc, char** argv, PlatformOptions* options, std::string* message) {
  PlatformOptions parsed;
  std::string out;
  auto refuse = [&](const std::string& why) {
    if (message) {
      *message = "qelvar: " + why + "\n" + UsageText();
      message->pop_back();  // the caller ends the line
    }
    return false;
  };
  bool haveGame = false;
  bool learnFrom = false;  // the names after --learn-from are files to learn from
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
      if (learnFrom && !arg.empty() && arg != "--") {
        parsed.learnFrom.push_back(arg);
        continue;
      }
      if (arg == "--" || (!arg.empty() && arg[0] == '-')) return refuse("unknown option " + arg);
      if (haveGame) return refuse("one game name only (" + parsed.gameName + " or " + arg + "?)");
      parsed.gameName = arg;
      haveGame = true;
      continue;
    }
    // --flag VALUE, or --flag=VALUE.
    std::string name = arg, value;
    bool inlineValue = false;
    if (size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    auto takeValue = [&](std::string* to) {
      if (!inlineValue) {
        if (i + 1 >= argc) return false;
        value = argv[++i];
      }
      if (value.empty()) return false;
      *to = value;
      return true;
    };
    auto flag = [&](bool* to) {
      if (inlineValue) return false;
      *to = true;
      return true;
    };
    bool ok = true;
    learnFrom = false;
    if (name == "--learn-from") {
      std::string first;
      ok = takeValue(&first);
      if (ok) parsed.learnFrom.push_back(first);
      learnFrom = ok;
    } else if (name == "--connect") {
      ok = takeValue(&parsed.connect);
      if (ok && !ValidTarget(parsed.connect))
        return refuse("--connect needs HOST or HOST:PORT, not " + value);
    } else if (name == "--serial") {
      ok = takeValue(&parsed.serial);
    } else if (name == "--dir") {
      ok = takeValue(&parsed.dir);
    } else if (name == "--keys") {
      ok = takeValue(&parsed.keysFile);
    } else if (name == "--screenshot") {
      ok = takeValue(&parsed.screenshot);
    } else if (name == "--text-log") {
      ok = takeValue(&parsed.textLog);
    } else if (name == "--sound-log") {
      ok = takeValue(&parsed.soundLog);
    } else if (name == "--seed") {
      std::string text;
      ok = takeValue(&text);
      if (ok && !ParseUnsigned(text, UINT64_MAX, &parsed.seed))
        return refuse("--seed needs a number, not " + text);
      parsed.seeded = ok;
    } else if (name == "--headless") {
      ok = flag(&parsed.headless);
    } else if (name == "--fast-clock") {
      ok = flag(&parsed.fastClock);
    } else if (name == "--square-pixels") {
      ok = flag(&parsed.squarePixels);
    } else if (name == "--help") {
      out = "QELVAR " QELVAR_VERSION ", a terminal and playing aid for TradeWars 2002.\n\n" + UsageText() +
            "\n"
            "  GAME                  the game's name: its files are GAME.cfg, GAME.SCT, ...\n"
            "  --connect HOST[:PORT] play over telnet (port 23 unless given); remembered in GAME.cfg\n"
            "  --serial DEVICE       play over a serial device; remembered in GAME.cfg\n"
            "  --headless            no window and no sound device\n"
            "  --keys FILE           type the keys of a key script, and end when it is used up\n"
            "  --screenshot FILE.png write the screen as a PNG at exit\n"
            "  --text-log FILE       log every text drawn: x y fg bg text\n"
            "  --sound-log FILE      log every tone and tune\n"
            "  --fast-clock          the program's own timed waits return at once\n"
            "  --seed N              make every random choice repeatable\n"
            "  --square-pixels       show the screen 1:1 instead of at the 4:3 shape of a monitor\n"
            "  --dir DIR             keep the game's files in DIR (made when missing; ~ is your home)\n"
            "  --learn-from FILE...  learn the universe from recordings and logs into the game's files\n"
            "  --help, --version     this text; the version\n";
      bool help = true;
      ok = flag(&help);
    } else if (name == "--version") {
      if (out.empty()) out = "qelvar " QELVAR_VERSION "\n";
      bool version = true;
      ok = flag(&version);
    } else {
      return refuse("unknown option " + name);
    }
    if (!ok) {
      return refuse(inlineValue && value.empty() == false ? name + " takes no value"
                                                          : name + " needs a value");
    }
  }
  if (!parsed.connect.empty() && !parsed.serial.empty())
    return refuse("--connect and --serial exclude each other");
  if (!parsed.learnFrom.empty()) {
    // Learning from files runs without a window and without a line.
    if (!haveGame && out.empty()) return refuse("--learn-from needs the game's name");
    if (!parsed.connect.empty() || !parsed.serial.empty())
      return refuse("--learn-from reads files: no --connect or --serial");
    parsed.headless = true;
  }
  if (!out.empty()) out.pop_back();  // the caller ends the line
  if (message) *message = out;
  if (options) *options = parsed;
  return true;
}

std::string ExpandHome(const std::string& path) {
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (home.empty()) return path;
  return home + path.substr(1);
}

bool EnterGameDirectory(PlatformOptions* options, std::string* error) {
  namespace fs = std::filesystem;
  if (options->dir.empty()) return true;
  const fs::path dir = ExpandHome(options->dir);
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  for (std::string* file : {&options->keysFile, &options->screenshot, &options->textLog, &options->soundLog})
    if (!file->empty() && !ec) *file = (here / ExpandHome(*file)).lexically_normal().string();
  for (std::string& file : options->learnFrom)
    if (!ec) file = (here / ExpandHome(file)).lexically_normal().string();
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    if (error)
      *error = "cannot make the folder " + dir.string() + ": " + (ec ? ec.message() : "not a folder");
    return false;
  }
  if (chdir(dir.c_str()) != 0) {
    if (error) *error = "cannot enter the folder " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
