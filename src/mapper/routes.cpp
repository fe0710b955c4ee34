#include "mapper/routes.h"

#include <algorithm>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/universe.h"
#include "database/width_change.h"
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

constexpr std::string_view kHeader = "Level ";
constexpr std::string_view kEndMark = "End of level ";

// The level number after a header's or mark's words: one digit, nothing after it.
int LevelNumber(std::string_view line, std::string_view words) {
  const std::string text = RTrim(line);
  if (!std::string_view(text).starts_with(words) || text.size() != words.size() + 1) return 0;
  const char digit = text.back();
  return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

}  // namespace

std::string LevelHeader(int level) { return std::string(kHeader) + std::to_string(level); }
std::string LevelEndMark(int level) { return std::string(kEndMark) + std::to_string(level); }
int HeaderLevel(std::string_view line) { return LevelNumber(line, kHeader); }
int EndMarkLevel(std::string_view line) { return LevelNumber(line, kEndMark); }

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
    } else if (line.starts_with("Le") || EndMarkLevel(line) != 0) {
      // A level header or closing mark: the next route begins at the next
      // record.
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
  ++db.TableVersion;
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

namespace {

// The sector of a warp-file line of this game's layout, 0 for any other line.
int WarpLineSector(const Qelvar& qv, std::string_view line) {
  const LineSector s = ReadLineSector(qv, line);
  return s.kind == LineSector::kSector ? static_cast<int>(s.number) : 0;
}

// The warps of a warp-file line's record, in slot order, without repeats.
std::vector<int> WarpLineWarps(const Qelvar& qv, std::string_view line) {
  const SectorLayout layout = Sectors(qv);
  std::vector<int> warps;
  for (int w : WarpList(qv, Mid(line, layout.FieldColumn(), layout.WarpFieldWidth())))
    if (InUniverse(qv, w) && std::find(warps.begin(), warps.end(), w) == warps.end()) warps.push_back(w);
  return warps;
}

}  // namespace

bool ReadWarpFile(Qelvar& qv, std::string_view gameName, std::vector<std::vector<int>>& warps,
                  std::string* error) {
  const int size = std::max(qv.cfg.UniverseSize, 0);
  warps.assign(static_cast<size_t>(size) + 1, {});
  LineSource source(qv, std::string(gameName) + ".WRP");
  std::string line;
  while (source.Next(line)) {
    const int sector = WarpLineSector(qv, line);
    if (sector == 0) continue;
    std::vector<int>& list = warps[static_cast<size_t>(sector)];
    for (int w : WarpLineWarps(qv, line))
      if (w != sector && std::find(list.begin(), list.end(), w) == list.end()) list.push_back(w);
  }
  if (source.Failed()) {
    if (error) *error = source.Error();
    return false;
  }
  return true;
}

bool AddWarpsToWarpFile(Qelvar& qv, std::string_view gameName,
                        const std::vector<std::pair<int, int>>& newWarps, std::string_view statusLine,
                        long* added) {
  if (added) *added = 0;
  const std::string warpFile = std::string(gameName) + ".WRP";
  // The file's lines as they are, and the warps of each sector line.
  std::vector<std::string> lines;
  LineSource source(qv, warpFile);
  std::string line;
  while (source.Next(line)) lines.push_back(line);
  if (source.Failed()) {
    ShowMessage(qv, UnreadableFileMessage(warpFile, source.Error()), 1);
    return false;
  }
  // Lines of this game's width would be mixed into a file of the other.
  if (RefuseOtherWidth(qv, warpFile, "WRP", lines, true)) return false;
  const SectorLayout layout = Sectors(qv);
  const int size = std::max(qv.cfg.UniverseSize, 0);
  std::vector<std::vector<int>> warps(static_cast<size_t>(size) + 1);
  std::vector<char> hasLine(static_cast<size_t>(size) + 1, 0);
  for (const std::string& l : lines) {
    const int sector = WarpLineSector(qv, l);
    if (sector == 0) continue;
    hasLine[static_cast<size_t>(sector)] = 1;
    std::vector<int>& list = warps[static_cast<size_t>(sector)];
    for (int w : WarpLineWarps(qv, l))
      if (list.size() < kSlots && std::find(list.begin(), list.end(), w) == list.end()) list.push_back(w);
  }
  long count = 0;
  for (auto [from, to] : newWarps) {
    if (from < 1 || to < 1 || from > size || to > size || from == to) continue;
    std::vector<int>& list = warps[static_cast<size_t>(from)];
    if (list.size() >= kSlots || std::find(list.begin(), list.end(), to) != list.end()) continue;
    list.push_back(to);
    ++count;
  }
  // A line as level 3 writes it: the sector, a blank, the whole record.
  auto sectorLine = [&](int s) {
    std::string record;
    for (int w : warps[static_cast<size_t>(s)]) record += layout.Key(w);
    return layout.Text(s) + " " + PadRight(record, layout.RecordWidth());
  };
  // Sector lines in their places, rebuilt; sectors that gain their first
  // warps before the first line of a higher sector; other lines as they were.
  std::string out;
  int nextNew = 1;
  auto newSectorsBelow = [&](int limit) {
    for (; nextNew < limit && nextNew <= size; ++nextNew)
      if (!hasLine[static_cast<size_t>(nextNew)] && !warps[static_cast<size_t>(nextNew)].empty())
        out.append(sectorLine(nextNew)).append(kCrLf);
  };
  for (const std::string& l : lines) {
    const int sector = WarpLineSector(qv, l);
    if (sector != 0) {
      newSectorsBelow(sector);
      out.append(sectorLine(sector)).append(kCrLf);
    } else if (!l.starts_with("Level")) {
      out.append(l).append(kCrLf);
    }
  }
  newSectorsBelow(size + 1);
  out.append(statusLine).append(kCrLf);
  if (!ReplaceWholeFile(qv, warpFile, out)) return false;
  if (added) *added = count;
  return true;
}
