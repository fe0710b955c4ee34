// An in-memory line for tests: a transport for the SerialLink and a handle on
// its far end. The test pushes what "the game" sends, reads what the program
// sent, plays with RTS/CTS and hangs up.
//
//   MemoryLine line = MakeMemoryLine();
//   auto peer = line.peer;
//   platform.line.SetTransport(std::move(line.transport));
//   platform.line.Open(1, 0, 0, 0, 9600, 0, false);
//   peer->Push("Command [TL=00:00:00]:[1] (?=Help)? :");
//   ... the program reads it through BytesWaiting/ReadByte ...
//   EXPECT_EQ(peer->TakeSent(), "M");
//
// The carrier is present until HangUp(), and after it until every pushed byte
// has been received by the link. The peer may be used from another thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/line.h"

class MemoryPeer {
 public:
  MemoryPeer();
  ~MemoryPeer();
  MemoryPeer(const MemoryPeer&) = delete;
  MemoryPeer& operator=(const MemoryPeer&) = delete;

  void Push(std::string_view bytes);  // bytes the far end sends to the program
  size_t Pending() const;             // pushed bytes the link has not taken yet
  std::string Sent() const;           // everything the program sent so far
  std::string TakeSent();             // the same, and forget it
  void HangUp();
  bool HungUp() const;
  bool Rts() const;      // the program's RTS output
  void SetCts(bool on);  // the far end's CTS (present at start)
  bool Cts() const;
  // The largest count one Receive call hands over (to cut a stream into
  // small reads); 0 = no limit.
  void SetChunk(size_t bytes);
  int WaitFd() const;  // readable while pushed bytes are pending

 private:
  friend class MemoryTransport;
  mutable std::mutex mutex_;
  std::string pending_;
  std::string sent_;
  bool hungUp_ = false;
  bool rts_ = true;
  bool cts_ = true;
  size_t chunk_ = 0;
  int eventFd_ = -1;
  void SignalLocked();
};

struct MemoryLine {
  std::unique_ptr<Transport> transport;
  std::shared_ptr<MemoryPeer> peer;
};

MemoryLine MakeMemoryLine();
