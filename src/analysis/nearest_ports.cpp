#include "analysis/nearest_ports.h"

#include "analysis/analysis_common.h"
#include "analysis/avoided_sectors.h"
#include "core/qelvar.h"
#include "database/db_files.h"
#include "ui/screen.h"

namespace {

constexpr size_t kListSize = 700;  // the start and 699 sectors met
constexpr int kFirstRow = 20;
constexpr int kPageSize = 19;  // rows 20 to 23 full, three on row 24

void DrawPanel(Qelvar& qv) { DrawText(qv, "Sector : Class  (How far away)", 200, 138, 0, 9); }

}  // namespace

std::vector<std::string> NearestPortEntries(Qelvar& qv, int start, int distance, bool avoid) {
  struct Entry {
    int sector;
    std::string text;
  };
  std::vector<Entry> list{{start, SectorText(qv, start)}};
  std::vector<uint8_t> reached(static_cast<size_t>(qv.cfg.UniverseSize) + 1, 0);
  if (InUniverse(qv, start)) reached[start] = 1;
  size_t expanded = 0;
  const std::vector<uint8_t> none;
  const std::vector<uint8_t>& avoided = avoid ? AvoidedSectors(qv) : none;
  for (int level = 1; level <= distance; ++level) {
    const size_t levelEnd = list.size();
    for (; expanded < levelEnd; ++expanded) {
      // An avoided sector is listed, but no route goes on through it.
      const int sector = list[expanded].sector;
      if (expanded > 0 && static_cast<size_t>(sector) < avoided.size() &&
          avoided[static_cast<size_t>(sector)])
        continue;
      const std::string& record = RecordOf(qv, sector);
      for (int slot = 1; slot <= 6; ++slot) {
        int w = SlotNumber(qv, record, slot);
        if (w == 0) break;
        if (!InUniverse(qv, w) || reached[w]) continue;
        reached[w] = 1;
        if (list.size() >= kListSize) continue;  // the list is full
        list.push_back({w, SlotText(qv, record, slot) + " : " + ClassName(ClassCharacter(RecordOf(qv, w))) +
                               " (" + std::to_string(level) + ")"});
      }
    }
  }
  // The class name stands after the sector and " : "; a blank there is no port.
  const size_t classAt = static_cast<size_t>(SectorWidth(qv)) + 3;
  std::vector<std::string> ports;
  for (size_t i = 1; i < list.size(); ++i)
    if (list[i].text.size() > classAt && list[i].text[classAt] != ' ') ports.push_back(list[i].text);
  return ports;
}

void NearestPorts(Qelvar& qv) {
  CheckAvoidedSectors(qv);
  int start = AskSector(qv, "Enter a starting sector:", 157, 48, 370, false, true);
  if (start == 0) return;
  int distance = AskNumber(qv, "Enter distance (max 5) :", 157, 1, 48, 370, 1, 5, false, true);
  if (distance == 0) return;
  DrawResultPanel(qv);
  DrawPanel(qv);
  std::vector<std::string> ports = NearestPortEntries(qv, start, distance);
  ClearMessageBar(qv);
  bool more = PrintPagedColumns(qv, ports, kFirstRow, kPageSize, [&] {
    DrawResultInnerBox(qv);
    DrawPanel(qv);
  });
  if (!more) return;
  DiscardPendingKey(qv);
  long lengthened = 0, blocked = 0;
  if (AnySectorAvoided(qv))
    CompareWithoutAvoids(ports, NearestPortEntries(qv, start, distance, false), lengthened, blocked);
  ShowMessage(qv, "All Done!" + AvoidsNote(lengthened, blocked));
}
