#include "database/warp_lists.h"

#include <algorithm>
#include <cmath>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "ui/screen.h"

namespace {

constexpr size_t kMaxWarps = 6;
constexpr std::string_view kHeading = "Sectors whose warp lists came from course plots and may lack warps:";

bool Partial(const Qelvar& qv, int sector) {
  const auto& partial = qv.db.PartialLists;
  return sector >= 0 && static_cast<size_t>(sector) < partial.size() && partial[sector] != 0;
}

void MarkPartial(Qelvar& qv, int sector, bool partial) {
  auto& marks = qv.db.PartialLists;
  if (marks.size() < qv.db.SectorTable.size()) marks.resize(qv.db.SectorTable.size(), 0);
  marks[sector] = partial ? 1 : 0;
}

bool InTable(const Qelvar& qv, int sector) {
  return InUniverse(qv, sector) && static_cast<size_t>(sector) < qv.db.SectorTable.size();
}

bool Unknown(const Qelvar& qv, int sector) { return Sectors(qv).Unexplored(qv.db.SectorTable[sector]); }

std::vector<int> RecordWarps(const Qelvar& qv, int sector) {
  return WarpList(qv, Left(qv.db.SectorTable[sector], Sectors(qv).WarpFieldWidth()));
}

std::string RecordOf(const SectorLayout& layout, const std::vector<int>& warps, std::string_view cls) {
  std::string record;
  for (int w : warps) record += layout.Key(w);
  return PadRight(record, layout.WarpFieldWidth()) + PadRight(cls, 2);
}

// The warp field as the sector file writes it.
std::string FileField(const Qelvar& qv, int sector) {
  const std::string& asRead = static_cast<size_t>(sector) < qv.db.SectorFileFields.size()
                                  ? qv.db.SectorFileFields[sector]
                                  : std::string();
  return RTrim(asRead.empty() ? Left(qv.db.SectorTable[sector], Sectors(qv).WarpFieldWidth()) : asRead);
}

}  // namespace

std::string WarpListFileName(std::string_view gameName) { return std::string(gameName) + ".SCX"; }

void ReadWarpListFile(Qelvar& qv, std::string_view gameName, bool asked) {
  DatabaseState& db = qv.db;
  db.PartialLists.assign(db.SectorTable.size(), 0);
  db.warpListFileUnread = false;
  db.warpListFileOtherWidth = false;
  const std::string name = WarpListFileName(gameName);
  if (!qv.platform.host.FileExists(name)) return;
  const SectorLayout layout = Sectors(qv);
  LineSource scx(qv, name);
  SectorFileFit fit;
  std::string line;
  bool first = true;
  while (scx.Next(line)) {
    if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // saved by a text editor
    first = false;
    LineSector s = ReadLineSector(qv, line);
    const int sector = static_cast<int>(s.number);
    fit.Count(s);
    if (s.kind != LineSector::kSector || !InTable(qv, sector) || Unknown(qv, sector)) continue;
    // The mark holds while the sector file still lists the warps it was written with.
    const std::string field = Mid(line, layout.FieldColumn(), layout.WarpFieldWidth());
    if (WarpList(qv, CleanWarpField(qv, field)) == RecordWarps(qv, sector)) db.PartialLists[sector] = 1;
  }
  if (scx.Failed()) {
    db.PartialLists.assign(db.SectorTable.size(), 0);
    db.warpListFileUnread = true;
    ShowMessage(qv, UnreadableFileMessage(name, scx.Error()), 1);
  } else if (fit.OtherLayout()) {
    db.PartialLists.assign(db.SectorTable.size(), 0);
    db.warpListFileOtherWidth = true;
    TellRefusal(qv, fit.RefusalMessage(qv, name), asked);
  }
}

std::string WarpListFileText(const Qelvar& qv) {
  std::string out(kHeading);
  out.append(kCrLf);
  const int last = std::min(qv.cfg.UniverseSize, static_cast<int>(qv.db.SectorTable.size()) - 1);
  for (int s = 1; s <= last; ++s)
    if (Partial(qv, s) && !Unknown(qv, s))
      out.append(SectorText(qv, s)).append(" ").append(FileField(qv, s)).append(kCrLf);
  return out;
}

bool ClearWarpListMarks(Qelvar& qv, std::string_view gameName, const std::vector<char>& listed) {
  const std::string name = WarpListFileName(gameName);
  if (!qv.platform.host.FileExists(name)) return true;
  LineSource scx(qv, name);
  std::string line, out;
  bool first = true, cleared = false;
  while (scx.Next(line)) {
    if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // saved by a text editor
    first = false;
    LineSector s = ReadLineSector(qv, line);
    if (s.kind == LineSector::kSector && static_cast<size_t>(s.number) < listed.size() &&
        listed[static_cast<size_t>(s.number)]) {
      cleared = true;
      continue;
    }
    out.append(line).append(kCrLf);
  }
  if (scx.Failed()) {
    ShowMessage(qv, UnreadableFileMessage(name, scx.Error()), 1);
    return false;
  }
  return !cleared || ReplaceWholeFile(qv, name, out);
}

bool WarpListComplete(const Qelvar& qv, int sector) {
  return InTable(qv, sector) && !Unknown(qv, sector) && !Partial(qv, sector);
}

void SetWarpListPartial(Qelvar& qv, int sector, bool partial) {
  if (InTable(qv, sector)) MarkPartial(qv, sector, partial && !Unknown(qv, sector));
}

bool ApplyWarpList(Qelvar& qv, const WarpListUpdate& update) {
  const int s = update.sector;
  if (!InTable(qv, s)) return false;
  const SectorLayout layout = Sectors(qv);
  std::string& record = qv.db.SectorTable[s];
  if (qv.db.SectorFileFields.size() < qv.db.SectorTable.size())
    qv.db.SectorFileFields.resize(qv.db.SectorTable.size());
  std::string& asRead = qv.db.SectorFileFields[s];
  const bool known = !Unknown(qv, s);
  const std::string cls = Mid(record, layout.ClassColumn(), 2);
  std::vector<int> warps = known ? RecordWarps(qv, s) : std::vector<int>();
  if (update.complete) {
    std::vector<int> list;
    for (int w : update.warps)
      if (InUniverse(qv, w) && std::find(list.begin(), list.end(), w) == list.end() &&
          list.size() < kMaxWarps)
        list.push_back(w);
    if (list.empty()) return false;  // the game lists a sector's warps; none is no list
    const bool changed = !known || Partial(qv, s) || list != warps || !asRead.empty();
    record = RecordOf(layout, list, cls);
    ++qv.db.TableVersion;
    asRead.clear();
    MarkPartial(qv, s, false);
    return changed;
  }
  bool changed = false;
  for (int w : update.warps) {
    if (!InUniverse(qv, w) || std::find(warps.begin(), warps.end(), w) != warps.end()) continue;
    if (warps.size() >= kMaxWarps) break;
    warps.push_back(w);
    // The file's own slots may hold warps beyond the universe; the new warp goes behind them too.
    if (!asRead.empty() && WarpList(qv, asRead).size() < kMaxWarps)
      asRead = RTrim(asRead) + " " + layout.Text(w);
    changed = true;
  }
  if (!changed) return false;
  record = RecordOf(layout, warps, cls);
  ++qv.db.TableVersion;
  if (!known) MarkPartial(qv, s, true);
  return true;
}

KnownSectors CountKnownSectors(Qelvar& qv) {
  KnownSectors n;
  const int last = std::min(qv.cfg.UniverseSize, static_cast<int>(qv.db.SectorTable.size()) - 1);
  if (qv.db.DatabaseLoaded == 1) {
    for (int s = 1; s <= last; ++s) {
      if (Unknown(qv, s)) continue;
      ++n.known;
      if (!Partial(qv, s)) ++n.complete;
    }
  }
  const double size = std::max(qv.cfg.UniverseSize, 1);
  qv.db.KnownPercent = static_cast<int>(std::lround(static_cast<double>(n.complete) * 100.0 / size));
  qv.db.SomeWarpsPercent = static_cast<int>(std::lround(static_cast<double>(n.known) * 100.0 / size));
  return n;
}

std::string RecordClass(const Qelvar& qv, int sector) {
  if (!InTable(qv, sector)) return "  ";
  return PadRight(Mid(qv.db.SectorTable[sector], Sectors(qv).ClassColumn(), 2), 2);
}

void SetRecordClass(Qelvar& qv, int sector, std::string_view cls) {
  if (!InTable(qv, sector)) return;
  const SectorLayout layout = Sectors(qv);
  std::string& record = qv.db.SectorTable[sector];
  record.resize(static_cast<size_t>(layout.RecordWidth()), ' ');
  record.replace(static_cast<size_t>(layout.WarpFieldWidth()), 2, PadRight(Left(cls, 2), 2));
  ++qv.db.TableVersion;
}
