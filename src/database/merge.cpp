#include "database/merge.h"

#include <algorithm>
#include <vector>

#include "core/qelvar.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/universe.h"
#include "ui/screen.h"

namespace {

// Every line of a file in order; false (with a message) when the file could
// not be read, for a file read in part is not the file.
bool FileLines(Qelvar& qv, std::string_view name, std::vector<std::string>& lines) {
  lines.clear();
  LineSource source(qv, name);
  std::string line;
  while (source.Next(line)) lines.push_back(std::move(line));
  if (!source.Failed()) return true;
  ShowMessage(qv, UnreadableFileMessage(name, source.Error()), 1);
  return false;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out.append(line).append(kCrLf);
  return out;
}

int LineSector(std::string_view line) { return std::max(0, SectorField(Left(line, 4))); }

// The slots of a warp field up to its first empty or zero one, as written.
std::vector<std::string> LeadingSlots(std::string_view field) {
  std::vector<std::string> slots;
  for (int at = 1; at <= static_cast<int>(field.size()) && slots.size() < 6; at += 5) {
    std::string slot = PadLeft(Mid(field, at, 4), 4);
    if (SectorField(slot) == 0) break;
    slots.push_back(slot);
  }
  return slots;
}

std::string JoinSlots(const std::vector<std::string>& slots) {
  std::string text;
  for (const std::string& slot : slots) text += (text.empty() ? "" : " ") + slot;
  return text;
}

// A merged line for a sector already known: each warp of `rest` the sector
// does not have yet is appended. Warps are compared as numbers: a text search
// would take warp 1 for present in "  15" and drop it.
void AppendWarps(Qelvar& qv, int sector, std::string_view rest) {
  std::string& record = qv.db.SectorTable[sector];
  std::string& asRead = qv.db.SectorFileFields[sector];
  // The record holds only this universe's warps; the file's own slots may
  // hold more (asRead), and the new warps go behind those too.
  std::vector<int> warps = WarpList(CleanWarpField(qv, Left(record, 30)));
  std::vector<std::string> fileSlots = LeadingSlots(asRead);
  bool changed = false;
  for (int at = 1; at <= static_cast<int>(rest.size()); at += 5) {
    int warp = SectorField(Mid(rest, at, 4));
    if (!InUniverse(qv, warp) || std::find(warps.begin(), warps.end(), warp) != warps.end()) continue;
    if (warps.size() == 6) break;  // a sector has at most six warps
    warps.push_back(warp);
    if (fileSlots.size() < 6) fileSlots.push_back(SectorText(warp));
    changed = true;
  }
  std::vector<std::string> slots;
  for (int warp : warps) slots.push_back(SectorText(warp));
  // The class characters are dropped; the next load restores them from the port file.
  record = PadRight(JoinSlots(slots), 32);
  if (changed && !asRead.empty()) asRead = JoinSlots(fileSlots);
}

// The number of lines of a sector file that begin with a sector number, or
// -1 when the file cannot be read.
long SectorLinesOf(Qelvar& qv, std::string_view name) {
  if (!qv.platform.host.FileExists(name)) return 0;
  LineSource source(qv, name);
  long count = 0;
  std::string line;
  while (source.Next(line))
    if (SectorField(Left(line, 4)) > 0) ++count;
  return source.Failed() ? -1 : count;
}

void MergeSectors(Qelvar& qv, std::string_view fileName, const std::string& game) {
  std::string sectorFile = game + ".SCT";
  // A table loaded before the universe size was changed is loaded again at
  // the new size: rewriting the sector file from it would drop the sectors
  // above a smaller size, or skip the merge's sectors above a larger one.
  bool otherSize = static_cast<int>(qv.db.SectorTable.size()) != qv.cfg.UniverseSize + 1;
  if (qv.db.DatabaseLoaded == 0 || otherSize) {
    SaveBustedPorts(qv, game);
    int saved = qv.screen.TerminalBottomRow;
    qv.screen.TerminalBottomRow = 40;
    LoadUniverseDatabase(qv, game, qv.db.KnownPercent);
    qv.screen.TerminalBottomRow = saved;
    // A sector file that exists but did not load is one for another universe
    // size, or one that cannot be read: merging into an empty table would
    // overwrite it with less.
    if (qv.db.DatabaseLoaded == 0 && qv.platform.host.FileExists(sectorFile)) return;
    if (qv.db.DatabaseLoaded == 0) {
      CreateEmptySectorTable(qv);
      qv.db.DatabaseLoaded = 1;
    }
  }
  qv.db.SectorFileFields.resize(qv.db.SectorTable.size());
  BarText(qv, 171, "Data Now Being Merged - Please wait...", 15, 9);
  int last = std::min(qv.cfg.UniverseSize, static_cast<int>(qv.db.SectorTable.size()) - 1);
  LineSource merge(qv, fileName);
  std::string line;
  while (merge.Next(line)) {
    int sector = SectorField(Left(line, 4));
    if (sector < 1 || sector > last) continue;
    std::string rest = Mid(line, 6);
    if (Left(qv.db.SectorTable[sector], 4) != "   0")
      AppendWarps(qv, sector, rest);
    else
      StoreWarpField(qv, sector, Left(rest, 30), Mid(rest, 31, 2));
  }
  if (merge.Failed()) {
    // The table now holds part of a merge: the next feature loads it again.
    qv.db.DatabaseLoaded = 0;
    ShowMessage(qv, UnreadableFileMessage(fileName, merge.Error()), 1);
    return;
  }
  // The rewrite holds one line per known sector of the table: a file with
  // more sector lines than the table took in (changed since the load, or read
  // in part) would lose sectors.
  long inFile = SectorLinesOf(qv, sectorFile);
  if (inFile < 0 || inFile > qv.db.SectorLinesAccepted) {
    qv.db.DatabaseLoaded = 0;
    ShowMessage(qv,
                inFile < 0 ? UnreadableFileMessage(sectorFile, "")
                           : sectorFile + " holds sectors that were not loaded - file left as it is",
                1);
    return;
  }
  std::string out;
  long written = 0;
  for (int sector = 1; sector <= last; ++sector) {
    const std::string& record = qv.db.SectorTable[sector];
    if (Left(record, 4) == "   0") continue;
    const std::string& asRead = qv.db.SectorFileFields[sector];
    std::string field = asRead.empty() ? Left(record, 30) : PadRight(asRead, 30);
    out.append(SectorText(sector)).append(" ").append(RTrim(field + Mid(record, 31, 2))).append(kCrLf);
    ++written;
  }
  if (ReplaceWholeFile(qv, sectorFile, out)) qv.db.SectorLinesAccepted = written;
}

void MergePorts(Qelvar& qv, std::string_view fileName, const std::string& game) {
  std::string portFile = game + ".PRT";
  std::vector<std::string> merge, ports;
  if (!FileLines(qv, fileName, merge)) return;
  if (!qv.platform.host.FileExists(portFile)) {
    ReplaceWholeFile(qv, portFile, JoinLines(merge));
    return;
  }
  if (!FileLines(qv, portFile, ports)) return;
  auto hasPort = [](const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return LineSector(l) > 0; });
  };
  if (!hasPort(merge) || !hasPort(ports)) {
    ShowMessage(qv, "Corrupted Data Files", 1);
    return;
  }
  // Both files are in ascending sector order; lines without a sector (text,
  // empty lines) go out as they come, and for a sector in both files the
  // game's own line is kept.
  std::vector<std::string> out;
  out.reserve(merge.size() + ports.size());
  size_t i = 0, j = 0;
  while (i < merge.size() && j < ports.size()) {
    int m = LineSector(merge[i]);
    int p = LineSector(ports[j]);
    if (p == 0) {
      out.push_back(ports[j++]);
    } else if (m == 0 || m < p) {
      out.push_back(merge[i++]);
    } else {
      out.push_back(ports[j++]);
      if (m == p) ++i;
    }
  }
  out.insert(out.end(), merge.begin() + i, merge.end());
  out.insert(out.end(), ports.begin() + j, ports.end());
  ReplaceWholeFile(qv, portFile, JoinLines(out));
}

}  // namespace

void MergeDatabase(Qelvar& qv, std::string_view fileName, std::string_view gameName) {
  ClearMessageBar(qv);
  size_t dot = fileName.find('.');
  if (dot == std::string_view::npos) {
    ShowMessage(qv, "Need to specify a .SCT, .PRT, or .WRP file extension", 1);
    return;
  }
  if (!qv.platform.host.FileExists(fileName)) {
    ShowMessage(qv, std::string(fileName) + " - does not exist in current directory.", 1);
    return;
  }
  std::string kind = UpperCase(fileName.substr(dot + 1, 3));
  std::string game(gameName);
  if (kind == "WRP" || kind == "SCT") {
    MergeSectors(qv, fileName, game);
  } else if (kind == "PRT") {
    MergePorts(qv, fileName, game);
  }
  ClearMessageBar(qv);
}
