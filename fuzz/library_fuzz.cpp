// Files the library, the ship control centre, the utility menu and printing
// read, as they may come from disk: any bytes as a file to view, as the
// game-statistics file's sections and fleet, as the utility list (which must
// read back as written), and as a file to print.
#include <cstdlib>

#include "database/library.h"
#include "database_fuzz_support.h"
#include "menus/shell.h"
#include "menus/ship_control.h"
#include "menus/utility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzdb::InScratch scratch;
  auto qv = fuzzdb::FreshState();
  qv->core.GameName = "F";
  std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzzdb::WriteFile("F.DAT", text);

  if (LoadLibraryFile(*qv, "F.DAT") > kLibraryMaxLines) std::abort();
  for (const auto& line : qv->screen.textLines)
    if (line.size() > 76) std::abort();
  for (const char* key : {"e Ports:", "ventory:", "Planets:", "ocation:", "ighters:", "d Mines:"}) {
    LoadStatisticsSection(*qv, key, 50);
    if (qv->screen.textLines.size() > 50) std::abort();
  }
  FleetList fleet = ReadFleetList(*qv);
  if (fleet.count < 0 || fleet.count > kFleetLines || fleet.lines.size() != kFleetLines) std::abort();

  std::string printed;
  if (!PrintText(*qv, "F.DAT", &printed) || printed.size() < 2) std::abort();

  fuzzdb::WriteFile("qvutil.fil", text);
  UtilityEntries entries;
  if (!ReadUtilityFile(*qv, entries)) std::abort();
  // What we write from what we read reads back the same.
  if (!WriteUtilityFile(*qv, entries)) std::abort();
  UtilityEntries again;
  if (!ReadUtilityFile(*qv, again) || again != entries) std::abort();
  return 0;
}
