// A fresh QELVAR over the test platform, with a keyboard the test types on and
// a speaker that writes down what it was asked to play.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "terminal/terminal.h"

class TypedKeys : public Keyboard {
 public:
  std::deque<std::string> keys;
  std::string Read() override {
    if (keys.empty()) return "";
    std::string k = keys.front();
    keys.pop_front();
    return k;
  }
};

class ListeningSpeaker : public Speaker {
 public:
  std::vector<std::string> heard;
  void Tone(int hz, double ticks) override {
    heard.push_back("tone " + std::to_string(hz) + " " + Ticks(ticks));
  }
  void Play(std::string_view music) override { heard.push_back("play " + std::string(music)); }

 private:
  static std::string Ticks(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", t);
    return buf;
  }
};

class TerminalTest : public ::testing::Test {
 protected:
  TerminalTest() : platform(MakeTestPlatform()), qv(*platform) {
    auto k = std::make_unique<TypedKeys>();
    keys = k.get();
    platform->keyboard = std::move(k);
    auto s = std::make_unique<ListeningSpeaker>();
    speaker = s.get();
    platform->speaker = std::move(s);
    qv.db.BustedFlags.assign(qv.cfg.UniverseSize + 1, 0);
  }
  void Feed(std::string_view bytes) {
    for (char c : bytes) TerminalFeed(qv, std::string_view(&c, 1));
  }
  // Types text, then Enter.
  void Type(std::string_view text) {
    for (char c : text) keys->keys.push_back(std::string(1, c));
    keys->keys.push_back("\r");
  }
  int Pixel(int x, int y) const { return platform->display.GetPixel(x, y); }
  int Row() const { return platform->display.CursorRow(); }
  int Col() const { return platform->display.CursorCol(); }
  std::string Entry(int i) const { return qv.term.PromptTable[i]; }

  std::unique_ptr<Platform> platform;
  Qelvar qv;
  TypedKeys* keys = nullptr;
  ListeningSpeaker* speaker = nullptr;
};

// Runs the test in a fresh empty directory (the program's files live in the
// current directory) and goes back afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    char pattern[] = "/tmp/qv-terminal-XXXXXX";
    path = mkdtemp(pattern);
    old = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(old);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path path, old;
};
