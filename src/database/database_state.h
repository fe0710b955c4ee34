// The universe database in memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct DatabaseState {
  // 1..UniverseSize of 32-character SectorRecords (index 0 unused). Until a
  // sector file is loaded it is the placeholder of indexes 0..1, unknown sectors.
  std::vector<std::string> SectorTable = std::vector<std::string>(2, std::string("   0").append(28, ' '));
  std::vector<int16_t> BustedFlags;           // 1..UniverseSize
  std::array<int16_t, 4> ClassZeroSectors{};  // 1..3
  int DatabaseLoaded = 0;
  int KnownPercent = 0;
};
