// The sector and port files as they may come from disk: loaded, then merged.
#include "database/merge.h"
#include "database/universe.h"
#include "database/width_change.h"
#include "database_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzdb::InScratch scratch;
  auto [sectors, ports] = fuzzdb::Split(data, size);
  // Both sector widths: four characters up to 9,999 sectors, five above.
  static const int kSizes[3] = {1000, 5000, 20000};
  auto qv = fuzzdb::FreshState(kSizes[size % 3]);
  fuzzdb::RemoveGameFiles("F");
  fuzzdb::WriteFile("F.SCT", sectors);
  fuzzdb::WriteFile("F.PRT", ports);
  int percent = 0;
  LoadUniverseDatabase(*qv, "F", percent);
  // The same bytes as files to merge into the game's files.
  fuzzdb::WriteFile("M.WRP", ports);
  fuzzdb::WriteFile("M.PRT", sectors);
  MergeDatabase(*qv, "M.WRP", "F");
  MergeDatabase(*qv, "M.PRT", "F");
  LoadUniverseDatabase(*qv, "F", percent);
  // The conversion between the widths, both ways, for every kind of file.
  for (const char* kind : {"SCT", "PRT", "WRP", "SCX", "DAT"}) {
    std::string wide, narrow;
    bool converted = false;
    if (ConvertFileText(kind, std::string(sectors), 4, 5, wide, converted))
      ConvertFileText(kind, wide, 5, 4, narrow, converted);
  }
  return 0;
}
