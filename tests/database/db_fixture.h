// A fresh program state over the test platform, in a scratch directory of its
// own, with helpers to write and read the game's files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "platform/platform.h"
#include "support/whole_run.h"

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    char pattern[] = "/tmp/qvdbXXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::current_path(dir_);
    platform_ = MakeTestPlatform();
    platform_->exit = [this](int status) { exitStatus = status; };
    qv = std::make_unique<Qelvar>(*platform_);
    qv->cfg.UniverseSize = 1000;
    qv->screen.TerminalBottomRow = 40;  // no progress bar unless a test asks for it
    qv->db.BustedFlags.assign(1001, 0);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

 public:
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }
  // A sector-file line: the sector and its warps, each in 4 columns (or
  // `width`) behind a blank.
  static std::string SectorLine(int64_t sector, const std::vector<int>& warps, size_t width = 4) {
    std::string line = Pad(sector, width);
    for (int w : warps) line += " " + Pad(w, width);
    return line;
  }
  // A port line (41 characters with 4-column sectors) with the three sign
  // characters given.
  static std::string PortLine(int64_t sector, char ore, char org, char equ, size_t width = 4) {
    std::string line = Pad(sector, width) + " ";
    for (char sign : {ore, org, equ}) line += std::string(1, sign) + " 1520  50% ";
    return line.substr(0, width + 37);
  }

 protected:
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Qelvar> qv;
  int exitStatus = -1;
  std::filesystem::path old_, dir_;
};
