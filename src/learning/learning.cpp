#include "learning/learning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/settings.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/db_files.h"
#include "database/log_scanner.h"
#include "database/merge.h"
#include "database/port_lines.h"
#include "database/warp_lists.h"
#include "terminal/terminal.h"
#include "ui/screen.h"

namespace {

// At most this often the files are brought up to date while play goes on.
constexpr double kSaveTicks = 30 * 18.2;

bool Has(const std::vector<int>& list, int n) { return std::find(list.begin(), list.end(), n) != list.end(); }

double Now(const Qelvar& qv) { return qv.platform.clock.Ticks(); }

// A port-file line of the sector from the fields after its sector.
std::string PortLine(const Qelvar& qv, int sector, const std::string& fields) {
  return SectorText(qv, sector) + " " + fields;
}

// Something new waits for the files; the 30 seconds count from the first of it.
void Changed(Qelvar& qv) {
  LearnState& l = qv.learn;
  if (!l.changed && (l.since < 0 || Now(qv) - l.since >= kSaveTicks)) l.since = Now(qv);
  l.changed = true;
}

// The table is loaded for this game's universe.
bool TableLoaded(const Qelvar& qv) {
  return qv.db.DatabaseLoaded == 1 && static_cast<int>(qv.db.SectorTable.size()) == qv.cfg.UniverseSize + 1;
}

// The table to learn into: the database is loaded when it is not (or made
// empty for a game without a sector file). False while a sector file exists
// that does not load; what is learned then waits for the files.
bool TableReady(Qelvar& qv) { return TableLoaded(qv) || PrepareSectorTable(qv, qv.core.GameName, false); }

void TellBeyondUniverse(Qelvar& qv) {
  if (qv.learn.toldBeyondUniverse) return;
  qv.learn.toldBeyondUniverse = true;
  ShowMessage(
      qv, "Game shows sectors beyond " + std::to_string(qv.cfg.UniverseSize) + " - check the universe size",
      1);
}

// A sector's whole warp list from the game: it replaces what was known.
void LearnWarpList(Qelvar& qv, const SectorSeen& s, bool table) {
  for (int w : s.warps)
    if (!InUniverse(qv, w)) {
      TellBeyondUniverse(qv);
      return;
    }
  LearnState::Sector& learned = qv.learn.sectors[s.sector];
  learned.complete = true;
  learned.warps = s.warps;
  Changed(qv);
  if (table) ApplyWarpList(qv, {s.sector, true, s.warps});
}

// A warp seen on a plotted course: added when it is not known, and a
// sector's list stays what it was, complete or partial.
void LearnWarp(Qelvar& qv, int from, int to, bool table) {
  LearnState::Sector& learned = qv.learn.sectors[from];
  if (!Has(learned.warps, to)) {
    if (learned.warps.size() >= 6) return;  // a sector has at most six warps
    learned.warps.push_back(to);
    Changed(qv);
  }
  if (table) ApplyWarpList(qv, {from, false, {to}});
}

void LearnPortLine(Qelvar& qv, int sector, const std::string& line, bool table) {
  // Kept without the sector's columns, so that a universe size changed
  // before the save still writes them in the game's layout.
  qv.learn.portLines[sector] = line.empty() ? line : Mid(line, Sectors(qv).FieldColumn());
  Changed(qv);
  if (table) SetRecordClass(qv, sector, line.empty() ? std::string("  ") : ClassOfPortLine(qv, line));
}

void LearnStarDock(Qelvar& qv, const SectorSeen& s) {
  std::string text = SectorText(qv, s.sector);
  if (qv.term.PromptTable[16] != text) {
    qv.term.PromptTable[16] = text;
    if (qv.screen.SplitLayout()) RedrawStarDockField(qv);
  }
}

void LearnPort(Qelvar& qv, const SectorSeen& s, bool table) {
  const std::string known = table ? RecordClass(qv, s.sector) : std::string();
  if (s.port == SectorSeen::Port::kNone) {
    // A whole display without a Ports line: there is no port in the sector.
    // The port file may have a line for it that the table does not show
    // (a game whose sector file came after its port file).
    if (known == "P0") return;  // Sol's sector, and the statistics file's Class 0 ports
    auto pending = qv.learn.portLines.find(s.sector);
    if (pending == qv.learn.portLines.end() || !pending->second.empty())
      LearnPortLine(qv, s.sector, "", table);
    return;
  }
  if (s.port != SectorSeen::Port::kShown) return;
  qv.learn.portNames[s.sector] = s.portName;
  if (s.portClass >= 1 && s.portClass <= 8) {
    const std::string cls = "P" + std::to_string(s.portClass);
    // A line already known with these signs keeps its amounts.
    auto pending = qv.learn.portLines.find(s.sector);
    bool same = pending != qv.learn.portLines.end()
                    ? ClassOfPortLine(qv, PortLine(qv, s.sector, pending->second)) == cls
                    : known == cls;
    if (!same) LearnPortLine(qv, s.sector, PortClassText(qv, s.sector, s.portClass), table);
    return;
  }
  // Class 0 and the StarDock are no trading classes: the game-statistics
  // file keeps them, as the capture-log scanner writes them.
  std::string entry =
      SpecialPortEntry(SectorText(qv, s.sector), s.portsLine, s.warpsShown ? s.warpsText : "");
  if (entry.empty()) return;
  entry.erase(0, static_cast<size_t>(SectorWidth(qv)));  // the sector goes in front when it is written
  auto old = qv.learn.foundEntries.find(s.sector);
  if (old == qv.learn.foundEntries.end() || old->second != entry) {
    qv.learn.foundEntries[s.sector] = entry;
    Changed(qv);
  }
  if (s.portClass == 9) {
    LearnStarDock(qv, s);
  } else if (table) {
    SetRecordClass(qv, s.sector, "P0");
  }
}

void LearnCommerce(Qelvar& qv, const CommerceSeen& c, bool table) {
  if (!InUniverse(qv, c.sector)) return;
  // The prompt named the sector; the report names the port. A report whose
  // port is not the one the sector's display named is not taken.
  auto name = qv.learn.portNames.find(c.sector);
  if (name != qv.learn.portNames.end() && name->second != c.portName) return;
  std::array<PortProduct, 3> products;
  for (size_t k = 0; k < 3; ++k)
    products[k] = {c.products[k].buys, c.products[k].amount, c.products[k].percent};
  LearnPortLine(qv, c.sector, PortReportText(qv, c.sector, products), table);
}

void Learn(Qelvar& qv, const GameTextSeen& seen) {
  // KNOWN shows once the learning has the database, and then whenever it changes.
  const int before = TableLoaded(qv) ? qv.db.KnownPercent : -1;
  const bool table = TableReady(qv);
  for (const SectorSeen& s : seen.sectors) {
    if (!InUniverse(qv, s.sector)) {
      TellBeyondUniverse(qv);
      continue;
    }
    ++qv.learn.displays;
    if (s.warpsShown) LearnWarpList(qv, s, table);
    LearnPort(qv, s, table);
  }
  for (const RouteSeen& r : seen.routes) {
    if (!std::all_of(r.sectors.begin(), r.sectors.end(), [&](int s) { return InUniverse(qv, s); })) {
      TellBeyondUniverse(qv);
      continue;
    }
    for (size_t i = 0; i + 1 < r.sectors.size(); ++i) LearnWarp(qv, r.sectors[i], r.sectors[i + 1], table);
    qv.learn.hops += static_cast<long>(r.sectors.size()) - 1;
  }
  for (const CommerceSeen& c : seen.commerce) LearnCommerce(qv, c, table);
  for (const PortLineSeen& p : seen.portLines)
    if (InUniverse(qv, p.sector)) LearnPortLine(qv, p.sector, p.line, table);
  qv.learn.portReports += static_cast<long>(seen.commerce.size() + seen.portLines.size());
  if (table) {
    CountKnownSectors(qv);
    if (qv.db.KnownPercent != before && qv.screen.SplitLayout()) RedrawPercentField(qv, true);
  }
}

}  // namespace

namespace {
bool LearnZero(const Qelvar& qv) { return Trim(ConfigSetting(qv, "learn")) == "0"; }
}  // namespace

bool LearningOn(const Qelvar& qv) { return qv.learn.asked || !LearnZero(qv); }

void LearnLine(Qelvar& qv) {
  LearnState& l = qv.learn;
  if (qv.core.GameName.empty()) return;
  l.seen.sectors.clear();
  l.seen.routes.clear();
  l.seen.commerce.clear();
  l.seen.portLines.clear();
  // Most lines show nothing; the setting is looked at only for those that do.
  l.reader.Line(qv.term.LineBuffer, SectorWidth(qv), l.seen);
  try {
    if (!l.seen.Empty() && LearningOn(qv)) Learn(qv, l.seen);
    SaveLearnedWhenDue(qv);
  } catch (const std::exception& e) {
    ShowMessage(qv, Left(std::string("Learning: ") + e.what(), 79), 1);
  }
}

void SaveLearned(Qelvar& qv) {
  LearnState& l = qv.learn;
  if (l.saving || qv.core.GameName.empty()) return;
  if (l.sectors.empty() && l.portLines.empty() && l.foundEntries.empty()) return;
  l.saving = true;
  const std::string game = qv.core.GameName;
  try {
    if (!l.sectors.empty()) {
      std::vector<WarpListUpdate> updates;
      updates.reserve(l.sectors.size());
      for (const auto& [sector, learned] : l.sectors)
        updates.push_back({sector, learned.complete, learned.warps});
      if (MergeWarpLists(qv, game, updates)) l.sectors.clear();
    }
    if (!l.portLines.empty()) {
      std::map<int, std::string> lines;
      for (const auto& [sector, fields] : l.portLines)
        lines[sector] = fields.empty() ? fields : PortLine(qv, sector, fields);
      if (StorePortLines(qv, game, lines)) l.portLines.clear();
    }
    if (!l.foundEntries.empty()) {
      std::vector<std::string> entries;
      for (const auto& [sector, entry] : l.foundEntries) entries.push_back(SectorText(qv, sector) + entry);
      if (StoreFoundEntries(qv, game, entries)) l.foundEntries.clear();
    }
  } catch (const std::exception& e) {
    ShowMessage(qv, Left(std::string("Learning: ") + e.what(), 79), 1);
  }
  // What could not be written stays for the next load, drop or exit, or for
  // the next save after something new is learned: a file that cannot be
  // read is not tried every 30 seconds with a message each time.
  l.changed = false;
  l.since = Now(qv);
  l.saving = false;
}

void LeaveLearnedGame(Qelvar& qv) {
  SaveLearned(qv);
  // What could not be written was told by the save; none of it is the next game's.
  qv.learn = LearnState();
}

void SaveLearnedWhenDue(Qelvar& qv) {
  LearnState& l = qv.learn;
  if (l.changed && Now(qv) - l.since >= kSaveTicks) SaveLearned(qv);
}

int MsUntilLearnedDue(const Qelvar& qv) {
  const LearnState& l = qv.learn;
  if (!l.changed) return -1;
  const double ticks = l.since + kSaveTicks - Now(qv);
  return ticks <= 0 ? 0 : static_cast<int>(std::ceil(ticks * 1000 / 18.2));
}

namespace {

bool ReadBytes(const std::string& name, std::string& bytes, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) {
    error = "a folder";
    return false;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    error = std::filesystem::exists(name, ec) ? "not readable" : "not found";
    return false;
  }
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (in.bad()) {
    error = "read error";
    return false;
  }
  return true;
}

void Feed(Qelvar& qv, std::string_view text) {
  for (const char& c : text) TerminalFeed(qv, std::string_view(&c, 1));
}

// Our recording keeps every line feed the game sent on a line of its own
// ("\n" and the CR LF the recorder ends each line with); any other file is
// the text as a terminal received it or as a log kept it.
bool IsRecording(std::string_view bytes) {
  return bytes.starts_with("\n\r\n") || bytes.find("\r\n\n\r\n") != std::string_view::npos;
}

void FeedFile(Qelvar& qv, std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);  // a text editor's byte-order mark
  if (IsRecording(bytes)) {
    // As playback reads it: a line ends only at the CR LF the recorder wrote.
    while (!bytes.empty()) {
      size_t end = bytes.find("\r\n");
      Feed(qv, bytes.substr(0, end));
      if (end == std::string_view::npos) break;
      bytes.remove_prefix(end + 2);
    }
  } else if (bytes.find('\n') == std::string_view::npos) {
    // A log whose lines end with CR alone.
    for (const char& c : bytes) Feed(qv, c == '\r' ? std::string_view("\n") : std::string_view(&c, 1));
  } else {
    Feed(qv, bytes);
  }
  // A last line without its line end is a line too.
  if (!qv.term.LineBuffer.empty()) Feed(qv, "\r\n");
}

}  // namespace

int LearnFromFiles(Qelvar& qv, const std::vector<std::string>& files, std::string& report,
                   std::string& errors) {
  int status = 0;
  LearnState& l = qv.learn;
  l.asked = true;
  for (const std::string& file : files) {
    std::string bytes, error;
    if (!ReadBytes(file, bytes, error)) {
      errors += "qelvar: cannot read " + file + " (" + error + ")\n";
      status = 1;
      continue;
    }
    const long displays = l.displays, hops = l.hops, ports = l.portReports;
    try {
      FeedFile(qv, bytes);
    } catch (const std::exception& e) {
      errors += "qelvar: " + file + ": " + e.what() + "\n";
      status = 1;
    }
    report += file + ": " + std::to_string(l.displays - displays) + " sector displays and reports, " +
              std::to_string(l.hops - hops) + " warps from courses, " +
              std::to_string(l.portReports - ports) + " port reports\n";
  }
  SaveLearned(qv);
  SaveBustedPorts(qv, qv.core.GameName);
  if (!l.sectors.empty() || !l.portLines.empty() || !l.foundEntries.empty()) {
    errors += "qelvar: not everything learned could be written to the files of " + qv.core.GameName + "\n";
    status = 1;
  }
  if (LearnZero(qv))
    report +=
        qv.core.GameName + ".cfg says learn=0, which holds during play: these files were learned as asked\n";
  const KnownSectors known = CountKnownSectors(qv);
  report += qv.core.GameName + ": ";
  if (known.known == 1)
    report += std::string("1 sector with warps, ") + (known.complete == 1 ? "complete" : "not complete");
  else
    report += std::to_string(known.known) + " sectors with warps, " + std::to_string(known.complete) +
              " of them complete";
  if (!qv.term.PromptTable[16].empty()) report += "; StarDock in sector " + Trim(qv.term.PromptTable[16]);
  report += "\n";
  return status;
}
