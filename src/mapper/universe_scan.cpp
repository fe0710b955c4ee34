#include "mapper/universe_scan.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "core/text.h"
#include "database/universe.h"
#include "database/warp_lists.h"
#include "mapper/mapper_command.h"
#include "platform/host.h"
#include "terminal/prompts.h"
#include "terminal/terminal.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace {

bool Stopping(Qelvar& qv) { return qv.core.shuttingDown || qv.platform.ShutdownRequested(); }

// The most a report may hold. A real game's sector report of 20,000 sectors
// is about 1 MB; a report that runs far past that is not the game's record of
// a universe, and it is neither kept on disk nor stored.
constexpr size_t kReportLimit = size_t{16} << 20;

enum class Report { Stored, Aborted, NotStored };

// What a report brought: the lines go to a scratch file as they come, and
// the lines that begin with a sector of the universe are counted.
struct ReportFile {
  std::FILE* scratch = nullptr;
  size_t bytes = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  long records = 0;
  std::vector<char> listed;  // by sector: the report has a line for it
};

// One report: the lines the terminal completes while it comes go to a
// scratch file, which replaces `fileName` once the report has ended at the
// interrogation prompt. `records` receives the count of its sector lines,
// and `listed` (when given) a mark for each sector a line begins with.
Report RunReport(Qelvar& qv, const char* command, const std::string& fileName, long* records,
                 std::vector<char>* listed = nullptr) {
  ReportFile report;
  if (listed) report.listed.assign(static_cast<size_t>(std::max(qv.cfg.UniverseSize, 0)) + 1, 0);
  report.scratch = std::tmpfile();
  if (!report.scratch) {
    ShowMessage(qv, "Unable to make a scratch file for " + fileName + " - old file kept", 1);
    return Report::NotStored;
  }
  const int size = qv.cfg.UniverseSize;
  qv.term.scanLine = [&report, size](std::string_view line) {
    if (report.tooLarge || report.writeFailed) return;
    if (report.bytes + line.size() + 2 > kReportLimit) {
      report.tooLarge = true;
      return;
    }
    report.bytes += line.size() + 2;
    if (std::fwrite(line.data(), 1, line.size(), report.scratch) != line.size() ||
        std::fwrite("\r\n", 1, 2, report.scratch) != 2)
      report.writeFailed = true;
    if (const int sector = ReadSector(line, size); sector != 0) {
      ++report.records;
      if (static_cast<size_t>(sector) < report.listed.size()) report.listed[static_cast<size_t>(sector)] = 1;
    }
  };
  // The prompt the last command left on the line is no line of the report.
  qv.term.LineBuffer.clear();
  std::string text = command;
  const bool ended = MapperCommand(qv, text);
  qv.term.scanLine = nullptr;
  Report result = Report::Aborted;
  if (ended) {
    result = Report::NotStored;
    std::string error;
    if (report.tooLarge) {
      ShowMessage(qv,
                  fileName + " not stored: the game's report ran past " + std::to_string(kReportLimit >> 20) +
                      " MB - old file kept",
                  1);
    } else if (report.writeFailed || std::fflush(report.scratch) != 0) {
      ShowMessage(qv, "Unable to write " + fileName + " - old file kept", 1);
    } else {
      std::rewind(report.scratch);
      if (qv.platform.host.WriteFileAtomicFrom(fileName, report.scratch, Host::kSharedFile, &error)) {
        result = Report::Stored;
        *records = report.records;
        if (listed) *listed = std::move(report.listed);
      } else {
        ShowMessage(qv, "Unable to write " + fileName + " - old file kept", 1);
      }
    }
  }
  std::fclose(report.scratch);
  return result;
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
    ShowPassingMessage(qv, "Scan aborted! " + sectorFile + " and " + portFile + " left as they were.");
    return;
  }

  qv.term.WatchMode = 12;
  m.barStep = ScanBarStep(qv.cfg.UniverseSize);
  if (!qv.screen.SplitLayout()) {
    ToggleTerminalLayout(qv);
    // The panel came back from its copy: the help area shows what it showed
    // for the game's menu before.
    RedrawCommandHelp(qv);
  }
  PressButton(qv, 12, 8, 15);
  const Image saved = d.GetImage(0, 0, 639, 200);
  d.FillBox(0, 0, 639, 200, 0);
  DrawStars(qv, 640, 192, 0, 90);
  BarText(qv, 110, "Please wait while your universe is being scanned.", 14, 9);

  m.lineCounter = 0;
  m.barColumn = 184;
  long sectorCount = 0, portCount = 0;
  std::vector<char> listed;
  const Report sectors = RunReport(qv, "{send I}{:}", sectorFile, &sectorCount, &listed);
  Report ports = Report::Aborted;
  if (sectors != Report::Aborted && !Stopping(qv)) {
    ports = RunReport(qv, "{send R}{:}", portFile, &portCount);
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
  // The report is the game's own list of every sector it names: the marks
  // the course plots left on them no longer hold, even where the warps are
  // the same.
  if (sectors == Report::Stored) ClearWarpListMarks(qv, game, listed);
  // New files are loaded at once, so that KNOWN and every feature that reads
  // the database see what the scan brought.
  if (sectors == Report::Stored || ports == Report::Stored) ReloadUniverseDatabase(qv);
  if (sectors == Report::Aborted)
    ShowPassingMessage(qv, "Scan aborted! " + sectorFile + " and " + portFile + " left as they were.");
  else if (ports == Report::Aborted)
    ShowPassingMessage(qv, "Scan aborted! " + portFile + " left as it was.");
  else if (sectors == Report::Stored && ports == Report::Stored)
    ShowPassingMessage(qv, "Scan done: " + std::to_string(sectorCount) + " sectors, " +
                               std::to_string(portCount) + " ports");
}
