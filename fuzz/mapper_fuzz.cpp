// The mapper's readers over any bytes: a route file (as a damaged disk or an
// editor might leave one) read for the level status, the far sector and the
// warps, and the same bytes taken as rows received from the course plotter.
// Every warp the routes give must be a sector of the universe.
#include <cstdlib>

#include "database/line_reader.h"
#include "database_fuzz_support.h"
#include "mapper/level_panel.h"
#include "mapper/mapper_command.h"
#include "mapper/routes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzdb::InScratch scratch;
  auto [routes, rows] = fuzzdb::Split(data, size);
  auto qv = fuzzdb::FreshState(1000);
  qv->core.GameName = "F";
  fuzzdb::RemoveGameFiles("F");
  std::filesystem::remove("F.LD");
  fuzzdb::WriteFile("F.LD", routes);

  LevelStatus(*qv, "F");
  const std::string origin = FarthestSector(*qv, "F.LD");
  const int sector = std::atoi(origin.c_str());
  if (sector < 1 || sector > 1000) std::abort();

  int loaded = 0;
  BuildWarpsFromRoutes(*qv, "F.LD", "F", loaded, 1);
  for (size_t s = 1; s < qv->db.SectorTable.size(); ++s) {
    const std::string& record = qv->db.SectorTable[s];
    if (record.size() != 32) std::abort();
    if (NoWarpKnown(record)) continue;
    for (size_t slot = 0; slot < 30; slot += 5) {
      int warp = std::atoi(record.substr(slot, 4).c_str());
      if (warp == 0) break;
      if (warp < 1 || warp > 1000) std::abort();
    }
  }
  BuildWarpsFromRoutes(*qv, "F.LD", "F", loaded, 2);

  ClearSeenMarks(*qv);
  TextLines lines{rows};
  while (!lines.eof) MarkRouteSeen(*qv, NextTextLine(lines));
  return 0;
}
