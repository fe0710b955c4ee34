#include "database/merge.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/universe.h"
#include "database/warp_lists.h"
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

// The sector a port line is sorted by: its number, also one beyond the
// universe (the line is kept in its place); 0 for lines without a sector of
// this layout, which go out where they stand.
int64_t PortLineSector(const Qelvar& qv, std::string_view line) {
  LineSector s = ReadLineSector(qv, line);
  return s.kind == LineSector::kSector || s.kind == LineSector::kBeyond ? s.number : 0;
}

// The slots of a warp field up to its first empty or zero one, as written.
std::vector<std::string> LeadingSlots(const SectorLayout& layout, std::string_view field) {
  std::vector<std::string> slots;
  for (int at = 1; at <= static_cast<int>(field.size()) && slots.size() < 6; at += layout.SlotWidth()) {
    std::string slot = PadLeft(Mid(field, at, layout.width), layout.width);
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
// would take warp 1 for present in "  15" and drop it. True when a warp was
// added.
bool AppendWarps(Qelvar& qv, int sector, std::string_view rest) {
  const SectorLayout layout = Sectors(qv);
  std::string& record = qv.db.SectorTable[sector];
  std::string& asRead = qv.db.SectorFileFields[sector];
  ++qv.db.TableVersion;
  // The record holds only this universe's warps; the file's own slots may
  // hold more (asRead), and the new warps go behind those too.
  std::vector<int> warps = WarpList(qv, CleanWarpField(qv, Left(record, layout.WarpFieldWidth())));
  std::vector<std::string> fileSlots = LeadingSlots(layout, asRead);
  bool changed = false;
  for (int at = 1; at <= static_cast<int>(rest.size()); at += layout.SlotWidth()) {
    int warp = SectorField(Mid(rest, at, layout.width));
    if (!InUniverse(qv, warp) || std::find(warps.begin(), warps.end(), warp) != warps.end()) continue;
    if (warps.size() == 6) break;  // a sector has at most six warps
    warps.push_back(warp);
    if (fileSlots.size() < 6) fileSlots.push_back(layout.Text(warp));
    changed = true;
  }
  std::vector<std::string> slots;
  for (int warp : warps) slots.push_back(layout.Text(warp));
  // The class characters are dropped; the next load restores them from the port file.
  record = PadRight(JoinSlots(slots), layout.RecordWidth());
  if (changed && !asRead.empty()) asRead = JoinSlots(fileSlots);
  return changed;
}

// "1 sector" / "3 sectors".
std::string Counted(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The number of lines of a sector file that begin with a sector number, or
// -1 when the file cannot be read.
long SectorLinesOf(Qelvar& qv, std::string_view name) {
  if (!qv.platform.host.FileExists(name)) return 0;
  LineSource source(qv, name);
  long count = 0;
  std::string line;
  while (source.Next(line))
    if (ReadLineSector(qv, line).kind != LineSector::kNone) ++count;
  return source.Failed() ? -1 : count;
}

// The sectors a merged sector file's own side file names as partial (its
// name with ".SCX"), as sector -> the warps that line was written with.
std::map<int, std::vector<int>> PartialLinesOf(Qelvar& qv, std::string_view fileName) {
  std::map<int, std::vector<int>> partial;
  std::string side = std::string(fileName.substr(0, fileName.rfind('.'))) + ".SCX";
  if (!qv.platform.host.FileExists(side)) return partial;
  const SectorLayout layout = Sectors(qv);
  LineSource source(qv, side);
  std::string line;
  while (source.Next(line)) {
    LineSector s = ReadLineSector(qv, line);
    if (s.kind == LineSector::kSector)
      partial[static_cast<int>(s.number)] =
          WarpList(qv, CleanWarpField(qv, Mid(line, layout.FieldColumn(), layout.WarpFieldWidth())));
  }
  return partial;
}

// Rewrites the sector file and its side file from SectorTable, unless the
// file holds more than the table took in, a file cannot be read or the side
// file is laid out for the other sector width (`asked`: the player's merge,
// not the program's own save of what it learned).
bool RewriteSectorFiles(Qelvar& qv, const std::string& game, bool asked) {
  const std::string sectorFile = game + ".SCT";
  const std::string sideFile = WarpListFileName(game);
  if (qv.db.warpListFileUnread) {
    ShowMessage(qv, UnreadableFileMessage(sideFile, ""), 1);
    return false;
  }
  if (qv.db.warpListFileOtherWidth) {
    TellRefusal(qv, OtherWidthMessage(qv, sideFile), asked);
    return false;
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
    return false;
  }
  const SectorLayout layout = Sectors(qv);
  const int last = std::min(qv.cfg.UniverseSize, static_cast<int>(qv.db.SectorTable.size()) - 1);
  std::string out;
  long written = 0;
  bool anyPartial = false;
  for (int sector = 1; sector <= last; ++sector) {
    const std::string& record = qv.db.SectorTable[sector];
    if (layout.Unexplored(record)) continue;
    const std::string& asRead = qv.db.SectorFileFields[sector];
    const int fieldWidth = layout.WarpFieldWidth();
    std::string field = asRead.empty() ? Left(record, fieldWidth) : PadRight(asRead, fieldWidth);
    out.append(layout.Text(sector))
        .append(" ")
        .append(RTrim(field + Mid(record, fieldWidth + 1, 2)))
        .append(kCrLf);
    ++written;
    anyPartial = anyPartial || !WarpListComplete(qv, sector);
  }
  // The lines of sectors that are none of this universe's, as they were read.
  for (const std::string& line : qv.db.SkippedSectorLines) out.append(line).append(kCrLf);
  written += static_cast<long>(qv.db.SkippedSectorLines.size());
  // The side file first: should the sector file then not be written, the
  // old one's lists read as they did, or as complete where they changed.
  if ((anyPartial || qv.platform.host.FileExists(sideFile)) &&
      !ReplaceWholeFile(qv, sideFile, WarpListFileText(qv)))
    return false;
  if (!ReplaceWholeFile(qv, sectorFile, out)) return false;
  qv.db.SectorLinesAccepted = written;
  return true;
}

void MergeSectors(Qelvar& qv, std::string_view fileName, const std::string& game) {
  if (!PrepareSectorTable(qv, game, true)) return;
  qv.db.SectorFileFields.resize(qv.db.SectorTable.size());
  BarText(qv, 171, "Data Now Being Merged - Please wait...", 15, 9);
  const SectorLayout layout = Sectors(qv);
  int last = std::min(qv.cfg.UniverseSize, static_cast<int>(qv.db.SectorTable.size()) - 1);
  // The whole file is read before anything is merged: one laid out for
  // another universe size is refused, and the table is left as it was.
  std::vector<std::pair<int, std::string>> merged;
  SectorFileFit fit;
  {
    LineSource merge(qv, fileName);
    std::string line;
    while (merge.Next(line)) {
      LineSector s = ReadLineSector(qv, line);
      if (!fit.Count(s) || s.number > last) continue;
      merged.emplace_back(static_cast<int>(s.number), Mid(line, layout.FieldColumn()));
    }
    if (merge.Failed()) {
      ShowMessage(qv, UnreadableFileMessage(fileName, merge.Error()), 1);
      return;
    }
  }
  if (fit.OtherLayout()) {
    ShowMessage(qv, fit.RefusalMessage(qv, fileName), 1);
    return;
  }
  if (fit.Skipped() > 0) ShowMessage(qv, fit.SkippedMessage(qv, fileName), 1);
  // A warp file holds what course plots showed: partial lists. A sector
  // file holds the game's own lists, except where its side file says not.
  const bool warpFile = UpperCase(fileName.substr(fileName.find('.') + 1, 3)) == "WRP";
  const std::map<int, std::vector<int>> partialLines =
      warpFile ? std::map<int, std::vector<int>>() : PartialLinesOf(qv, fileName);
  long added = 0, extended = 0;
  for (const auto& [sector, rest] : merged) {
    const std::string field = Left(rest, layout.WarpFieldWidth());
    auto marked = partialLines.find(sector);
    const bool complete = !warpFile && (marked == partialLines.end() ||
                                        marked->second != WarpList(qv, CleanWarpField(qv, field)));
    const bool known = !layout.Unexplored(qv.db.SectorTable[sector]);
    if (known && !complete) {
      extended += AppendWarps(qv, sector, rest) ? 1 : 0;
    } else {
      // A complete list replaces what was known; the sector keeps its class.
      const std::string before = Left(qv.db.SectorTable[sector], layout.WarpFieldWidth());
      const std::string cls = known ? RecordClass(qv, sector) : Mid(rest, layout.WarpFieldWidth() + 1, 2);
      StoreWarpField(qv, sector, field, cls);
      SetWarpListPartial(qv, sector, !complete);
      if (!known)
        added += layout.Unexplored(qv.db.SectorTable[sector]) ? 0 : 1;
      else if (Left(qv.db.SectorTable[sector], layout.WarpFieldWidth()) != before)
        ++extended;
    }
  }
  const KnownSectors counts = CountKnownSectors(qv);
  if (!RewriteSectorFiles(qv, game, true)) return;
  const std::string into = std::string(fileName) + " merged into " + game + ".SCT: ";
  if (added == 0 && extended == 0)
    ShowMessage(qv, into + "nothing new, " + Counted(counts.known, "sector", "sectors") + " known");
  else
    ShowMessage(qv, into + Counted(added, "new sector", "new sectors") + ", " + std::to_string(extended) +
                        " with new warps");
}

void MergePorts(Qelvar& qv, std::string_view fileName, const std::string& game) {
  std::string portFile = game + ".PRT";
  std::vector<std::string> merge, ports;
  if (!FileLines(qv, fileName, merge)) return;
  auto portLines = [&](const std::vector<std::string>& lines) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return PortLineSector(qv, l) > 0; });
  };
  if (!qv.platform.host.FileExists(portFile)) {
    if (ReplaceWholeFile(qv, portFile, JoinLines(merge)))
      ShowMessage(qv, portFile + " made from " + std::string(fileName) + ": " +
                          Counted(portLines(merge), "port", "ports"));
    return;
  }
  if (!FileLines(qv, portFile, ports)) return;
  // Two port files of different layouts cannot be merged into one.
  for (const auto* file : {&merge, &ports}) {
    SectorFileFit fit;
    for (const std::string& l : *file) fit.Count(ReadLineSector(qv, l));
    if (fit.OtherLayout()) {
      ShowMessage(qv, fit.RefusalMessage(qv, file == &merge ? std::string(fileName) : portFile), 1);
      return;
    }
  }
  auto hasPort = [&](const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return PortLineSector(qv, l) > 0; });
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
  long kept = 0;  // ports of the merge file the game's file already had
  while (i < merge.size() && j < ports.size()) {
    int64_t m = PortLineSector(qv, merge[i]);
    int64_t p = PortLineSector(qv, ports[j]);
    if (p == 0) {
      out.push_back(ports[j++]);
    } else if (m == 0 || m < p) {
      out.push_back(merge[i++]);
    } else {
      out.push_back(ports[j++]);
      if (m == p) {
        ++i;
        ++kept;
      }
    }
  }
  out.insert(out.end(), merge.begin() + i, merge.end());
  out.insert(out.end(), ports.begin() + j, ports.end());
  if (!ReplaceWholeFile(qv, portFile, JoinLines(out))) return;
  ShowMessage(qv, std::string(fileName) + " merged into " + portFile + ": " +
                      Counted(portLines(merge) - kept, "port", "ports") + " added, " + std::to_string(kept) +
                      " already there");
}

}  // namespace

bool PrepareSectorTable(Qelvar& qv, const std::string& game, bool asked) {
  // A table loaded before the universe size was changed is loaded again at
  // the new size: rewriting the sector file from it would drop the sectors
  // above a smaller size, or skip the merge's sectors above a larger one.
  bool otherSize = static_cast<int>(qv.db.SectorTable.size()) != qv.cfg.UniverseSize + 1;
  if (qv.db.DatabaseLoaded == 1 && !otherSize) return true;
  SaveBustedPorts(qv, game);
  int saved = qv.screen.TerminalBottomRow;
  qv.screen.TerminalBottomRow = 40;
  LoadUniverseDatabase(qv, game, qv.db.KnownPercent, asked);
  qv.screen.TerminalBottomRow = saved;
  // A sector file that exists but did not load is one for another universe
  // size, or one that cannot be read: merging into an empty table would
  // overwrite it with less.
  if (qv.db.DatabaseLoaded == 0 && qv.platform.host.FileExists(game + ".SCT")) return false;
  if (qv.db.DatabaseLoaded == 0) {
    CreateEmptySectorTable(qv);
    qv.db.DatabaseLoaded = 1;
  }
  return true;
}

bool MergeWarpLists(Qelvar& qv, std::string_view gameName, const std::vector<WarpListUpdate>& updates) {
  const std::string game(gameName);
  // A sector file written since the load (a scan, another run) is loaded
  // again: the updates are all that is not in it yet.
  if (qv.db.DatabaseLoaded == 1 && SectorLinesOf(qv, game + ".SCT") > qv.db.SectorLinesAccepted)
    qv.db.DatabaseLoaded = 0;
  if (!PrepareSectorTable(qv, game, false)) return false;
  for (const WarpListUpdate& u : updates) ApplyWarpList(qv, u);
  CountKnownSectors(qv);
  return RewriteSectorFiles(qv, game, false);
}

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
  } else {
    ShowMessage(qv, std::string(fileName) + " - only .SCT, .PRT and .WRP files can be merged", 1);
  }
  ClearMessageBar(qv);
}
