#include "database/universe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qelvar.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "terminal/capture.h"
#include "ui/screen.h"
#include "ui/text_exit.h"

namespace {

const std::string kUnknownRecord = std::string("   0").append(28, ' ');

void SetClass(std::string& record, std::string_view cls) {
  record.resize(32, ' ');
  record.replace(30, 2, cls);
}

// The port's class from the sign characters of its three product fields
// ("-" buys, anything else sells); a line without a sign in column 6 is not a
// port line and clears the class.
std::string ClassFromSigns(std::string_view line) {
  std::string c6 = Mid(line, 6, 1);
  if (c6 != "-" && c6 != " ") return "  ";
  bool ore = c6 == "-";
  bool org = Mid(line, 18, 1) == "-";
  bool equ = Mid(line, 30, 1) == "-";
  static const char* const kTable[8] = {"P7", "P4", "P5", "P3", "P6", "P2", "P1", "P8"};
  return kTable[(ore ? 4 : 0) + (org ? 2 : 0) + (equ ? 1 : 0)];
}

// What the loader and the start-up read take from GAME.DAT: the StarDock
// sector, the first three Class 0 sectors (full load only) and the busted ports.
void ReadStatistics(Qelvar& qv, std::string_view gameName, bool startup) {
  std::string name = std::string(gameName) + ".DAT";
  if (!qv.platform.host.FileExists(name)) return;
  LineSource dat(qv, name);
  int classZeroCount = 0;
  std::string line;
  while (dat.Next(line)) {
    if (Mid(line, 18, 5) == "e Pla") {
      std::string entry;
      while (dat.Next(entry) && Right(entry, 3) != "---") {
        if (Mid(entry, 8, 17) == "Stardock, Class 9") {
          qv.term.PromptTable[16] = Left(entry, 4);
        } else if (!startup && InStr(entry, "Class 0") > 0) {
          int sector = SectorField(Left(entry, 4));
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

void AbortForUniverseSize(Qelvar& qv) {
  // Nothing the player captured or recorded may be lost on the way out.
  qv.platform.line.Close();
  CloseCaptureAndRecording(qv);
  qv.db.DatabaseLoaded = 0;
  CreatePlaceholderSectorTable(qv);
  // The run ends here, the message held on the screen for a player at the window.
  EndOnTextScreen(qv,
                  {"Program aborted! You have specified an incorrect number",
                   "of sectors for this universe. Use Configuration Menu to", "specify the correct amount."},
                  1);
}

}  // namespace

void RecreateBustedFlags(Qelvar& qv) {
  qv.db.BustedFlags.assign(std::max(qv.cfg.UniverseSize, 0) + 1, 0);
  qv.db.KeptBusts.clear();
}

void CreateEmptySectorTable(Qelvar& qv) {
  qv.db.SectorTable.assign(std::max(qv.cfg.UniverseSize, 0) + 1, kUnknownRecord);
  qv.db.SectorFileFields.assign(qv.db.SectorTable.size(), std::string());
  qv.db.SectorLinesAccepted = 0;
}

void CreatePlaceholderSectorTable(Qelvar& qv) {
  qv.db.SectorTable.assign(2, kUnknownRecord);
  qv.db.SectorFileFields.assign(2, std::string());
  qv.db.SectorLinesAccepted = 0;
}

void StoreWarpField(Qelvar& qv, int sector, std::string_view field, std::string_view portClass) {
  std::string raw = PadRight(Left(field, 30), 30);
  std::string& record = qv.db.SectorTable[sector];
  std::string& asRead = qv.db.SectorFileFields[sector];
  // "   0" in the first slot marks a sector not yet explored, whatever follows.
  if (UnexploredField(raw)) {
    record = kUnknownRecord;
    asRead.clear();
    return;
  }
  record = CleanWarpField(qv, raw);
  record.append(PadRight(Left(portClass, 2), 2));
  if (std::string_view(record).substr(0, 30) == raw)
    asRead.clear();
  else
    asRead = RTrim(raw);
}

void LoadUniverseDatabase(Qelvar& qv, std::string_view gameName, int& percent) {
  qv.db.DatabaseLoaded = 0;
  percent = 0;
  qv.db.KnownPercent = 0;
  std::string game(gameName);
  std::string sectorFile = game + ".SCT";
  if (qv.platform.host.FileExists(sectorFile)) {
    BarText(qv, 171, "Data Now Being Loaded - Please wait...", 14, 9);
    CreateEmptySectorTable(qv);
    qv.db.DatabaseLoaded = 1;
    ProgressBar bar;
    StartLoadProgressBar(qv, bar, FileLength(qv, sectorFile));
    LineSource sct(qv, sectorFile);
    long count = 0;
    std::string line;
    while (sct.Next(line)) {
      AdvanceLoadProgressBar(qv, bar, line);
      int sector = SectorField(Left(line, 4));
      if (sector <= 0) continue;
      if (sector > qv.cfg.UniverseSize) {
        AbortForUniverseSize(qv);
        return;
      }
      ++count;
      StoreWarpField(qv, sector, Mid(line, 6, 30), "  ");
    }
    FinishLoadProgressBar(qv, bar);
    if (sct.Failed()) {
      // Part of a sector file is not the sector file: nothing may be built on it.
      CreatePlaceholderSectorTable(qv);
      qv.db.DatabaseLoaded = 0;
      ShowMessage(qv, UnreadableFileMessage(sectorFile, sct.Error()), 1);
    } else {
      qv.db.SectorLinesAccepted = count;
      if (qv.cfg.UniverseSize > 0)
        percent = static_cast<int>(std::lround(static_cast<double>(count) * 100.0 / qv.cfg.UniverseSize));
    }
  } else {
    CreatePlaceholderSectorTable(qv);
  }
  qv.db.KnownPercent = percent;
  RecreateBustedFlags(qv);
  qv.db.ClassZeroSectors = {};
  ReadStatistics(qv, game, false);
  if (qv.db.DatabaseLoaded == 0) return;

  for (int i = 1; i <= 3; ++i)
    if (qv.db.ClassZeroSectors[i] != 0) SetClass(qv.db.SectorTable[qv.db.ClassZeroSectors[i]], "P0");
  SetClass(qv.db.SectorTable[1], "P0");

  std::string portFile = game + ".PRT";
  if (qv.platform.host.FileExists(portFile)) {
    ProgressBar bar;
    StartLoadProgressBar(qv, bar, FileLength(qv, portFile));
    LineSource prt(qv, portFile);
    std::string line;
    while (prt.Next(line)) {
      AdvanceLoadProgressBar(qv, bar, line);
      int sector = SectorField(Left(line, 4));
      // Port lines beyond the universe are ignored: they belong to another game size.
      if (!InUniverse(qv, sector)) continue;
      SetClass(qv.db.SectorTable[sector], ClassFromSigns(line));
    }
    FinishLoadProgressBar(qv, bar);
    if (prt.Failed()) ShowMessage(qv, UnreadableFileMessage(portFile, prt.Error()), 1);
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
