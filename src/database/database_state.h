// The universe database in memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct DatabaseState {
  std::vector<std::string> SectorTable;  // 1..UniverseSize of 32-character SectorRecords (index 0 unused)
  std::vector<int16_t> BustedFlags;      // 1..UniverseSize
  std::array<int16_t, 4> ClassZeroSectors{};  // 1..3
  int DatabaseLoaded = 0;
  int KnownPercent = 0;
};
