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

// Every line of a file in order. The piece after the last CR LF is a line
// only when it holds something (a last line whose CR LF was lost).
std::vector<std::string> FileLines(Qelvar& qv, std::string_view name) {
  std::vector<std::string> lines;
  LineReader reader;
  for (;;) {
    std::string line = ReadNextLine(qv, name, reader);
    if (reader.eof) {
      if (!line.empty()) lines.push_back(std::move(line));
      break;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out.append(line).append(kCrLf);
  return out;
}

int LineSector(std::string_view line) { return std::max(0, SectorField(Left(line, 4))); }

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
    // size: merging into an empty table would overwrite it with less.
    if (qv.db.DatabaseLoaded == 0 && qv.platform.host.FileExists(sectorFile)) return;
    if (qv.db.DatabaseLoaded == 0) {
      CreateEmptySectorTable(qv);
      qv.db.DatabaseLoaded = 1;
    }
  }
  BarText(qv, 171, "Data Now Being Merged - Please wait...", 15, 9);
  int last = std::min(qv.cfg.UniverseSize, static_cast<int>(qv.db.SectorTable.size()) - 1);
  LineReader reader;
  for (;;) {
    std::string line = ReadNextLine(qv, fileName, reader);
    int sector = SectorField(Left(line, 4));
    if (sector >= 1 && sector <= last) {
      std::string rest = Mid(line, 6);
      std::string& record = qv.db.SectorTable[sector];
      if (Left(record, 4) != "   0") {
        // Warps are compared as numbers: a text search would take warp 1 for
        // present in "  15" and drop it.
        // The warp text is rebuilt from the warps the record really has, so a
        // warp appended here is never hidden behind an empty or zero slot.
        std::string warpText = RTrim(CleanWarpField(qv, Left(record, 30)));
        std::vector<int> warps = WarpList(warpText);
        for (int at = 1; at <= static_cast<int>(rest.size()); at += 5) {
          int warp = SectorField(Mid(rest, at, 4));
          if (!InUniverse(qv, warp) || std::find(warps.begin(), warps.end(), warp) != warps.end()) continue;
          if (warps.size() == 6) break;  // a sector has at most six warps
          warps.push_back(warp);
          warpText += (warpText.empty() ? "" : " ") + PadLeft(std::to_string(warp), 4);
        }
        record = PadRight(warpText, 32);
      } else {
        record = CleanWarpField(qv, Left(rest, 30)) + PadRight(Mid(rest, 31, 2), 2);
      }
      record.resize(32, ' ');
    }
    if (reader.eof) break;
  }
  std::string out;
  for (int sector = 1; sector <= last; ++sector) {
    const std::string& record = qv.db.SectorTable[sector];
    if (Left(record, 4) == "   0") continue;
    out.append(PadLeft(std::to_string(sector), 4)).append(" ").append(RTrim(record)).append(kCrLf);
  }
  ReplaceWholeFile(qv, sectorFile, out);
}

void MergePorts(Qelvar& qv, std::string_view fileName, const std::string& game) {
  std::string portFile = game + ".PRT";
  std::vector<std::string> merge = FileLines(qv, fileName);
  if (!qv.platform.host.FileExists(portFile)) {
    ReplaceWholeFile(qv, portFile, JoinLines(merge));
    return;
  }
  std::vector<std::string> ports = FileLines(qv, portFile);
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
