#include "analysis/one_way_warps.h"

#include <cmath>

#include "analysis/analysis_common.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/db_files.h"
#include "ui/screen.h"

namespace {

constexpr int kFirstRow = 19;
constexpr int kPageSize = 23;  // rows 19 to 23 full, three on row 24

}  // namespace

std::vector<std::string> OneWayEntries(Qelvar& qv) {
  std::vector<std::string> entries;
  const size_t capacity = static_cast<size_t>(std::lround(qv.cfg.UniverseSize / 5.0));
  for (int s = 1; s <= LastSector(qv); ++s) {
    const std::string& record = qv.db.SectorTable[s];
    if (IsUnexplored(qv, record)) continue;
    const std::string key = SectorKey(qv, s);
    for (int slot = 1; slot <= 6; ++slot) {
      std::string text = SlotText(qv, record, slot);
      if (Trim(text).empty()) break;
      // A number outside the universe reads as an unknown sector: not judged.
      const std::string& destination = RecordOf(qv, SlotNumber(qv, record, slot));
      if (IsUnexplored(qv, destination) || InStr(destination, key) > 0) continue;
      if (entries.size() < capacity) entries.push_back(key + " -> " + text);
    }
  }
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
  std::vector<std::string> entries = OneWayEntries(qv);
  DrawResultPanel(qv);
  if (!PrintPagedColumns(qv, entries, kFirstRow, kPageSize, [&] { DrawResultInnerBox(qv); })) return;
  ReplaceWholeFile(qv, std::string(gameName) + ".one", OneWayReport(entries));
  ShowMessage(qv, "All Done!");
}
