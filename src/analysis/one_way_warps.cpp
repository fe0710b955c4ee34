#include "analysis/one_way_warps.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "analysis/analysis_common.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/warp_lists.h"
#include "ui/screen.h"

namespace {

constexpr int kFirstRow = 19;
constexpr int kPageSize = 23;  // rows 19 to 23 full, three on row 24

}  // namespace

std::vector<std::string> OneWayEntries(Qelvar& qv, int* notJudged) {
  std::vector<std::string> entries;
  std::set<int> unjudged;
  const size_t capacity = static_cast<size_t>(std::lround(qv.cfg.UniverseSize / 5.0));
  // The warps as numbers: a record holds its warps in order up to its first
  // empty slot and nothing after it, so the key of s stands in the record of
  // d exactly when d warps to s. A warp outside the universe is none of its
  // sectors, and a warp into an unexplored sector is not judged.
  const WarpIndex& ix = TableWarpIndex(qv);
  for (int s = 1; s <= ix.last; ++s) {
    if (ix.unexplored[s]) continue;
    for (int k = 0; k < ix.warpCount[s]; ++k) {
      const int d = ix.warps[s][k];
      if (ix.unexplored[d]) continue;
      const auto& back = ix.warps[d];
      if (std::find(back.begin(), back.begin() + ix.warpCount[d], s) != back.begin() + ix.warpCount[d])
        continue;
      // A partial list that lacks the way back may only not show it.
      if (!WarpListComplete(qv, d)) {
        unjudged.insert(d);
        continue;
      }
      if (entries.size() < capacity) entries.push_back(SectorKey(qv, s) + " -> " + SectorText(qv, d));
    }
  }
  if (notJudged) *notJudged = static_cast<int>(unjudged.size());
  return entries;
}

std::string OneWayReport(const std::vector<std::string>& entries) {
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) {
    text += entries[i] + "     ";
    if (i % 4 == 3) text += "\r\n";
  }
  return text;
}

void OneWayWarps(Qelvar& qv, std::string_view gameName) {
  BarText(qv, 152, "Please wait while the warps are gathered...", 14, 9);
  int notJudged = 0;
  std::vector<std::string> entries = OneWayEntries(qv, &notJudged);
  DrawResultPanel(qv);
  if (!PrintPagedColumns(qv, entries, kFirstRow, kPageSize, [&] { DrawResultInnerBox(qv); })) return;
  if (notJudged > 0) {
    // In the place the entries never take: row 24 holds three of them.
    Display& d = qv.platform.display;
    d.Locate(kFirstRow + 5, 63);
    d.Print(std::to_string(notJudged) + " not judged", 134);
  }
  ReplaceWholeFile(qv, std::string(gameName) + ".one", OneWayReport(entries));
  ShowMessage(qv, "All Done!");
}
