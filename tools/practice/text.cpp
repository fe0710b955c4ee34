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

std::string ClockTime() {
  std::tm tm = Now();
  char buf[32];
  std::strftime(buf, sizeof buf, "%I:%M:%S %p", &tm);
  return buf;
}

std::string GameDate() {
  std::tm tm = Now();
  tm.tm_year += 12;
  char buf[32];
  std::strftime(buf, sizeof buf, "%a %b %d, %Y", &tm);
  return buf;
}

std::string ShortDate() {
  std::tm tm = Now();
  tm.tm_year += 12;
  char buf[32];
  std::strftime(buf, sizeof buf, "%m/%d/%y", &tm);
  return buf;
}

}  // namespace practice
