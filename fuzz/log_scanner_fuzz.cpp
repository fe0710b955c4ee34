// A capture log and a previous statistics file as they may come from disk,
// through the log scanner (which then writes the asset listing).
#include "database/log_scanner.h"
#include "database/universe.h"
#include "database_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzdb::InScratch scratch;
  auto [log, previous] = fuzzdb::Split(data, size);
  auto qv = fuzzdb::FreshState();
  fuzzdb::RemoveGameFiles("F");
  fuzzdb::WriteFile("F.LOG", log);
  if (!previous.empty()) fuzzdb::WriteFile("F.DAT", previous);
  ScanCaptureLog(*qv, "F");
  // The file the scanner wrote must read back.
  ReadStartupStatistics(*qv, "F");
  ScanCaptureLog(*qv, "F");
  return 0;
}
