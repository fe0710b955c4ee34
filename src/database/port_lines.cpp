#include "database/port_lines.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/width_change.h"
#include "ui/screen.h"

namespace {

// Which products a class buys: fuel ore, organics, equipment.
constexpr bool kBuys[9][3] = {{true, true, true},   {true, true, false},   {true, false, true},
                              {false, true, true},  {false, false, true},  {false, true, false},
                              {true, false, false}, {false, false, false}, {true, true, true}};

// The sector a port line is for (also one beyond the universe, whose line
// keeps its place); 0 for a line that names none.
int64_t PortSector(const Qelvar& qv, std::string_view line) {
  LineSector s = ReadLineSector(qv, line);
  return s.kind == LineSector::kSector || s.kind == LineSector::kBeyond ? s.number : 0;
}

}  // namespace

std::string PortReportText(const Qelvar& qv, int sector, const std::array<PortProduct, 3>& products) {
  std::string line = SectorText(qv, sector) + " ";
  for (const PortProduct& p : products) {
    line += p.buys ? "-" : " ";
    line += PadLeft(std::to_string(std::clamp(p.amount, 0L, 99999L)), 5) + " ";
    line += PadLeft(std::to_string(std::clamp(p.percent, 0, 999)), 3) + "% ";
  }
  return line;
}

std::string PortClassText(const Qelvar& qv, int sector, int portClass) {
  std::string line = SectorText(qv, sector) + " ";
  const int c = std::clamp(portClass, 1, 8);
  for (int k = 0; k < 3; ++k) line += (kBuys[c][k] ? "-" : " ") + std::string(11, ' ');
  return line;
}

bool ClassOnlyPortLine(const Qelvar& qv, std::string_view line) {
  const int from = Sectors(qv).ProductColumn(0);
  return static_cast<int>(line.size()) >= from &&
         Trim(Mid(line, from)).find_first_not_of("- ") == std::string::npos;
}

std::string ClassOfPortLine(const Qelvar& qv, std::string_view line) {
  // "-" buys, anything else sells; a line without a sign where the fuel ore
  // field begins is not a port line and clears the class.
  const SectorLayout layout = Sectors(qv);
  std::string sign = Mid(line, layout.ProductColumn(0), 1);
  if (sign != "-" && sign != " ") return "  ";
  bool ore = sign == "-";
  bool org = Mid(line, layout.ProductColumn(1), 1) == "-";
  bool equ = Mid(line, layout.ProductColumn(2), 1) == "-";
  static const char* const kTable[8] = {"P7", "P4", "P5", "P3", "P6", "P2", "P1", "P8"};
  return kTable[(ore ? 4 : 0) + (org ? 2 : 0) + (equ ? 1 : 0)];
}

bool StorePortLines(Qelvar& qv, std::string_view gameName, const std::map<int, std::string>& lines) {
  const std::string name = std::string(gameName) + ".PRT";
  std::vector<std::string> old;
  if (qv.platform.host.FileExists(name)) {
    LineSource source(qv, name);
    std::string line;
    while (source.Next(line)) old.push_back(std::move(line));
    if (source.Failed()) {
      ShowMessage(qv, UnreadableFileMessage(name, source.Error()), 1);
      return false;
    }
    // Lines of this game's width would be mixed into a file of the other.
    if (RefuseOtherWidth(qv, name, "PRT", old, false)) return false;
  } else if (std::all_of(lines.begin(), lines.end(), [](const auto& kv) { return kv.second.empty(); })) {
    return true;  // no file, and no port to put in one
  }
  std::set<int64_t> inFile;
  for (const std::string& line : old) inFile.insert(PortSector(qv, line));
  std::string out;
  auto next = lines.begin();
  // A port new to the file goes in before the first line of a higher sector;
  // one the file has takes its line's place.
  auto addUpTo = [&](int64_t sector) {
    for (; next != lines.end() && next->first < sector; ++next)
      if (!next->second.empty() && !inFile.contains(next->first)) out.append(next->second).append(kCrLf);
  };
  for (const std::string& line : old) {
    const int64_t sector = PortSector(qv, line);
    if (sector <= 0) {
      out.append(line).append(kCrLf);
      continue;
    }
    addUpTo(sector);
    auto update = sector <= kLargestUniverse ? lines.find(static_cast<int>(sector)) : lines.end();
    if (update == lines.end()) {
      out.append(line).append(kCrLf);
    } else if (!update->second.empty()) {
      const bool keep = ClassOnlyPortLine(qv, update->second) &&
                        ClassOfPortLine(qv, update->second) == ClassOfPortLine(qv, line);
      out.append(keep ? line : update->second).append(kCrLf);
    }
  }
  addUpTo(INT64_MAX);
  std::string before;
  for (const std::string& line : old) before.append(line).append(kCrLf);
  if (out == before) return true;  // nothing new: the file stays as it is
  return ReplaceWholeFile(qv, name, out);
}
