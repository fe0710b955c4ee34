#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace {
const auto kProgramStart = std::chrono::steady_clock::now();

// splitmix64: small, fast, and the same sequence on every machine for a seed.
uint64_t NextState(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
}  // namespace

double Clock::Timer() const {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  auto sinceEpoch = now.time_since_epoch();
  double fraction =
      std::chrono::duration<double>(sinceEpoch - std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch))
          .count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

double Clock::Ticks() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProgramStart).count() * 18.2;
}

std::string Clock::Date() const {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text;
}

double Clock::Random() { return static_cast<double>(NextState(state_) >> 11) * (1.0 / 9007199254740992.0); }

void Clock::Seed(uint64_t seed) { state_ = seed * 0x2545f4914f6cdd1dULL + 0x853c49e6748fea9bULL; }
