/*
 * Bytes join the end of one string and leave from its front, so partial writes keep their order; a
 * stall or overflow shows only when Flush is called.
 */
#include "platform/send_queue.h"

#include <cerrno>

void SendQueue::Add(std::string_view bytes) {
  // The stall is timed from when output first waits.
  if (out_.empty()) lastTaken_ = std::chrono::steady_clock::now();
  out_.append(bytes);
}

SendQueue::State SendQueue::Flush(const std::function<ssize_t(const char*, size_t)>& write) {
  if (out_.empty()) return State::kFlowing;
  const auto now = std::chrono::steady_clock::now();
  size_t sent = 0;
  while (sent < out_.size()) {
    ssize_t n = write(out_.data() + sent, out_.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      lastTaken_ = now;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    out_.clear();
    return State::kBroken;
  }
  out_.erase(0, sent);
  // Size is judged after writing: with a limit of 100, 150 queued bytes do not overflow if the far
  // end takes 50.
  if (!out_.empty() && (out_.size() > limit_ || now - lastTaken_ >= stallLimit_)) {
    out_.clear();
    return State::kStalled;
  }
  return State::kFlowing;
}
