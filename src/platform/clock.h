// The clock: time of day, the date as mm-dd-yyyy, and the one random generator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class Clock {
 public:
  // Seconds since midnight with fractions, like the PC's TIMER.
  double Timer() const;
  // Clock ticks (18.2 a second) since the program started.
  double Ticks() const;
  // "mm-dd-yyyy".
  std::string Date() const;
  // Random number in [0, 1) from the one generator; Seed makes runs repeatable.
  double Random();
  void Seed(uint64_t seed);
  // Under --fast-clock the program's own timed waits return at once.
  bool fast = false;

 private:
  uint64_t state_ = 0x853c49e6748fea9bULL;
};
