// What the database fuzz targets share: a scratch directory on a memory file
// system where one can be had, the fuzz platform (its exit does not end the
// fuzzer, no key wait lasts), and a fresh program state per input.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "core/qelvar.h"
#include "fuzz_platform.h"

namespace fuzzdb {

// The fuzzer keeps its corpus by relative paths, so each input works in the
// scratch directory and goes back to where the fuzzer was.
class InScratch {
 public:
  InScratch() : old_(std::filesystem::current_path()) { std::filesystem::current_path(Dir()); }
  ~InScratch() { std::filesystem::current_path(old_); }

  static const std::string& Dir() {
    // Kept for the whole run (never destroyed) so that the exit handler can use it.
    static const std::string* dir = [] {
      std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
      std::string pattern = base + "/qvfuzzXXXXXX";
      if (!mkdtemp(pattern.data())) return new std::string(base);
      // The fuzzer ends by exit() when its time is up: the scratch goes with it.
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(*dir, ec);
      });
      return new std::string(pattern);
    }();
    return *dir;
  }

 private:
  std::filesystem::path old_;
};

inline Platform& TestPlatform() { return fuzz::FuzzPlatform(); }

inline std::unique_ptr<Qelvar> FreshState(int universeSize = 1000) {
  auto qv = std::make_unique<Qelvar>(TestPlatform());
  qv->cfg.UniverseSize = universeSize;
  qv->cfg.sound = 0;
  qv->screen.TerminalBottomRow = 24;  // the progress bar runs too
  qv->db.BustedFlags.assign(universeSize + 1, 0);
  return qv;
}

inline void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

inline void RemoveGameFiles(const std::string& game) {
  for (const char* ext : {".SCT", ".PRT", ".DAT", ".AST", ".LOG", ".TRD", ".WRP", ".TMP"})
    std::filesystem::remove(game + ext);
}

// The input split in two at the first byte 0xFF (all of it and nothing when there is none).
inline std::pair<std::string_view, std::string_view> Split(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t cut = all.find('\xff');
  if (cut == std::string_view::npos) return {all, {}};
  return {all.substr(0, cut), all.substr(cut + 1)};
}

}  // namespace fuzzdb
