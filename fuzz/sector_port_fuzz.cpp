// The sector and port files as they may come from disk: loaded, then merged.
#include "database/merge.h"
#include "database/universe.h"
#include "database_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzdb::InScratch scratch;
  auto [sectors, ports] = fuzzdb::Split(data, size);
  auto qv = fuzzdb::FreshState(size % 2 ? 1000 : 5000);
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
  return 0;
}
