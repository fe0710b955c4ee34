// What the benchmarks share: a scratch folder to stand in while a benchmark
// writes the game's files, and the one way to say a benchmark cannot run on
// this machine (no display, no captured game text) as opposed to failing.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

// A new folder under /tmp that is the current directory while the object
// lives. It gives the old current directory back before it removes the
// folder, so the benchmarks after it still have one.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& stem) {
    std::error_code ignored;
    old_ = std::filesystem::current_path(ignored);
    std::string pattern = "/tmp/" + stem + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    std::filesystem::current_path(path_, ignored);
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!old_.empty()) std::filesystem::current_path(old_, ignored);
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_, path_;
};

// A benchmark that needs what this machine lacks is skipped with a message
// that starts "unavailable here: "; scripts/test fails on every other error.
inline void SkipUnavailable(benchmark::State& state, const std::string& why) {
  state.SkipWithError(("unavailable here: " + why).c_str());
}
