#include "database/universe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/port_lines.h"
#include "database/warp_lists.h"
#include "ui/screen.h"

namespace {

void SetClass(const SectorLayout& layout, std::string& record, std::string_view cls) {
  record.resize(static_cast<size_t>(layout.RecordWidth()), ' ');
  record.replace(static_cast<size_t>(layout.WarpFieldWidth()), 2, cls);
}

// What the loader and the start-up read take from GAME.DAT: the StarDock
// sector, the first three Class 0 sectors (full load only) and the busted ports.
void ReadStatistics(Qelvar& qv, std::string_view gameName, bool startup) {
  std::string name = std::string(gameName) + ".DAT";
  if (!qv.platform.host.FileExists(name)) return;
  LineSource dat(qv, name);
  // A found entry is the sector in W columns, " :" and the name field.
  const int width = SectorWidth(qv);
  int classZeroCount = 0;
  std::string line;
  while (dat.Next(line)) {
    if (Mid(line, 18, 5) == "e Pla") {
      std::string entry;
      while (dat.Next(entry) && Right(entry, 3) != "---") {
        if (Mid(entry, width + 4, 17) == "Stardock, Class 9") {
          qv.term.PromptTable[16] = Left(entry, width);
        } else if (!startup && InStr(entry, "Class 0") > 0) {
          int sector = SectorField(Left(entry, width));
          if (!InUniverse(qv, sector)) continue;
          ++classZeroCount;
          if (classZeroCount <= 3) qv.db.ClassZeroSectors[classZeroCount] = static_cast<int16_t>(sector);
        }
      }
    } else if (Right(line, 8) == "e Ports:") {
      // The last section: every line to the end of the file. The writers put
      // an empty line after the header, which the start-up read skips.
      if (startup && !dat.Next(line)) break;
      while (dat.Next(line)) ReadBustedListLine(qv, line);
      break;
    }
  }
  if (dat.Failed()) ShowMessage(qv, UnreadableFileMessage(name, dat.Error()), 1);
}

}  // namespace

void RecreateBustedFlags(Qelvar& qv) {
  qv.db.BustedFlags.assign(std::max(qv.cfg.UniverseSize, 0) + 1, 0);
  qv.db.KeptBusts.clear();
}

void CreateEmptySectorTable(Qelvar& qv) {
  qv.db.SectorTable.assign(std::max(qv.cfg.UniverseSize, 0) + 1, Sectors(qv).UnknownRecord());
  ++qv.db.TableVersion;
  qv.db.SectorFileFields.assign(qv.db.SectorTable.size(), std::string());
  qv.db.SkippedSectorLines.clear();
  qv.db.SectorLinesAccepted = 0;
  qv.db.PartialLists.assign(qv.db.SectorTable.size(), 0);
}

void CreatePlaceholderSectorTable(Qelvar& qv) {
  qv.db.SectorTable.assign(2, Sectors(qv).UnknownRecord());
  ++qv.db.TableVersion;
  qv.db.SectorFileFields.assign(2, std::string());
  qv.db.SkippedSectorLines.clear();
  qv.db.SectorLinesAccepted = 0;
  qv.db.PartialLists.assign(2, 0);
}

void StoreWarpField(Qelvar& qv, int sector, std::string_view field, std::string_view portClass) {
  const SectorLayout layout = Sectors(qv);
  const size_t fieldWidth = static_cast<size_t>(layout.WarpFieldWidth());
  field = field.substr(0, std::min(field.size(), fieldWidth));
  std::string& record = qv.db.SectorTable[sector];
  std::string& asRead = qv.db.SectorFileFields[sector];
  ++qv.db.TableVersion;
  // "   0" in the first slot marks a sector not yet explored, whatever follows.
  if (UnexploredField(qv, field)) {
    record = layout.UnknownRecord();
    asRead.clear();
    return;
  }
  // Built in the record's own memory: the loader does this for every line.
  CleanWarpFieldInto(qv, field, record);
  const std::string_view cls = portClass.substr(0, std::min<size_t>(portClass.size(), 2));
  record.append(cls).append(2 - cls.size(), ' ');
  // The field as read, blank-padded to its width, is what the record holds
  // unless the record had to leave something out.
  const bool same = record.compare(0, field.size(), field) == 0 &&
                    record.find_first_not_of(' ', field.size()) >= fieldWidth;
  if (same)
    asRead.clear();
  else
    asRead = RTrim(field);
}

void LoadUniverseDatabase(Qelvar& qv, std::string_view gameName, int& percent, bool asked) {
  if (qv.db.beforeLoad) qv.db.beforeLoad(qv);
  qv.db.DatabaseLoaded = 0;
  qv.db.sectorFileRefusal.clear();
  percent = 0;
  qv.db.KnownPercent = 0;
  qv.db.SomeWarpsPercent = 0;
  std::string game(gameName);
  std::string sectorFile = game + ".SCT";
  const SectorLayout layout = Sectors(qv);
  if (qv.platform.host.FileExists(sectorFile)) {
    BarText(qv, 171, "Data Now Being Loaded - Please wait...", 14, 9);
    CreateEmptySectorTable(qv);
    qv.db.DatabaseLoaded = 1;
    ProgressBar bar;
    StartLoadProgressBar(qv, bar, FileLength(qv, sectorFile));
    LineSource sct(qv, sectorFile);
    SectorFileFit fit;
    long count = 0;
    std::string line;
    while (sct.Next(line)) {
      AdvanceLoadProgressBar(qv, bar, line);
      LineSector s = ReadLineSector(qv, line);
      if (!fit.Count(s)) {
        // Kept as read, so that a rewrite of the file loses none of them.
        if (s.kind != LineSector::kNone) qv.db.SkippedSectorLines.push_back(line);
        continue;
      }
      ++count;
      StoreWarpField(qv, static_cast<int>(s.number), Mid(line, layout.FieldColumn(), layout.WarpFieldWidth()),
                     "  ");
    }
    FinishLoadProgressBar(qv, bar);
    if (sct.Failed() || fit.OtherLayout()) {
      // Part of a sector file is not the sector file, and one laid out for
      // another universe size is not this one's: nothing may be built on it.
      CreatePlaceholderSectorTable(qv);
      qv.db.DatabaseLoaded = 0;
      if (sct.Failed()) {
        qv.db.sectorFileRefusal = "could not be read";
        ShowMessage(qv, UnreadableFileMessage(sectorFile, sct.Error()), 1);
      } else {
        qv.db.sectorFileRefusal = "refused";
        TellRefusal(qv, fit.RefusalMessage(qv, sectorFile), asked);
      }
    } else {
      qv.db.SectorLinesAccepted = count + static_cast<long>(qv.db.SkippedSectorLines.size());
      // KNOWN counts the sectors whose lists are complete.
      ReadWarpListFile(qv, game, asked);
      const KnownSectors known = CountKnownSectors(qv);
      const long complete = count - (known.known - known.complete);
      if (qv.cfg.UniverseSize > 0)
        percent = static_cast<int>(std::lround(static_cast<double>(complete) * 100.0 / qv.cfg.UniverseSize));
      if (fit.Skipped() > 0) ShowMessage(qv, fit.SkippedMessage(qv, sectorFile), 1);
    }
  } else {
    CreatePlaceholderSectorTable(qv);
  }
  qv.db.KnownPercent = percent;
  RecreateBustedFlags(qv);
  qv.db.ClassZeroSectors = {};
  ReadStatistics(qv, game, false);
  if (qv.db.DatabaseLoaded == 0) return;

  ++qv.db.TableVersion;  // the classes below
  for (int i = 1; i <= 3; ++i)
    if (qv.db.ClassZeroSectors[i] != 0) SetClass(layout, qv.db.SectorTable[qv.db.ClassZeroSectors[i]], "P0");
  SetClass(layout, qv.db.SectorTable[1], "P0");

  std::string portFile = game + ".PRT";
  if (qv.platform.host.FileExists(portFile)) {
    ProgressBar bar;
    StartLoadProgressBar(qv, bar, FileLength(qv, portFile));
    LineSource prt(qv, portFile);
    SectorFileFit fit;
    // The classes of the port file are set once the whole file is known to
    // be laid out for this universe.
    std::vector<std::pair<int, std::string>> classes;
    std::string line;
    while (prt.Next(line)) {
      AdvanceLoadProgressBar(qv, bar, line);
      LineSector s = ReadLineSector(qv, line);
      // Port lines beyond the universe are ignored: they belong to another game size.
      if (fit.Count(s)) classes.emplace_back(static_cast<int>(s.number), ClassOfPortLine(qv, line));
    }
    FinishLoadProgressBar(qv, bar);
    if (prt.Failed()) {
      ShowMessage(qv, UnreadableFileMessage(portFile, prt.Error()), 1);
    } else if (fit.OtherLayout()) {
      TellRefusal(qv, fit.RefusalMessage(qv, portFile), asked);
    } else {
      for (const auto& [sector, cls] : classes) SetClass(layout, qv.db.SectorTable[sector], cls);
      if (fit.Skipped() > 0) ShowMessage(qv, fit.SkippedMessage(qv, portFile), 1);
    }
  }
  ClearMessageBar(qv);
}

void ReloadUniverseDatabase(Qelvar& qv) {
  SaveBustedPorts(qv, qv.core.GameName);
  LoadUniverseDatabase(qv, qv.core.GameName, qv.db.KnownPercent);
  if (qv.screen.SplitLayout()) {
    RedrawPercentField(qv, true);
    RedrawStarDockField(qv);
  }
}

void ReadStartupStatistics(Qelvar& qv, std::string_view gameName) {
  qv.term.PromptTable[16].clear();
  RecreateBustedFlags(qv);
  ReadStatistics(qv, gameName, true);
}

void StartLoadProgressBar(Qelvar& qv, ProgressBar& bar, long fileLength) {
  bar = {};
  bar.active = qv.screen.TerminalBottomRow == 24;
  bar.stepSize = fileLength / 81;
}

void AdvanceLoadProgressBar(Qelvar& qv, ProgressBar& bar, std::string_view line) {
  if (!bar.active) return;
  bar.accumulator.append(line);
  long excess = static_cast<long>(bar.accumulator.size()) - bar.stepSize;
  if (excess <= 0) return;
  ++bar.counter;
  int x = 184 + bar.counter;
  if (x <= 267) qv.platform.display.Line(x, 212, x, 222, 12);
  bar.accumulator = Right(bar.accumulator, static_cast<int>(excess + 1));
}

void FinishLoadProgressBar(Qelvar& qv, ProgressBar& bar) {
  if (!bar.active) return;
  if (!bar.accumulator.empty())
    for (int x = 184 + bar.counter; x <= 266; ++x) qv.platform.display.Line(x, 212, x, 222, 12);
  qv.platform.display.FillBox(185, 212, 267, 222, 3);
  bar = {};
}
