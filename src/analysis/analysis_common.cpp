#include "analysis/analysis_common.h"

#include <algorithm>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/db_files.h"
#include "ui/keys.h"
#include "ui/screen.h"

std::string SectorShort(std::string_view sectorText) { return LTrim(sectorText); }

const std::string& RecordOf(const Qelvar& qv, int sector) {
  // One unknown record per width, the narrow one first.
  static const std::string kUnknown[2] = {SectorLayout{kNarrowSectorWidth}.UnknownRecord(),
                                          SectorLayout{kWideSectorWidth}.UnknownRecord()};
  if (sector < 1 || sector > LastSector(qv)) return kUnknown[Sectors(qv).Shift()];
  return qv.db.SectorTable[sector];
}

int LastSector(const Qelvar& qv) {
  return std::min(qv.cfg.UniverseSize, static_cast<int>(qv.db.SectorTable.size()) - 1);
}

bool IsUnexplored(const Qelvar& qv, std::string_view record) { return Sectors(qv).Unexplored(record); }

int SlotNumber(const Qelvar& qv, std::string_view record, int slot) {
  const SectorLayout layout = Sectors(qv);
  return SectorField(Mid(record, layout.SlotStart(slot), layout.width));
}

std::string SlotText(const Qelvar& qv, std::string_view record, int slot) {
  const SectorLayout layout = Sectors(qv);
  return PadRight(Mid(record, layout.SlotStart(slot), layout.width), layout.width);
}

std::vector<int> RecordWarps(const Qelvar& qv, std::string_view record) {
  std::vector<int> warps;
  for (int slot = 1; slot <= 6; ++slot) {
    int w = SlotNumber(qv, record, slot);
    if (w == 0) break;
    if (InUniverse(qv, w)) warps.push_back(w);
  }
  return warps;
}

char ClassCharacter(std::string_view record) { return record.empty() ? ' ' : record.back(); }

std::string ClassName(char classCharacter) {
  static const char* const kNames[9] = {"", "BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};
  if (classCharacter >= '1' && classCharacter <= '8') return kNames[classCharacter - '0'];
  return std::string(1, classCharacter);
}

int AskNumber(Qelvar& qv, std::string_view prompt, int x, int maxLength, int column, int clearFromX,
              int lowest, int highest, bool clearFirst, bool clearAfter) {
  for (;;) {
    if (clearFirst) ClearMessageBar(qv);
    BarText(qv, x, prompt, 14, 9);
    std::string typed = EditField(qv, maxLength, 43, column, 137, clearFromX);
    if (clearAfter) ClearMessageBar(qv);
    int value = TypedNumber(typed);
    if (value >= lowest && value <= highest) return value;
    // Asking again would wait for ever once the program is shutting down.
    if (qv.core.shuttingDown || qv.platform.ShutdownRequested()) return lowest - 1;
  }
}

int AskSector(Qelvar& qv, std::string_view prompt, int x, int column, int clearFromX, bool clearFirst,
              bool clearAfter) {
  return AskNumber(qv, prompt, x, SectorWidth(qv), column, clearFromX, 1, qv.cfg.UniverseSize, clearFirst,
                   clearAfter);
}

void DiscardPendingKey(Qelvar& qv) {
  Keyboard* keyboard = qv.platform.keyboard.get();
  if (keyboard && keyboard->KeyWaiting()) keyboard->Read();
}

void DrawResultPanel(Qelvar& qv) {
  DrawPanelBox(qv, 0, 130, 639, 70, 15, 8, 7, 0);
  DrawResultInnerBox(qv);
}

void DrawResultInnerBox(Qelvar& qv) { DrawPanelBox(qv, 3, 133, 633, 64, 8, 15, 9, 0); }

bool PrintPagedColumns(Qelvar& qv, const std::vector<std::string>& entries, int firstRow, int pageSize,
                       const std::function<void()>& newPage) {
  Display& d = qv.platform.display;
  int row = firstRow, column = 3, onPage = 0;
  for (const std::string& entry : entries) {
    d.Locate(row, column);
    d.Print(entry, 134);
    column += 20;
    if (column > 63) {
      column = 3;
      ++row;
    }
    if (++onPage == pageSize) {
      d.Locate(24, 67);
      d.Print("<MORE>", 11);
      WaitKey(qv);
      if (qv.core.shuttingDown || qv.platform.ShutdownRequested()) return false;
      if (newPage) newPage();
      row = firstRow;
      column = 3;
      onPage = 0;
    }
  }
  return true;
}

std::string ReportDate(Qelvar& qv) { return qv.platform.clock.Date(); }

std::string RemoveStaleReport(Qelvar& qv, const std::string& file) {
  Host& host = qv.platform.host;
  if (!host.FileExists(file)) return "";
  return host.Remove(file) ? "; old " + file + " removed" : "; the old " + file + " could not be removed";
}
