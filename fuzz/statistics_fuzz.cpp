// The game-statistics file as it may come from disk, through every reader and
// rewriter of it: the start-up read, the loader, the asset listing, the
// busted-port saver and remover.
#include "database/asset_listing.h"
#include "database/busted_ports.h"
#include "database/universe.h"
#include "database_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzdb::InScratch scratch;
  auto qv = fuzzdb::FreshState();
  fuzzdb::RemoveGameFiles("F");
  std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzzdb::WriteFile("F.DAT", text);
  fuzzdb::WriteFile("F.SCT", "   1    2\r\n   2    1\r\n");
  ReadStartupStatistics(*qv, "F");
  int percent = 0;
  LoadUniverseDatabase(*qv, "F", percent);
  WriteAssetListing(*qv, "F");
  qv->db.BustedFlags[size % 1000 + 1] = 1;
  SaveBustedPorts(*qv, "F");
  SaveBustedPorts(*qv, "F");
  LoadUniverseDatabase(*qv, "F", percent);
  DeleteBustedPorts(*qv, "F");
  return 0;
}
