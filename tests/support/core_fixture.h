// A fresh Qelvar over the test platform, working in a temporary directory of
// its own so that per-game files never land in the source or build tree.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/qelvar.h"

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-core-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    platform_ = MakeTestPlatform();
    platform_->exit = [this](int status) { exitStatus_ = status; };
    qv_ = std::make_unique<Qelvar>(*platform_);
  }
  void TearDown() override {
    qv_.reset();
    platform_.reset();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  Qelvar& qv() { return *qv_; }
  Platform& platform() { return *platform_; }
  const std::filesystem::path& dir() const { return dir_; }
  // A file of the scratch directory, byte for byte.
  std::string Read(const std::string& name) const {
    std::ifstream in(dir() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir() / name, std::ios::binary) << text;
  }
  // The status platform.exit was called with; -1 while it was not.
  int exitStatus() const { return exitStatus_; }

 private:
  std::filesystem::path previous_, dir_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Qelvar> qv_;
  int exitStatus_ = -1;
};
