#include "database/busted_ports.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/universe.h"
#include "database/width_change.h"
#include "ui/screen.h"

namespace {

constexpr std::string_view kBustedHeader = "** You Have Been Busted At These Ports:";

bool IsBustedHeader(std::string_view line) { return Right(line, 8) == "e Ports:"; }

bool AnyBusted(const Qelvar& qv) {
  return std::any_of(qv.db.BustedFlags.begin(), qv.db.BustedFlags.end(), [](int16_t f) { return f == 1; });
}

}  // namespace

void MarkBusted(Qelvar& qv, int64_t sector) {
  if (InUniverse(qv, sector)) {
    if (qv.db.BustedFlags.size() <= static_cast<size_t>(sector))
      qv.db.BustedFlags.resize(static_cast<size_t>(qv.cfg.UniverseSize) + 1, 0);
    qv.db.BustedFlags[sector] = 1;
  } else if (sector > qv.cfg.UniverseSize) {
    qv.db.KeptBusts.insert(sector);
  }
}

void ReadBustedListLine(Qelvar& qv, std::string_view line) {
  std::string rest = LTrim(line) + " ";
  while (rest.size() >= 2) {
    size_t blank = rest.find(' ');
    std::optional<int64_t> sector = ReadWholeNumber(std::string_view(rest).substr(0, blank));
    if (sector) MarkBusted(qv, *sector);
    size_t next = rest.find_first_not_of(' ', blank);
    rest.erase(0, next == std::string::npos ? rest.size() : next);
  }
}

std::string BustedListText(const Qelvar& qv) {
  // Sectors of this universe from the flags, and those kept from a larger
  // one after them, each once, in ascending order.
  std::set<int64_t> sectors = qv.db.KeptBusts;
  int last = std::min<int>(qv.cfg.UniverseSize, static_cast<int>(qv.db.BustedFlags.size()) - 1);
  for (int sector = 1; sector <= last; ++sector)
    if (qv.db.BustedFlags[sector] != 0) sectors.insert(sector);
  std::string out;
  std::string line;
  int entries = 0;
  for (int64_t sector : sectors) {
    if (entries == 3) {
      out.append(line).append(kCrLf);
      line.clear();
      entries = 0;
    }
    line.append(6, ' ').append(SectorText(qv, sector));
    ++entries;
  }
  out.append(line).append(kCrLf);
  return out;
}

void SaveBustedPorts(Qelvar& qv, std::string_view gameName) {
  if (!AnyBusted(qv)) return;
  std::string name = std::string(gameName) + ".DAT";
  std::string out;
  bool headerFound = false;
  if (qv.platform.host.FileExists(name)) {
    LineSource dat(qv, name);
    std::vector<std::string> lines;
    std::string line;
    // A last line without its line end is still a line of the file and is kept.
    while (dat.Next(line)) lines.push_back(std::move(line));
    if (dat.Failed()) {
      // Unread is not empty: writing the list alone would lose the statistics.
      ShowMessage(qv, UnreadableFileMessage(name, dat.Error()), 1);
      return;
    }
    // The list of this game's width would be mixed into a file of the other.
    if (RefuseOtherWidth(qv, name, "DAT", lines, false)) return;
    for (const std::string& l : lines) {
      out.append(l).append(kCrLf);
      if (IsBustedHeader(l)) {
        headerFound = true;
        break;
      }
    }
  }
  if (!headerFound) out.append(kBustedHeader).append(kCrLf);
  out.append(kCrLf);
  out.append(BustedListText(qv));
  ReplaceWholeFile(qv, name, out);
}

void DeleteBustedPorts(Qelvar& qv, std::string_view gameName) {
  std::string name = std::string(gameName) + ".DAT";
  if (qv.platform.host.FileExists(name)) {
    std::string out;
    LineSource dat(qv, name);
    std::string line;
    while (dat.Next(line) && !IsBustedHeader(line)) out.append(line).append(kCrLf);
    if (dat.Failed())
      ShowMessage(qv, UnreadableFileMessage(name, dat.Error()), 1);
    else if (ReplaceWholeFile(qv, name, out))
      ShowMessage(qv, "All Done!", 0);
  } else {
    ShowMessage(qv, name + " - Was not found. Only those in memory erased.", 1);
  }
  RecreateBustedFlags(qv);
}
