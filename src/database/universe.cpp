#include "database/universe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qelvar.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "terminal/capture.h"
#include "ui/screen.h"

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

// Busted-port list lines: sector numbers separated by blanks.
void TakeBustedLine(Qelvar& qv, std::string_view line) {
  std::string rest = LTrim(line) + " ";
  while (rest.size() >= 2) {
    size_t blank = rest.find(' ');
    int sector = SectorField(std::string_view(rest).substr(0, blank));
    if (InUniverse(qv, sector) && sector < static_cast<int>(qv.db.BustedFlags.size()))
      qv.db.BustedFlags[sector] = 1;
    size_t next = rest.find_first_not_of(' ', blank);
    rest.erase(0, next == std::string::npos ? rest.size() : next);
  }
}

// What the loader and the start-up read take from GAME.DAT: the StarDock
// sector, the first three Class 0 sectors (full load only) and the busted ports.
void ReadStatistics(Qelvar& qv, std::string_view gameName, bool startup) {
  std::string name = std::string(gameName) + ".DAT";
  if (!qv.platform.host.FileExists(name)) return;
  LineReader reader;
  int classZeroCount = 0;
  for (;;) {
    std::string line = ReadNextLine(qv, name, reader);
    if (reader.eof) break;
    if (Mid(line, 18, 5) == "e Pla") {
      for (;;) {
        std::string entry = ReadNextLine(qv, name, reader);
        if (reader.eof || Right(entry, 3) == "---") break;
        if (Mid(entry, 8, 17) == "Stardock, Class 9") {
          qv.term.PromptTable[16] = Left(entry, 4);
        } else if (!startup && InStr(entry, "Class 0") > 0) {
          int sector = SectorField(Left(entry, 4));
          if (!InUniverse(qv, sector)) continue;
          ++classZeroCount;
          if (classZeroCount <= 3) qv.db.ClassZeroSectors[classZeroCount] = static_cast<int16_t>(sector);
        }
      }
      if (reader.eof) break;
    } else if (Right(line, 8) == "e Ports:") {
      // The last section: every line to the end of the file. The writers put
      // an empty line after the header, which the start-up read skips.
      if (startup) {
        ReadNextLine(qv, name, reader);
        if (reader.eof) break;
      }
      for (;;) {
        std::string entry = ReadNextLine(qv, name, reader);
        if (reader.eof) break;
        TakeBustedLine(qv, entry);
      }
      break;
    }
  }
}

void AbortForUniverseSize(Qelvar& qv, LineReader& reader) {
  // Nothing the player captured or recorded may be lost on the way out.
  reader.Close();
  qv.platform.line.Close();
  CloseCaptureAndRecording(qv);
  static const char* const kLines[3] = {"Program aborted! You have specified an incorrect number",
                                        "of sectors for this universe. Use Configuration Menu to",
                                        "specify the correct amount."};
  Display& display = qv.platform.display;
  display.SetTextMode(true);
  for (int i = 0; i < 3; ++i) {
    display.Locate(i + 1, 1);
    display.Print(kLines[i], 7);
    std::fprintf(stderr, "%s\n", kLines[i]);
  }
  qv.db.DatabaseLoaded = 0;
  CreatePlaceholderSectorTable(qv);
  // The run ends here: the screenshot and the logs asked for are written first.
  qv.platform.Finish();
  if (qv.platform.exit) qv.platform.exit(1);
}

}  // namespace

void RecreateBustedFlags(Qelvar& qv) { qv.db.BustedFlags.assign(std::max(qv.cfg.UniverseSize, 0) + 1, 0); }

void CreateEmptySectorTable(Qelvar& qv) {
  qv.db.SectorTable.assign(std::max(qv.cfg.UniverseSize, 0) + 1, kUnknownRecord);
}

void CreatePlaceholderSectorTable(Qelvar& qv) { qv.db.SectorTable.assign(2, kUnknownRecord); }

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
    LineReader reader;
    long count = 0;
    for (;;) {
      std::string line = ReadNextLine(qv, sectorFile, reader);
      if (reader.eof) break;
      AdvanceLoadProgressBar(qv, bar, line);
      int sector = SectorField(Left(line, 4));
      if (sector <= 0) continue;
      if (sector > qv.cfg.UniverseSize) {
        AbortForUniverseSize(qv, reader);
        return;
      }
      ++count;
      std::string& record = qv.db.SectorTable[sector];
      record = CleanWarpField(qv, Mid(line, 6, 30));
      record.append("  ");
    }
    FinishLoadProgressBar(qv, bar);
    if (qv.cfg.UniverseSize > 0)
      percent = static_cast<int>(std::lround(static_cast<double>(count) * 100.0 / qv.cfg.UniverseSize));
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
    LineReader reader;
    for (;;) {
      std::string line = ReadNextLine(qv, portFile, reader);
      if (reader.eof) break;
      AdvanceLoadProgressBar(qv, bar, line);
      int sector = SectorField(Left(line, 4));
      // Port lines beyond the universe are ignored: they belong to another game size.
      if (!InUniverse(qv, sector)) continue;
      SetClass(qv.db.SectorTable[sector], ClassFromSigns(line));
    }
    FinishLoadProgressBar(qv, bar);
  }
  ClearMessageBar(qv);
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
