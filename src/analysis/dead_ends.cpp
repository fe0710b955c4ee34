#include "analysis/dead_ends.h"

#include "analysis/analysis_common.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/warp_lists.h"
#include "ui/screen.h"

namespace {

// The warp text: the warp field without its trailing blanks. One warp is W
// characters (the sector width), two are 2W + 1, three or more are longer.
std::string WarpText(const Qelvar& qv, std::string_view record) {
  return RTrim(Left(record, Sectors(qv).WarpFieldWidth()));
}

// A chain through a sector whose warp list is partial cannot be judged: the
// sector may have warps nobody has seen.
constexpr int kNotJudged = -1;

// The walk from dead end r into its tunnel: the tunnel's length, 0 when the
// chain is no tunnel (it meets an unexplored sector, a one-way warp, or ends
// without a mouth), or kNotJudged when it meets a sector whose partial list
// leaves that open.
int TunnelLength(Qelvar& qv, int r) {
  int length = 1;
  int from = r;
  const size_t twoWarps = 2 * static_cast<size_t>(SectorWidth(qv)) + 1;
  int here = SlotNumber(qv, RecordOf(qv, r), 1);
  // A chain cannot be longer than the universe; a walk that goes on is in a
  // loop of damaged records.
  for (int steps = 0; steps <= qv.cfg.UniverseSize; ++steps) {
    if (!InUniverse(qv, here)) return 0;
    const std::string& record = RecordOf(qv, here);
    if (WarpText(qv, record).size() > twoWarps) return length;  // the mouth, however many more it has
    if (!IsUnexplored(qv, record) && !WarpListComplete(qv, here)) return kNotJudged;
    int a = SlotNumber(qv, record, 1);
    int b = SlotNumber(qv, record, 2);
    if (from != a && from != b) return 0;
    ++length;
    int next = from == a ? b : a;
    from = here;
    here = next;
  }
  return 0;
}

}  // namespace

std::vector<std::string> TunnelEntries(Qelvar& qv, int* notJudged) {
  std::vector<std::string> entries;
  int unjudged = 0;
  for (int r = 1; r <= LastSector(qv); ++r) {
    const std::string& record = qv.db.SectorTable[r];
    std::string warps = WarpText(qv, record);
    if (IsUnexplored(qv, record) || warps.size() != static_cast<size_t>(SectorWidth(qv))) continue;
    // One warp known of a partial list: a dead end, or a sector with more warps.
    int length = WarpListComplete(qv, r) ? TunnelLength(qv, r) : kNotJudged;
    if (length == kNotJudged) ++unjudged;
    if (length <= 0) continue;
    entries.push_back(std::to_string(length) + "-(" + std::string(1, ClassCharacter(record)) + ") " +
                      SectorText(qv, r));
  }
  if (notJudged) *notJudged = unjudged;
  return entries;
}

std::string DeadEndsReport(Qelvar& qv, const std::vector<std::string>& entries, int notJudged) {
  std::string text =
      PadRight("  " + ReportDate(qv), 14) + " Total:" + NumText(static_cast<long>(entries.size()));
  if (notJudged > 0) text += " " + std::to_string(notJudged) + " not judged";
  text += "\r\n";
  text += "      # of Sectors in Tunnel - (Port Class Type) - Sector #\r\n";
  text += " \r\n";
  for (size_t i = 0; i < entries.size(); i += 4) {
    std::string line;
    for (size_t k = i; k < i + 4 && k < entries.size(); ++k) line += "    " + entries[k];
    text += line + "\r\n";
  }
  return text;
}

void DeadEnds(Qelvar& qv, std::string_view gameName) {
  BarText(qv, 176, "Please wait while data is processed!", 15, 9);
  int notJudged = 0;
  std::vector<std::string> entries = TunnelEntries(qv, &notJudged);
  const std::string file = std::string(gameName) + ".END";
  if (entries.empty()) {
    // Nothing found is not nothing there while some could not be judged.
    ShowMessage(
        qv,
        (notJudged > 0 ? "No Data Found! " + std::to_string(notJudged) + " not judged" : "No Data Found!") +
            RemoveStaleReport(qv, file),
        1);
    return;
  }
  if (!ReplaceWholeFile(qv, file, DeadEndsReport(qv, entries, notJudged))) return;
  ClearMessageBar(qv);
  ShowMessage(qv, std::to_string(entries.size()) + (entries.size() == 1 ? " dead end" : " dead ends") +
                      " written to " + file +
                      (notJudged > 0 ? ", " + std::to_string(notJudged) + " not judged" : std::string()));
}
