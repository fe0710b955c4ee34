// What a transport could not send at once, waiting for the far end to take
// it. Sending never waits: the program goes on reading keys and the line
// while the queue drains. A far end that takes nothing for the stall limit
// while output waits, or lets the queue overflow, is gone as far as the game
// is concerned, and the transport drops the line, rather than the program
// freezing in every send or half a command going out much later.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

class SendQueue {
 public:
  enum class State { kFlowing, kBroken, kStalled };

  SendQueue(size_t limit, int stallLimitMs) : limit_(limit), stallLimit_(stallLimitMs) {}
  void Add(std::string_view bytes);
  bool Empty() const { return out_.empty(); }
  // Hands the queue to `write` (a non-blocking write: bytes taken, 0 or -1
  // with errno) until it is empty or would block. kBroken: the write failed
  // for good; kStalled: the far end took nothing for too long, or the queue
  // overflowed. Either way the queue is emptied.
  State Flush(const std::function<ssize_t(const char*, size_t)>& write);

 private:
  std::string out_;
  size_t limit_;
  std::chrono::milliseconds stallLimit_;
  std::chrono::steady_clock::time_point lastTaken_{};  // when the far end last took bytes
};
