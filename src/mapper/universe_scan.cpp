#include "mapper/universe_scan.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/qelvar.h"
#include "database/db_files.h"
#include "mapper/mapper_command.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace {

bool Stopping(Qelvar& qv) { return qv.core.shuttingDown || qv.platform.ShutdownRequested(); }

// Everything a scratch file holds, from its start.
bool ReadBack(std::FILE* f, std::string* contents) {
  if (std::fflush(f) != 0 || std::ferror(f)) return false;
  std::rewind(f);
  contents->clear();
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) contents->append(buf, n);
  return !std::ferror(f);
}

enum class Report { Stored, Aborted, NotStored };

// One report: the lines the terminal completes while it comes go to a
// scratch file, which replaces `fileName` once the report has ended at the
// interrogation prompt.
Report RunReport(Qelvar& qv, const char* command, const std::string& fileName) {
  std::FILE* scratch = std::tmpfile();
  if (!scratch) {
    ShowMessage(qv, "Unable to make a scratch file for " + fileName + " - old file kept", 1);
    return Report::NotStored;
  }
  qv.term.scanFile = scratch;
  // The prompt the last command left on the line is no line of the report.
  qv.term.LineBuffer.clear();
  std::string text = command;
  const bool ended = MapperCommand(qv, text);
  qv.term.scanFile = nullptr;
  Report result = Report::Aborted;
  if (ended) {
    std::string contents;
    if (!ReadBack(scratch, &contents))
      ShowMessage(qv, "Unable to write " + fileName + " - old file kept", 1);
    else if (ReplaceWholeFile(qv, fileName, contents))
      result = Report::Stored;
    if (result != Report::Stored) result = Report::NotStored;
  }
  std::fclose(scratch);
  return result;
}

// Leaves the interrogation mode; the game answers with its computer prompt.
void LeaveInterrogation(Qelvar& qv) {
  if (!qv.mapper.interrogating) return;
  qv.term.WatchMode = 0;
  std::string leave = "{send Q}{%9}";
  MapperCommand(qv, leave);
  qv.mapper.interrogating = false;
}

}  // namespace

int ScanBarStep(int universeSize) {
  const long lines = std::lround(universeSize + 0.4 * universeSize);
  return static_cast<int>(std::max(lines / 80, 1L));
}

void UniverseScan(Qelvar& qv) {
  MapperState& m = qv.mapper;
  Display& d = qv.platform.display;
  const std::string game = qv.core.GameName;
  const std::string sectorFile = game + ".SCT", portFile = game + ".PRT";
  if (qv.platform.line.CarrierLost() == 1) {
    ShowMessage(qv, "You need to be on-line to run this feature.", 1);
    return;
  }
  // An ESC left over from an earlier screen must not end this scan.
  qv.macro.AbortKey.clear();
  m.interrogating = false;
  const Interrogation entry = EnterInterrogation(qv);
  if (entry == Interrogation::Refused) return;
  if (entry == Interrogation::Aborted) {
    if (Stopping(qv)) return;
    LeaveInterrogation(qv);
    ShowMessage(qv, "Scan aborted! " + sectorFile + " and " + portFile + " left as they were.");
    return;
  }

  qv.term.WatchMode = 12;
  m.barStep = ScanBarStep(qv.cfg.UniverseSize);
  if (!qv.screen.SplitLayout()) ToggleLayout(qv);
  PressButton(qv, 12, 8, 15);
  const Image saved = d.GetImage(0, 0, 639, 200);
  d.FillBox(0, 0, 639, 200, 0);
  DrawStars(qv, 640, 192, 0, 90);
  BarText(qv, 110, "Please wait while your universe is being scanned.", 14, 9);

  m.lineCounter = 0;
  m.barColumn = 184;
  const Report sectors = RunReport(qv, "{send I}{:}", sectorFile);
  Report ports = Report::Aborted;
  if (sectors != Report::Aborted && !Stopping(qv)) {
    ports = RunReport(qv, "{send R}{:}", portFile);
    for (int hz = 500; hz <= 2000; hz += 250) PlayTone(qv, hz, 1);
    d.FillBox(185, 213, 267, 220, 3);
  }
  qv.term.WatchMode = 0;
  if (Stopping(qv)) return;

  d.PutImage(0, 0, saved);
  ClearMessageBar(qv);
  d.Locate(m.cursorRow, m.cursorCol);
  LeaveInterrogation(qv);
  PressButton(qv, 12, 15, 8);
  qv.term.fg = 7;
  qv.term.bg = 0;
  if (Stopping(qv)) return;
  if (sectors == Report::Aborted)
    ShowMessage(qv, "Scan aborted! " + sectorFile + " and " + portFile + " left as they were.");
  else if (ports == Report::Aborted)
    ShowMessage(qv, "Scan aborted! " + portFile + " left as it was.");
}
