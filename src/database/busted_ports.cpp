#include "database/busted_ports.h"

#include <algorithm>

#include "core/qelvar.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/universe.h"
#include "ui/screen.h"

namespace {

constexpr std::string_view kBustedHeader = "** You Have Been Busted At These Ports:";

bool IsBustedHeader(std::string_view line) { return Right(line, 8) == "e Ports:"; }

bool AnyBusted(const Qelvar& qv) {
  return std::any_of(qv.db.BustedFlags.begin(), qv.db.BustedFlags.end(), [](int16_t f) { return f == 1; });
}

}  // namespace

std::string BustedListText(const Qelvar& qv) {
  std::string out;
  std::string line;
  int entries = 0;
  int last = std::min<int>(qv.cfg.UniverseSize, static_cast<int>(qv.db.BustedFlags.size()) - 1);
  for (int sector = 1; sector <= last; ++sector) {
    if (qv.db.BustedFlags[sector] == 0) continue;
    if (entries == 3) {
      out.append(line).append(kCrLf);
      line.clear();
      entries = 0;
    }
    line.append(6, ' ').append(PadLeft(std::to_string(sector), 4));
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
    LineReader reader;
    for (;;) {
      std::string line = ReadNextLine(qv, name, reader);
      // A last line without CR LF is still a line of the file and is kept.
      if (reader.eof && line.empty()) break;
      out.append(line).append(kCrLf);
      if (IsBustedHeader(line)) {
        headerFound = true;
        break;
      }
      if (reader.eof) break;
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
    LineReader reader;
    for (;;) {
      std::string line = ReadNextLine(qv, name, reader);
      if (reader.eof && line.empty()) break;
      if (IsBustedHeader(line)) break;
      out.append(line).append(kCrLf);
      if (reader.eof) break;
    }
    if (ReplaceWholeFile(qv, name, out)) ShowMessage(qv, "All Done!", 0);
  } else {
    ShowMessage(qv, name + " - Was not found. Only those in memory erased.", 1);
  }
  RecreateBustedFlags(qv);
}
