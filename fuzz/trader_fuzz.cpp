// A capture log as it may come from disk, through the trader-report scan, and
// the date and docking-time arithmetic on arbitrary text.
#include "database/traders.h"
#include "database_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzdb::InScratch scratch;
  auto [log, other] = fuzzdb::Split(data, size);
  auto qv = fuzzdb::FreshState();
  fuzzdb::RemoveGameFiles("F");
  fuzzdb::WriteFile("F.LOG", log);
  ScanTraderReports(*qv, "F.LOG");
  DockingTime(other.substr(0, 11), other);
  DaysBefore(other, static_cast<int>(size % 200));
  DateFromDayNumber(DayNumber(other) + static_cast<float>(size));
  return 0;
}
