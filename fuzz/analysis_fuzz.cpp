// The analyses over a sector table of any bytes (as a damaged file or an odd
// merge might leave one), with any port and statistics files beside it.
#include "analysis/analysis_common.h"
#include "analysis/dead_ends.h"
#include "analysis/nearest_ports.h"
#include "analysis/nearest_unexplored.h"
#include "analysis/one_way_warps.h"
#include "analysis/paired_ports.h"
#include "analysis/path_finder.h"
#include "analysis/ports_to_rob.h"
#include "analysis/sector_map.h"
#include "database_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzdb::InScratch scratch;
  auto [table, files] = fuzzdb::Split(data, size);
  auto qv = fuzzdb::FreshState(1000);
  fuzzdb::RemoveGameFiles("F");
  fuzzdb::WriteFile("F.PRT", files);
  fuzzdb::WriteFile("F.DAT", files);
  qv->core.GameName = "F";
  // Records of 32 bytes each, the last one as long as what is left; the
  // table is as long as the input makes it (it need not fit the universe).
  qv->db.SectorTable.assign(1, std::string(32, ' '));
  for (size_t at = 0; at < table.size() && qv->db.SectorTable.size() <= 1200; at += 32)
    qv->db.SectorTable.emplace_back(table.substr(at, 32));
  qv->db.DatabaseLoaded = 1;
  ++qv->db.TableVersion;
  const int start = size > 0 ? 1 + data[0] % 64 : 1;
  const int end = size > 1 ? 1 + data[1] % 64 : 2;

  std::string path = SectorText(*qv, start);
  int count = size > 2 ? data[2] % 120 : 100;
  FindPath(*qv, path, SectorText(*qv, end), count);
  std::string route = path;
  int best = count == 0 ? 100 : count;
  BestTranswarpRoute(*qv, start, end, ReadDeployedFighters(*qv, "F"), route, best);
  NearestPortEntries(*qv, start, 5);
  UnexploredResults(*qv, start);
  TunnelEntries(*qv);
  OneWayReport(OneWayEntries(*qv));
  for (int type = 1; type <= 4; ++type) {
    std::vector<std::string> pairs = FindPairedPorts(*qv, type);
    if (MarkBestPairs(*qv, "F", type, pairs)) PairedPortsReport(*qv, type, pairs);
  }
  std::string report;
  PortsToRobReport(*qv, "F", report);
  qv->platform.display.SetTextGrid(25);
  DrawSectorMap(*qv, std::to_string(start));
  DrawSectorMap(*qv, std::to_string(end));
  qv->platform.display.SetTextGrid(43);
  return 0;
}
