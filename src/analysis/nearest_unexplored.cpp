#include "analysis/nearest_unexplored.h"

#include "analysis/analysis_common.h"
#include "analysis/avoided_sectors.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/warp_lists.h"
#include "ui/screen.h"

namespace {

constexpr int kPasses = 6;  // the depth limit 5, plus one
constexpr size_t kResultLimit = 20;
constexpr size_t kListSize = 900;

// The warp field says "   0" and nothing else.
bool Unknown(const Qelvar& qv, std::string_view record) {
  const SectorLayout layout = Sectors(qv);
  return RTrim(Left(record, layout.WarpFieldWidth())) == layout.Text(0);
}

}  // namespace

std::vector<std::string> UnexploredResults(Qelvar& qv, int start, bool avoid) {
  // An entry is a sector on the way out, or a result found in the pass
  // before (written in the next pass), or empty until the list closes up.
  struct Entry {
    int sector = 0;
    std::string result;
    bool empty = false;
  };
  std::vector<std::string> results;
  if (!InUniverse(qv, start)) return results;
  std::vector<uint8_t> reached(static_cast<size_t>(qv.cfg.UniverseSize) + 1, 0);
  reached[start] = 1;
  std::vector<Entry> list{{start, {}, false}};
  const std::vector<uint8_t> none;
  const std::vector<uint8_t>& avoided = avoid ? AvoidedSectors(qv) : none;
  bool done = false;
  for (int pass = 1; pass <= kPasses && !done; ++pass) {
    const size_t present = list.size();
    for (size_t i = 0; i < present && !done; ++i) {
      if (!list[i].result.empty()) {
        results.push_back(list[i].result);
        list[i].empty = true;
        done = results.size() == kResultLimit;
        continue;
      }
      list[i].empty = true;
      int sector = list[i].sector;
      const std::string& record = RecordOf(qv, sector);
      // A sector known only from course plots has not been explored: its
      // display was never seen, and its list may lack warps.
      if (Unknown(qv, record) || (sector != start && !WarpListComplete(qv, sector))) {
        list[i].result = "*" + SectorText(qv, sector) + " (" + std::to_string(pass - 1) + ")";
        list[i].empty = false;
        continue;
      }
      // No route goes on through an avoided sector.
      if (sector != start && static_cast<size_t>(sector) < avoided.size() &&
          avoided[static_cast<size_t>(sector)])
        continue;
      for (int slot = 1; slot <= 6; ++slot) {
        int w = SlotNumber(qv, record, slot);
        if (w == 0) break;
        if (!InUniverse(qv, w) || reached[w]) continue;
        reached[w] = 1;
        if (list.size() < kListSize) list.push_back({w, {}, false});
      }
      done = list.size() >= kListSize;
    }
    std::erase_if(list, [](const Entry& e) { return e.empty; });
  }
  return results;
}

void NearestUnexplored(Qelvar& qv) {
  CheckAvoidedSectors(qv);
  int start = AskSector(qv, "Enter a sector:", 229, 48, 370, false, true);
  if (start == 0) return;
  if (Unknown(qv, RecordOf(qv, start))) {
    ShowMessage(qv, "Unexplored Sector!");
    return;
  }
  DrawResultPanel(qv);
  DrawText(qv, "Sector (How far away)", 220, 138, 0, 9);
  // The results stay in memory: no scratch file is left behind.
  std::vector<std::string> results = UnexploredResults(qv, start);
  if (!results.empty()) {
    ClearMessageBar(qv);
    PrintPagedColumns(qv, results, 20, static_cast<int>(kResultLimit) + 1, nullptr);
  } else {
    DrawText(qv, "Scanners report no unexplored sectors found within range.", 76, 162, 15, 9);
  }
  long lengthened = 0, blocked = 0;
  if (AnySectorAvoided(qv))
    CompareWithoutAvoids(results, UnexploredResults(qv, start, false), lengthened, blocked);
  ShowMessage(qv, "All Done!" + AvoidsNote(lengthened, blocked));
}
