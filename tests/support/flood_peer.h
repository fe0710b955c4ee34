// A game on 127.0.0.1 that sends without pause, as fast as the socket takes
// it, and keeps what the client sends it, until the client hangs up, the peer
// is destroyed, or a minute has passed.
//
//   FloodPeer game;
//   ... run the program with --connect 127.0.0.1:<game.port()> ...
//   EXPECT_GT(game.Sent(), 1u << 20);
//
// With kAtThePlotter it first plays a game whose course plotter never
// answers: it greets with the main command prompt, takes "c" into its
// computer and the access sequence into the interrogation mode as the game
// does, and at the plot key floods with route-less lines, never asking the
// plotter's questions nor coming back to its prompt; kRoutesAtThePlotter
// floods there with the same route line again and again.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "support/loopback_server.h"

class FloodPeer {
 public:
  enum class Flood { kAtOnce, kAtThePlotter, kRoutesAtThePlotter };
  explicit FloodPeer(Flood when = Flood::kAtOnce);
  ~FloodPeer();
  FloodPeer(const FloodPeer&) = delete;
  FloodPeer& operator=(const FloodPeer&) = delete;
  int port() const { return server_.Port(); }
  size_t Sent() const { return sent_; }  // bytes the client's socket took so far
  bool Flooding() const { return flooding_; }
  std::string Received();  // everything the client sent, telnet commands included

 private:
  void Serve();
  // What the game answers to the client's bytes before it floods.
  void Answer(const char* bytes, size_t count, std::string& pending);
  const Flood when_;
  LoopbackServer server_;
  std::thread thread_;
  std::atomic<bool> stop_{false}, flooding_{false};
  std::atomic<size_t> sent_{0};
  std::mutex mutex_;
  std::string received_;
  // The plotter game's progress: the computer, the access sequence, the plot
  // key; and where in a telnet command the client's bytes are.
  enum { kCommand, kComputer, kInterrogation } state_ = kCommand;
  enum { kText, kIac, kOption, kSub, kSubIac } telnet_ = kText;
  std::string typed_;
};
