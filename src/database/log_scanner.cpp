#include "database/log_scanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/asset_listing.h"
#include "database/busted_ports.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/width_change.h"
#include "ui/screen.h"

namespace {

constexpr size_t kFoundCapacity = 50;
constexpr size_t kPlanetCapacity = 200;
constexpr size_t kDeployedCapacity = 300;
constexpr size_t kInventoryCapacity = 23;
constexpr size_t kFleetCapacity = 15;
constexpr size_t kDisplayCapacity = 20;

// A found entry: the sector in W columns, " :", the 29-character name field
// and ":" are its key; the warp list follows. With 4-character sectors the
// key is 36 characters and the entry 71.
struct EntryLayout {
  int width = kNarrowSectorWidth;
  int Key() const { return width + 32; }
  int Length() const { return width + 67; }
  // Past the key's ":" and the blank after it: where the warps begin.
  int WarpColumn() const { return width + 34; }
};

struct LogScan {
  EntryLayout entry;
  std::vector<std::string> found, personal, corporate, fighters, armid, limpet, inventory, fleet;
  std::string currentSector;
  std::string header, planets, citadel, fighterText, mineText, credits;
  bool haveHeader = false, havePlanets = false, haveFighters = false, haveMines = false, haveCredits = false;
};

void Store(std::vector<std::string>& list, size_t capacity, std::string line) {
  if (list.size() < capacity) list.push_back(std::move(line));
}

// Found entries are keyed by their sector and name.
// A new entry replaces the old one unless it has no warps (its character in
// the column where a warp list would begin is the "N" of "No warps found").
// The list keeps at most `capacity` entries: the log's own are held to
// kFoundCapacity, while what the previous statistics file and the learning
// bring is never dropped for want of room, for nothing else holds it (the
// StarDock and the Class 0 ports the program learned live only here).
void AddFound(LogScan& scan, std::string entry, int noWarpColumn, size_t capacity = kFoundCapacity) {
  const int length = scan.entry.Length();
  const size_t key = static_cast<size_t>(scan.entry.Key());
  entry = PadRight(Left(entry, length), length);
  for (std::string& old : scan.found) {
    if (old.compare(0, key, entry, 0, key) == 0) {
      if (Mid(entry, noWarpColumn, 1) != "N") old = std::move(entry);
      return;
    }
  }
  Store(scan.found, capacity, std::move(entry));
}

// By sector, the entries of one sector in the order they came.
void SortFound(LogScan& scan) {
  const size_t width = static_cast<size_t>(scan.entry.width);
  std::stable_sort(scan.found.begin(), scan.found.end(), [width](const std::string& a, const std::string& b) {
    return a.compare(0, width, b, 0, width) < 0;
  });
}

// One rule for empty lines: a line of blanks (a padded screen dump, a line
// of one blank) is an empty line wherever the scanner looks for one.
bool Blank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

bool EndsWith(std::string_view s, std::string_view tail) { return Right(RTrim(s), tail.size()) == tail; }

void PlanetScan(LineSource& log, std::string line, std::vector<std::string>& list, bool corporate) {
  for (;;) {
    // An empty element ends a list when it is written, so a blank line is
    // not stored: it would cut off every planet after it.
    if (!Blank(line)) Store(list, kPlanetCapacity, line[0] == ' ' ? line.substr(1) : line);
    if (!log.Next(line)) return;
    if (Mid(line, 52, 5) == "Total" || (corporate && Left(line, 4) == "No P") || log.AtLast()) {
      if (!Blank(line)) Store(list, kPlanetCapacity, line);
      return;
    }
  }
}

void SectorDisplay(LineSource& log, const std::string& first, LogScan& scan) {
  int colon = InStr(first, ":");
  int in = InStr(first, " in ");
  int from = colon + 2;
  std::string sectorText = in > 0 ? Mid(first, from, std::max(0, in - from)) : Mid(first, from);
  const int width = scan.entry.width;
  scan.currentSector = PadLeft(Trim(sectorText), width);

  std::vector<std::string> display{first};
  std::string line;
  while (display.size() < kDisplayCapacity && log.Next(line)) {
    if (Blank(line)) break;
    display.push_back(line);
  }
  bool haveWarps = Left(display.back(), 7) == "Warps t";
  std::string warpText = " No warps found ";
  if (haveWarps) warpText = LTrim(Mid(display.back(), InStr(display.back(), ":") + 1));

  // Entries only for sector numbers that fit the entry's W columns. A sector
  // beyond this universe is kept as text (the universe size may be set lower
  // than the game's); the asset listing ignores it.
  if (SectorField(scan.currentSector) < 1 || scan.currentSector.size() != static_cast<size_t>(width)) return;
  // The duplicate rule looks where an entry's warps begin (one blank further
  // on for a port entry's own blank, two for a planet's).
  const int portRule = scan.entry.WarpColumn(), planetRule = portRule + 1;
  static const char* const kPlanetMarks[] = {"<<<", "(M)", "(K)", "(L)", "(O)", "(C)", "(H)", "(U)"};
  for (size_t i = 1; i < display.size(); ++i) {
    const std::string& l = display[i];
    std::string mark = Mid(l, 11, 3);
    if (std::find(std::begin(kPlanetMarks), std::end(kPlanetMarks), mark) != std::end(kPlanetMarks)) {
      AddFound(scan, scan.currentSector + " :" + PadRight(Mid(l, 10, 28), 29) + ": " + warpText, planetRule);
    } else if (std::string entry = SpecialPortEntry(scan.currentSector, l, haveWarps ? warpText : "");
               !entry.empty()) {
      AddFound(scan, entry, portRule);
    }
  }
}

enum class Deployed { Fighters, Armid, Limpet };

// The game prints a deployment's sector right-justified in six columns; the
// list keeps it in the sector width's columns (the first two characters go
// with four-digit sectors, one with five), so that the readers find the
// sector in columns 1 to W.
constexpr int kGameDeploymentSectorColumns = 6;

void DeployedScan(LineSource& log, std::vector<std::string>& list, Deployed kind, int width) {
  const int from = kGameDeploymentSectorColumns - width + 1;
  std::string line;
  while (log.Next(line)) {
    bool deployment = kind == Deployed::Fighters ? (Mid(line, 28, 4) == "Corp" || Mid(line, 28, 4) == "rson")
                                                 : (Mid(line, 25, 4) == "Corp" || Mid(line, 28, 4) == "rson");
    if (deployment) {
      // The last place is kept for the line that ends the scan.
      if (list.size() < kDeployedCapacity - 1)
        list.push_back(Mid(line, from));
      else
        list[kDeployedCapacity - 2] = Mid(line, from);
    }
    // The line that ends the scan takes the last place; a second scan in the
    // same log finds the list full and writes over it, never beyond it.
    auto storeEnding = [&](std::string ending) {
      if (list.size() < kDeployedCapacity)
        list.push_back(std::move(ending));
      else
        list.back() = std::move(ending);
    };
    std::string_view none = kind == Deployed::Fighters ? "No f" : "No m";
    bool noneLine = Left(line, 4) == none;
    if (noneLine && kind != Deployed::Limpet) {
      list.clear();
      return;
    }
    if (noneLine || Mid(line, 20, 5) == "Total") {
      storeEnding(kind == Deployed::Fighters ? Left(Mid(line, 3), 22) : Mid(line, 3));
      return;
    }
  }
}

void CurrentStats(LineSource& log, const std::string& first, LogScan& scan) {
  scan.header = first;
  scan.haveHeader = true;
  std::string line;
  if (!log.Next(line)) return;
  while (log.Next(line) && !Blank(line)) {
    std::string trimmed = RTrim(line);
    if (Mid(line, 16, 4) == "open") {
      int at = InStr(line, "h of");
      if (at > 0) {
        std::string rest = Mid(line, at + 4);
        scan.credits = Left(rest, static_cast<int>(rest.size()) - 1);
        scan.haveCredits = true;
      }
    } else if (Right(trimmed, 9) == "Citadels.") {
      int at = InStr(line, "planets");
      if (at > 0) {
        scan.planets = Left(line, at - 1);
        scan.havePlanets = true;
      }
      int percent = InStr(line, "%");
      if (percent > 0) {
        scan.citadel = Mid(line, std::max(1, percent - 3), std::min(4, percent));
        if (Left(scan.citadel, 1) == ",") scan.citadel = Mid(scan.citadel, 3);
      }
    } else if (Right(trimmed, 9) == "Universe.") {
      int at = InStr(line, "Fighters");
      if (at > 0) {
        scan.fighterText = Left(line, at - 1);
        scan.haveFighters = true;
      }
      int andAt = InStr(line, "and ");
      int minesAt = InStr(line, "Mines");
      if (andAt > 0 && minesAt > andAt + 3) {
        scan.mineText = Mid(line, andAt + 3, minesAt - andAt - 3);
        scan.haveMines = true;
      }
    }
  }
}

// Stores the lines after the opening ones, the first empty line included,
// up to the capacity; the empty line ends the screen.
void ScreenLines(LineSource& log, std::vector<std::string>& list, size_t capacity) {
  std::string line;
  while (log.Next(line)) {
    if (Blank(line)) {
      Store(list, capacity, "");
      return;
    }
    Store(list, capacity, line);
  }
}

// Takes the found entries and the busted ports of the previous statistics
// file; false (and why) when the file could not be read.
bool TakeOverPrevious(Qelvar& qv, const std::string& name, LogScan& scan, std::string& error) {
  LineSource dat(qv, name);
  std::string line;
  while (dat.Next(line)) {
    if (Right(line, 8) == "d Ports:") {
      if (!dat.Next(line)) break;
      const EntryLayout& entry = scan.entry;
      const size_t key = static_cast<size_t>(entry.Key());
      // A full list has no empty line after it: the dashes end it then.
      while (dat.Next(line) && !Blank(line) && Mid(line, 4, 4) != "None" && Right(line, 3) != "---") {
        std::string old = PadRight(Left(line, entry.Length()), entry.Length());
        // Entries of sectors beyond this universe are carried over as they
        // stand; only lines that name no sector at all are left behind.
        if (SectorField(Left(old, entry.width)) < 1) continue;
        // An old entry without warps (planet entries have one more blank
        // before the words) never replaces one that has them.
        bool noWarps = Left(LTrim(Mid(old, entry.Key() + 1)), 14) == "No warps found";
        auto same = std::find_if(scan.found.begin(), scan.found.end(),
                                 [&](const std::string& e) { return e.compare(0, key, old, 0, key) == 0; });
        if (same != scan.found.end()) {
          if (!noWarps) *same = old;
        } else {
          // Kept though the log filled the list: the log did not show it again.
          scan.found.push_back(old);
        }
      }
    } else if (Right(line, 8) == "e Ports:") {
      if (!dat.Next(line)) break;
      // The same reading as the database loader's, so that a sector number
      // of any width is read whole and never taken for another sector.
      while (dat.Next(line) && !Blank(line)) ReadBustedListLine(qv, line);
    }
  }
  error = dat.Error();
  return !dat.Failed();
}

int CitadelCount(const LogScan& scan) {
  if (!scan.citadel.empty() && scan.citadel.back() == '%') {
    int planets = ParseInt(scan.planets);
    if (planets == 0) return 0;
    return static_cast<int>(
        std::lround(ParseInt(Left(scan.citadel, 3)) * static_cast<double>(planets) / 100.0));
  }
  return ParseInt(scan.citadel);
}

class Writer {
 public:
  void Line(std::string_view text) { out_.append(text).append(kCrLf); }
  void Dashes() { Line(std::string(78, '-')); }
  // A list up to its first empty element, then the closing empty line unless
  // the list is full; or the text for an empty list and its closing line.
  void List(const std::vector<std::string>& list, size_t capacity, std::string_view none,
            std::string_view noneClose) {
    if (list.empty() || list[0].empty()) {
      Line(none);
      Line(noneClose);
      return;
    }
    for (const std::string& l : list) {
      if (l.empty()) break;
      Line(l);
    }
    if (list.size() < capacity) Line("");
  }
  const std::string& Text() const { return out_; }

 private:
  std::string out_;
};

std::string StatisticsText(const Qelvar& qv, const LogScan& scan) {
  Writer w;
  auto orNotFound = [](bool have, const std::string& text) { return have ? text : std::string("Not Found"); };
  w.Line(std::string(8, ' ') + (scan.haveHeader ? scan.header : ""));
  w.Line(" ");
  w.Dashes();
  w.Line(" ");
  w.Line("     Planets in the game: " + orNotFound(scan.havePlanets, scan.planets));
  int citadels = CitadelCount(scan);
  if (citadels != 0) w.Line("  How many with Citadels: " + NumText(citadels));
  w.Line("    Fighters in the game: " + orNotFound(scan.haveFighters, scan.fighterText));
  w.Line("       Mines in the game: " + orNotFound(scan.haveMines, scan.mineText));
  w.Line("  Credits on hand to rob: " + orNotFound(scan.haveCredits, scan.credits));
  w.Line(" ");
  w.Dashes();
  w.Line("** You Found These Planets And Ports:");
  w.Line(" ");
  // Planets of the player's own are listed under his planets, not here.
  std::vector<std::string> shown;
  for (const std::string& entry : scan.found) {
    bool show = InStr(entry, "Class 0") > 0 || InStr(entry, "Class 9") > 0;
    if (!show) {
      const int width = scan.entry.width;
      std::string sector = Left(entry, width);
      show = std::none_of(scan.personal.begin(), scan.personal.end(),
                          [&](const std::string& p) { return Mid(p, 2, width) == sector; }) &&
             std::none_of(scan.corporate.begin(), scan.corporate.end(),
                          [&](const std::string& c) { return Left(c, width) == sector; });
    }
    if (show) shown.push_back(entry);
  }
  if (scan.found.empty()) {
    w.Line("   None Found");
    w.Line(" ");
  } else {
    for (const std::string& entry : shown) w.Line(entry);
    if (scan.found.size() < kFoundCapacity) w.Line("");
  }
  w.Dashes();
  w.Line("** You Have These Planets:");
  w.Line(" ");
  w.List(scan.personal, kPlanetCapacity, "   No Personal Planets Found", "");
  w.List(scan.corporate, kPlanetCapacity, "   No Corporate Planets Found", "");
  w.Dashes();
  w.Line("** Fleet Location:");
  w.Line("");
  if (scan.fleet.empty() || scan.fleet[0].empty()) {
    w.Line("   No Ships Found");
  } else {
    for (const std::string& l : scan.fleet) {
      if (l.empty()) break;
      w.Line(Left(l, 74));
    }
  }
  w.Line("");
  w.Dashes();
  w.Line("** Ship Inventory:");
  w.Line("");
  if (scan.inventory.empty() || scan.inventory[0].empty()) {
    w.Line("   Ship Inventory Not Found");
  } else {
    for (const std::string& l : scan.inventory) {
      if (l.empty()) break;
      w.Line(l);
    }
  }
  w.Line("");
  w.Dashes();
  w.Line("** You Have These Deployed Fighters:");
  w.Line("");
  w.List(scan.fighters, kDeployedCapacity, "   No Fighters Found", "");
  w.Dashes();
  w.Line("** You Have These Deployed Armid Mines:");
  w.Line("");
  w.List(scan.armid, kDeployedCapacity, "   No Mines Found", "");
  w.Line("** You Have These Deployed Limpet Mines:");
  w.Line("");
  w.List(scan.limpet, kDeployedCapacity, "   No Mines Found", "");
  w.Dashes();
  if (std::any_of(qv.db.BustedFlags.begin(), qv.db.BustedFlags.end(), [](int16_t f) { return f == 1; })) {
    w.Line("** You Have Been Busted At These Ports:");
    w.Line("");
    std::string text = w.Text() + BustedListText(qv);
    text.append(kCrLf).append(kCrLf);
    return text;
  }
  return w.Text() + std::string(kCrLf) + std::string(kCrLf);
}

}  // namespace

bool ScanCaptureLog(Qelvar& qv, std::string_view gameName, std::string_view logFileName) {
  std::string game(gameName);
  const std::string logName = logFileName.empty() ? game + ".LOG" : std::string(logFileName);
  if (qv.db.BustedFlags.size() < static_cast<size_t>(std::max(qv.cfg.UniverseSize, 0) + 1)) {
    std::vector<int16_t> flags = qv.db.BustedFlags;
    flags.resize(std::max(qv.cfg.UniverseSize, 0) + 1, 0);
    qv.db.BustedFlags = std::move(flags);
  }
  LogScan scan;
  scan.entry.width = SectorWidth(qv);
  LineSource log(qv, logName);
  std::string line;
  while (log.Next(line)) {
    if (Mid(line, 37, 11) == "Planet Scan") {
      PlanetScan(log, line, scan.personal, false);
    } else if (Mid(line, 38, 11) == "Planet Scan") {
      PlanetScan(log, line, scan.corporate, true);
    } else if (Left(line, 9) == "Sector  :") {
      SectorDisplay(log, line, scan);
    } else if (Left(line, 10) == "The port G" || Left(line, 23) == "Suddenly you're Busted!") {
      // Older servers announced a bust with "The port G(uards ...)", today's
      // with "Suddenly you're Busted!".
      int sector = SectorField(scan.currentSector);
      if (sector >= 1) MarkBusted(qv, sector);
    } else if (Mid(line, 10, 12) == "  Fighters  ") {
      DeployedScan(log, scan.fighters, Deployed::Fighters, scan.entry.width);
    } else if (Mid(line, 10, 13) == "Current Stats") {
      CurrentStats(log, line, scan);
    } else if (Mid(line, 18, 10) == "Mine  Scan") {
      DeployedScan(log, scan.armid, Deployed::Armid, scan.entry.width);
    } else if (Mid(line, 17, 12) == "Limpet  Scan") {
      DeployedScan(log, scan.limpet, Deployed::Limpet, scan.entry.width);
    } else if (Left(line, 6) == "<Info>") {
      if (log.Next(line)) ScreenLines(log, scan.inventory, kInventoryCapacity);
    } else if (Left(line, 19) == "<Transport to Ship>" || Left(line, 18) == "<Active Ship Scan>") {
      while (Left(line, 4) != "----" && log.Next(line)) {
      }
      if (Left(line, 4) == "----") ScreenLines(log, scan.fleet, kFleetCapacity);
    }
  }
  // A log or a previous statistics file that cannot be read is not an empty
  // one: writing the statistics from it would lose what they hold.
  if (log.Failed()) {
    ShowMessage(qv, UnreadableFileMessage(logName, log.Error()), 1);
    return false;
  }
  std::string datName = game + ".DAT";
  std::string error;
  // What the previous file holds is carried over: not into the other width.
  if (RefuseOtherWidthFile(qv, datName, "DAT", true)) return false;
  if (qv.platform.host.FileExists(datName) && !TakeOverPrevious(qv, datName, scan, error)) {
    ShowMessage(qv, UnreadableFileMessage(datName, error), 1);
    return false;
  }
  SortFound(scan);
  if (!ReplaceWholeFile(qv, datName, StatisticsText(qv, scan))) return false;
  WriteAssetListing(qv, game);
  return true;
}

std::string SpecialPortEntry(std::string_view sectorText, std::string_view portsLine,
                             std::string_view warpText) {
  if (Left(portsLine, 9) != "Ports   :") return {};
  std::string name;
  if (EndsWith(portsLine, "(Special)"))
    name = PadRight(Mid(portsLine, 10, 28), 29) + ":";
  else if (EndsWith(portsLine, "(StarDock)"))
    name = " Stardock, Class 9           :";
  else
    return {};
  const EntryLayout layout{static_cast<int>(sectorText.size())};
  std::string entry = std::string(sectorText) + " :" + name +
                      (warpText.empty() ? std::string(" No warps found ") : " " + std::string(warpText));
  return PadRight(Left(entry, layout.Length()), layout.Length());
}

bool StoreFoundEntries(Qelvar& qv, std::string_view gameName, const std::vector<std::string>& entries) {
  const std::string name = std::string(gameName) + ".DAT";
  LogScan scan;
  scan.entry.width = SectorWidth(qv);
  const int portRule = scan.entry.WarpColumn();
  if (!qv.platform.host.FileExists(name)) {
    // A new statistics file, as the scanner writes it for a log that showed only these.
    for (const std::string& entry : entries) AddFound(scan, entry, portRule, SIZE_MAX);
    SortFound(scan);
    return ReplaceWholeFile(qv, name, StatisticsText(qv, scan));
  }
  std::vector<std::string> lines;
  LineSource dat(qv, name);
  std::string line;
  while (dat.Next(line)) lines.push_back(line);
  if (dat.Failed()) {
    ShowMessage(qv, UnreadableFileMessage(name, dat.Error()), 1);
    return false;
  }
  if (RefuseOtherWidth(qv, name, "DAT", lines, false)) return false;
  // The section's entries (after its header and the blank line the writers
  // put there) up to the empty line, "None Found" or the dashes.
  auto isHeader = [](const std::string& l) { return Right(l, 8) == "d Ports:"; };
  auto header = std::find_if(lines.begin(), lines.end(), isHeader);
  const bool haveSection = header != lines.end();
  size_t from = 0, to = 0;
  if (haveSection) {
    from = std::min(static_cast<size_t>(header - lines.begin()) + 2, lines.size());
    to = from;
    while (to < lines.size() && !Blank(lines[to]) && Mid(lines[to], 4, 4) != "None" &&
           Right(lines[to], 3) != "---")
      ++to;
    const int length = scan.entry.Length();
    for (size_t i = from; i < to; ++i) scan.found.push_back(PadRight(Left(lines[i], length), length));
    // The section's closing line: the empty one, or "None Found" and its blank.
    if (to < lines.size() && Mid(lines[to], 4, 4) == "None") ++to;
    if (to < lines.size() && Blank(lines[to])) ++to;
  }
  for (const std::string& entry : entries) AddFound(scan, entry, portRule, SIZE_MAX);
  SortFound(scan);
  std::vector<std::string> section = scan.found;
  if (scan.found.size() < kFoundCapacity) section.push_back("");
  if (!haveSection) {
    // A file without the section gets it before the busted-port list, which stays last.
    auto busted = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return Right(l, 8) == "e Ports:"; });
    section.insert(section.begin(), {"** You Found These Planets And Ports:", " "});
    lines.insert(busted, section.begin(), section.end());
  } else {
    lines.erase(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(to));
    lines.insert(lines.begin() + static_cast<long>(from), section.begin(), section.end());
  }
  std::string out;
  for (const std::string& l : lines) out.append(l).append(kCrLf);
  return ReplaceWholeFile(qv, name, out);
}
