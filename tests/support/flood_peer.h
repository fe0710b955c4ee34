// A game on 127.0.0.1 that sends without pause, as fast as the socket takes
// it, and keeps what the client sends it, until the client hangs up, the peer
// is destroyed, or a minute has passed.
//
//   FloodPeer game;
//   ... run the program with --connect 127.0.0.1:<game.port()> ...
//   EXPECT_GT(game.Sent(), 1u << 20);
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "support/loopback_server.h"

class FloodPeer {
 public:
  FloodPeer();
  ~FloodPeer();
  FloodPeer(const FloodPeer&) = delete;
  FloodPeer& operator=(const FloodPeer&) = delete;
  int port() const { return server_.Port(); }
  size_t Sent() const { return sent_; }  // bytes the client's socket took so far
  std::string Received();                // everything the client sent, telnet commands included

 private:
  void Serve();
  LoopbackServer server_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> sent_{0};
  std::mutex mutex_;
  std::string received_;
};
