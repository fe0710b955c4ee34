#include "mapper/routes.h"

#include <algorithm>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/universe.h"
#include "ui/screen.h"

namespace {

// A warp record: six slots of a sector number and a blank, then the two
// characters where the sector file keeps a port class (blank here); a record
// of code-0 characters has no warp yet.
constexpr int kSlots = 6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A route record's first line as the plotter reports an error: "]*** Error".
bool IsErrorReport(std::string_view rest) { return LTrim(rest).starts_with("*"); }

std::vector<int> SectorsOf(const std::vector<std::string>& elements, int universeSize) {
  std::vector<int> sectors;
  sectors.reserve(elements.size());
  for (const std::string& e : elements) sectors.push_back(RouteElementSector(e, universeSize));
  return sectors;
}

// The warps already in a record, slot by slot.
std::vector<int> RecordSlots(const SectorLayout& layout, const std::string& record) {
  std::vector<int> warps;
  if (NoWarpKnown(record)) return warps;
  for (int slot = 1; slot <= kSlots; ++slot) {
    std::string text = Mid(record, layout.SlotStart(slot), layout.width);
    int warp = SectorField(text);
    if (warp <= 0) break;
    warps.push_back(warp);
  }
  return warps;
}

// Records the warp from -> to, once. A record holds six warps; a seventh
// (which only a damaged route could give) would run into the class columns
// of the warp file's line and is left out.
void AddWarp(Qelvar& qv, int from, int to) {
  const SectorLayout layout = Sectors(qv);
  std::string& record = qv.db.SectorTable[static_cast<size_t>(from)];
  std::vector<int> warps = RecordSlots(layout, record);
  if (std::find(warps.begin(), warps.end(), to) != warps.end() || warps.size() >= kSlots) return;
  if (warps.empty()) record.assign(static_cast<size_t>(layout.RecordWidth()), ' ');
  const size_t slotWidth = static_cast<size_t>(layout.SlotWidth());
  record.replace(warps.size() * slotWidth, slotWidth, layout.Key(to));
}

void AddRouteWarps(Qelvar& qv, const RouteRecord& route) {
  const int last = static_cast<int>(qv.db.SectorTable.size()) - 1;
  for (size_t i = 0; i + 1 < route.sectors.size(); ++i) {
    const int from = route.sectors[i], to = route.sectors[i + 1];
    // An element that holds no sector breaks the chain: its neighbours are
    // no warp of each other.
    if (from < 1 || to < 1 || from > last || to > last || from == to) continue;
    AddWarp(qv, from, to);
  }
}

}  // namespace

bool NoWarpKnown(std::string_view record) { return record.empty() || record[0] == '\0'; }

int RouteElementSector(std::string_view element, int universeSize) {
  // Blanks or tabs around the element (a file edited elsewhere) do not count.
  const size_t first = element.find_first_not_of(" \t");
  if (first == std::string_view::npos) return 0;
  const std::string text(element.substr(first, element.find_last_not_of(" \t") - first + 1));
  size_t at = 0;
  const bool parenthesised = !text.empty() && text[0] == '(';
  if (parenthesised) at = 1;
  size_t digits = at;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  if (digits == at || digits - at > 9) return 0;
  if (parenthesised) {
    if (digits >= text.size() || text[digits] != ')') return 0;
    ++digits;
  }
  // A number run together with other text ("12abc") is no sector.
  if (digits < text.size() && text[digits] != ' ' && text[digits] != '\t') return 0;
  const int sector = std::stoi(text.substr(at, digits - at - (parenthesised ? 1 : 0)));
  return sector >= 1 && sector <= universeSize ? sector : 0;
}

std::vector<std::string> RouteElements(std::string_view text) {
  std::vector<std::string> elements;
  size_t from = 0;
  for (;;) {
    size_t arrow = text.find('>', from);
    elements.push_back(Trim(text.substr(from, arrow == std::string_view::npos ? text.npos : arrow - from)));
    if (arrow == std::string_view::npos) break;
    from = arrow + 1;
  }
  return elements;
}

bool ReadRoutes(Qelvar& qv, std::string_view fileName, std::vector<RouteRecord>& routes, std::string* error) {
  routes.clear();
  LineSource source(qv, fileName);
  std::string line, text;
  bool inRoute = false, skipping = false;
  const int size = qv.cfg.UniverseSize;
  auto finish = [&] {
    if (inRoute) {
      RouteRecord r;
      r.elements = RouteElements(text);
      r.sectors = SectorsOf(r.elements, size);
      routes.push_back(std::move(r));
    }
    inRoute = false;
    text.clear();
  };
  while (source.Next(line)) {
    if (line.starts_with("]")) {
      finish();
      std::string_view rest = std::string_view(line).substr(1);
      skipping = IsErrorReport(rest);
      if (!skipping) {
        inRoute = true;
        text = rest;
      }
    } else if (line.starts_with("Le")) {
      // A level header: the next route begins at the next record.
      finish();
      skipping = false;
    } else if (skipping) {
      continue;
    } else if (inRoute) {
      // The rest of a row the plotter wrapped (or a line of it that came
      // without its record mark): joined on, the split on ">" takes it apart.
      text += ' ';
      text += line;
    } else if (line.find('>') != std::string::npos && !line.starts_with("<")) {
      inRoute = true;
      text = line;
    }
  }
  finish();
  if (source.Failed()) {
    if (error) *error = source.Error();
    routes.clear();
    return false;
  }
  return true;
}

std::string FarthestSector(Qelvar& qv, std::string_view routeFile) {
  std::vector<RouteRecord> routes;
  ReadRoutes(qv, routeFile, routes, nullptr);
  // The longest route as the plotter would print it on one row; the first of
  // equal length wins.
  const RouteRecord* longest = nullptr;
  std::string longestText;
  for (const RouteRecord& r : routes) {
    if (std::count_if(r.sectors.begin(), r.sectors.end(), [](int s) { return s > 0; }) < 2) continue;
    std::string text;
    for (size_t i = 0; i < r.elements.size(); ++i) text += (i ? " > " : "") + r.elements[i];
    if (!longest || text.size() > longestText.size()) {
      longest = &r;
      longestText = text;
    }
  }
  if (!longest) return "1";
  // A sector a few warps before the route's end: the element that begins
  // within its last 26 characters, after the first ">" there.
  std::string tail = Right(longestText, 26);
  size_t arrow = tail.find('>');
  if (arrow != std::string::npos) {
    std::vector<std::string> rest = RouteElements(tail.substr(arrow + 1));
    int sector = rest.empty() ? 0 : RouteElementSector(rest.front(), qv.cfg.UniverseSize);
    if (sector > 0) return std::to_string(sector);
  }
  // Otherwise the route's last sector.
  for (size_t i = longest->sectors.size(); i-- > 0;)
    if (longest->sectors[i] > 0) return std::to_string(longest->sectors[i]);
  return "1";
}

bool BuildWarpsFromRoutes(Qelvar& qv, std::string_view routeFile, std::string_view gameName, int& loadedCopy,
                          int mode) {
  std::vector<RouteRecord> routes;
  std::string error;
  if (!ReadRoutes(qv, routeFile, routes, &error)) {
    ShowMessage(qv, UnreadableFileMessage(routeFile, error), 1);
    return false;
  }
  DatabaseState& db = qv.db;
  const SectorLayout layout = Sectors(qv);
  const size_t recordWidth = static_cast<size_t>(layout.RecordWidth());
  const std::string noWarpRecord(recordWidth, '\0');
  const size_t tableSize = static_cast<size_t>(std::max(qv.cfg.UniverseSize, 0)) + 1;
  if (mode == 1) {
    loadedCopy = db.DatabaseLoaded;
    db.SectorTable.assign(tableSize, noWarpRecord);
    db.SectorFileFields.assign(tableSize, std::string());
    db.SectorLinesAccepted = 0;
    db.DatabaseLoaded = 0;
  } else if (db.SectorTable.size() != tableSize) {
    // Mode 2 adds to the table mode 1 built; without one it starts empty.
    db.SectorTable.assign(tableSize, noWarpRecord);
  }
  for (const RouteRecord& r : routes) AddRouteWarps(qv, r);
  if (mode != 2) return true;

  std::string out;
  for (size_t s = 1; s < db.SectorTable.size(); ++s) {
    const std::string& record = db.SectorTable[s];
    if (NoWarpKnown(record)) continue;
    out.append(layout.Text(static_cast<int64_t>(s))).append(" ");
    out.append(PadRight(Left(record, static_cast<int>(recordWidth)), static_cast<int>(recordWidth)));
    out.append(kCrLf);
  }
  const bool written = ReplaceWholeFile(qv, std::string(gameName) + ".WRP", out);
  CreatePlaceholderSectorTable(qv);
  db.DatabaseLoaded = 0;
  return written;
}
