// The in-memory line: a transport whose far end is a MemoryPeer.
#include "platform/memory_line.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

// The counter starts at 0, so the descriptor is not readable yet. It must be non-blocking, because
// SignalLocked may read it at 0 while holding the mutex.
MemoryPeer::MemoryPeer() { eventFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

MemoryPeer::~MemoryPeer() {
  if (eventFd_ >= 0) close(eventFd_);
}

// Brings the descriptor in line with pending_. The caller must hold mutex_; locking it here again
// would deadlock.
void MemoryPeer::SignalLocked() {
  if (eventFd_ < 0) return;
  if (!pending_.empty()) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(eventFd_, &one, sizeof one);
  } else {
    uint64_t value;
    // One read sets the counter back to 0 however many pushes had added to it.
    [[maybe_unused]] ssize_t n = read(eventFd_, &value, sizeof value);
  }
}

void MemoryPeer::Push(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  // Bytes pushed after the hang-up are dropped; those already pending can still be received.
  if (hungUp_) return;
  pending_.append(bytes);
  SignalLocked();
}

size_t MemoryPeer::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

std::string MemoryPeer::Sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::string MemoryPeer::TakeSent() {
  std::lock_guard lock(mutex_);
  std::string out;
  // The swap takes and clears the text under one lock, so nothing sent from another thread falls
  // in between.
  out.swap(sent_);
  return out;
}

void MemoryPeer::HangUp() {
  std::lock_guard lock(mutex_);
  hungUp_ = true;
}

bool MemoryPeer::HungUp() const {
  std::lock_guard lock(mutex_);
  return hungUp_;
}

bool MemoryPeer::Rts() const {
  std::lock_guard lock(mutex_);
  return rts_;
}

void MemoryPeer::SetCts(bool on) {
  std::lock_guard lock(mutex_);
  cts_ = on;
}

bool MemoryPeer::Cts() const {
  std::lock_guard lock(mutex_);
  return cts_;
}

void MemoryPeer::SetChunk(size_t bytes) {
  std::lock_guard lock(mutex_);
  chunk_ = bytes;
}

// Needs no lock: the descriptor is set in the constructor and stays the same until the destructor.
int MemoryPeer::WaitFd() const { return eventFd_; }

// Holds no state of its own: each call works on the peer's fields under the peer's mutex, as its
// friend.
class MemoryTransport : public Transport {
 public:
  explicit MemoryTransport(std::shared_ptr<MemoryPeer> peer) : peer_(std::move(peer)) {}

  size_t Receive(uint8_t* buf, size_t max) override {
    std::lock_guard lock(peer_->mutex_);
    size_t n = std::min(max, peer_->pending_.size());
    // With 300 bytes pending, room for 2048 and a chunk of 100, three calls hand over 100 each.
    if (peer_->chunk_ > 0) n = std::min(n, peer_->chunk_);
    if (n > 0) {
      std::memcpy(buf, peer_->pending_.data(), n);
      peer_->pending_.erase(0, n);
    }
    // While bytes remain the counter is still above 0, so the descriptor needs clearing only once
    // all are taken.
    if (peer_->pending_.empty()) peer_->SignalLocked();
    return n;
  }

  void Send(std::string_view bytes) override {
    std::lock_guard lock(peer_->mutex_);
    if (!peer_->hungUp_) peer_->sent_.append(bytes);
  }

  bool Carrier() const override {
    std::lock_guard lock(peer_->mutex_);
    return !peer_->hungUp_ || !peer_->pending_.empty();
  }

  int WaitFd() const override { return peer_->eventFd_; }
  void SetRts(bool on) override {
    std::lock_guard lock(peer_->mutex_);
    peer_->rts_ = on;
  }
  bool Cts() const override {
    std::lock_guard lock(peer_->mutex_);
    return peer_->cts_;
  }

 private:
  // Shared with the test, so the peer and its descriptor live until both sides have let go.
  std::shared_ptr<MemoryPeer> peer_;
};

MemoryLine MakeMemoryLine() {
  MemoryLine line;
  line.peer = std::make_shared<MemoryPeer>();
  line.transport = std::make_unique<MemoryTransport>(line.peer);
  return line;
}
