#include "text.h"

#include <ctime>

namespace practice {

namespace {
std::tm Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}
}  // namespace

namespace {
std::string Format(const std::tm& tm, const char* format) {
  char buf[32];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// The game's calendar runs a few years ahead of ours.
std::tm GameNow() {
  std::tm tm = Now();
  tm.tm_year += 12;
  return tm;
}
}  // namespace

std::string ClockTime() { return Format(Now(), "%I:%M:%S %p"); }

std::string GameDate() { return Format(GameNow(), "%a %b %d, %Y"); }

std::string ShortDate() { return Format(GameNow(), "%m/%d/%y"); }

}  // namespace practice
