#include "database/width_change.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "ui/screen.h"

namespace {

// A sector database file is far smaller than this; one larger is damaged.
constexpr size_t kLargestFile = 64u << 20;

// One line moved between the widths; false when it cannot be (a number that
// does not fit the narrower layout).
using LineConverter = std::function<bool(const std::string& line, int from, int to, std::string& out)>;

// A field of `from` characters and the blank after it, widened by one blank
// in front or narrowed by the blank in front; false when narrowing meets a digit.
bool MoveField(std::string_view field, int from, int to, std::string& out) {
  if (field.empty()) return true;
  if (to > from) {
    out.append(static_cast<size_t>(to - from), ' ').append(field);
    return true;
  }
  const size_t drop = static_cast<size_t>(from - to);
  if (field.substr(0, std::min(drop, field.size())).find_first_not_of(' ') != std::string_view::npos)
    return false;
  if (field.size() > drop) out.append(field.substr(drop));
  return true;
}

// A sector-file or warp-file line: the sector and the six warp slots are
// seven fields of W + 1 characters (the number and its blank); the port class
// and anything after it follow them unchanged.
bool SectorFileLine(const std::string& line, int from, int to, std::string& out) {
  out.clear();
  const int field = from + 1;
  for (int i = 0; i < 7; ++i)
    if (!MoveField(Mid(line, field * i + 1, field), from, to, out)) return false;
  out.append(Mid(line, 7 * field + 1));
  return true;
}

// A port-file line: the sector's field moves; the product fields follow it.
bool PortFileLine(const std::string& line, int from, int to, std::string& out) {
  out.clear();
  return MoveField(line, from, to, out);
}

// A busted-port list line: every sector written again as six blanks and the
// number in the new width (what the list's writer writes).
constexpr int kBustedListBlanks = 6;

bool BustedListLine(const std::string& line, int, int to, std::string& out) {
  out.clear();
  size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    size_t end = line.find(' ', at);
    std::string number = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (number.size() > static_cast<size_t>(to)) return false;
    out.append(kBustedListBlanks, ' ').append(PadLeft(number, to));
    at = end;
  }
  return true;
}

// Which lines of a file hold a sector at the start, in what layout: the
// number that begins the line ends in column W (or, with `offset`, in column
// offset + W: the busted-port list's six blanks).
enum class Shape { kNone, kOld, kNew, kOther };
Shape LineShape(std::string_view line, int from, int to, int offset = 0) {
  const int end = SectorNumberEnd(line);
  if (end == 0) return Shape::kNone;
  if (end == offset + from) return Shape::kOld;
  return end == offset + to ? Shape::kNew : Shape::kOther;
}

// A line moved between the widths with its trailing blanks as they were:
// the width change is the only change, so a file converted down and up
// again is the file it was.
bool ConvertKeepingTail(const LineConverter& convert, const std::string& line, int from, int to,
                        std::string& out) {
  const size_t end = line.find_last_not_of(' ');
  const size_t content = end == std::string::npos ? 0 : end + 1;
  if (!convert(line.substr(0, content), from, to, out)) return false;
  out.append(line, content, std::string::npos);
  return true;
}

// The lines of a text (CR LF, LF or CR alike; a last line without a line
// end counts when it holds something).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  TextLines source{text};
  for (;;) {
    std::string line = NextTextLine(source);
    if (source.eof) {
      if (!line.empty()) lines.push_back(line);
      return lines;
    }
    lines.push_back(std::move(line));
  }
}

// A file whose every line that begins with a sector is converted by one rule.
bool ConvertSectorLines(const std::vector<std::string>& lines, int from, int to, const LineConverter& convert,
                        std::vector<std::string>& out, bool& converted) {
  long oldLines = 0, newLines = 0;
  for (const std::string& line : lines) {
    Shape shape = LineShape(line, from, to);
    oldLines += shape == Shape::kOld;
    newLines += shape == Shape::kNew;
  }
  converted = oldLines > 0 && oldLines >= newLines;
  out = lines;
  if (!converted) return true;
  for (std::string& line : out)
    if (LineShape(line, from, to) == Shape::kOld) {
      std::string moved;
      if (!ConvertKeepingTail(convert, line, from, to, moved)) return false;
      line = std::move(moved);
    }
  return true;
}

// The parts of the statistics file that hold sectors in our columns: the
// found entries and the deployed fighter and mine lists begin with their
// sector (in columns 1 to W), and its last section is the busted-port list
// (six blanks before each sector). The other sections hold the game's own
// lines, which stay as the game wrote them. Each section of sector lines is
// numbered, so that each is judged on its own lines.
enum class DatPart { kOther, kSectorFirst, kBusted };
struct DatLine {
  DatPart part = DatPart::kOther;
  int section = 0;
};

std::vector<DatLine> StatisticsParts(const std::vector<std::string>& lines) {
  std::vector<DatLine> parts(lines.size());
  int section = 0;
  DatPart inside = DatPart::kOther;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (inside == DatPart::kBusted) {
      parts[i] = {DatPart::kBusted, section};
      continue;
    }
    if (Right(line, 8) == "e Ports:") {
      inside = DatPart::kBusted;
      ++section;
    } else if (Mid(line, 18, 5) == "e Pla" || Right(line, 8) == "ighters:" || Right(line, 8) == "d Mines:") {
      // The limpet header inside the mine section goes on with it.
      if (inside != DatPart::kSectorFirst) ++section;
      inside = DatPart::kSectorFirst;
    } else if (Right(line, 3) == "---") {
      inside = DatPart::kOther;
    } else if (inside == DatPart::kSectorFirst) {
      parts[i] = {DatPart::kSectorFirst, section};
    }
  }
  return parts;
}

bool ConvertStatistics(const std::vector<std::string>& lines, int from, int to, std::vector<std::string>& out,
                       bool& converted) {
  out = lines;
  converted = false;
  const std::vector<DatLine> parts = StatisticsParts(lines);
  for (size_t i = 0; i < lines.size();) {
    if (parts[i].part == DatPart::kOther) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < lines.size() && parts[end].section == parts[i].section && parts[end].part == parts[i].part)
      ++end;
    if (parts[i].part == DatPart::kBusted) {
      for (; i < end; ++i) {
        std::string line;
        if (!BustedListLine(lines[i], from, to, line)) return false;
        converted = converted || line != lines[i];
        out[i] = line;
      }
      continue;
    }
    const std::vector<std::string> section(lines.begin() + static_cast<long>(i),
                                           lines.begin() + static_cast<long>(end));
    std::vector<std::string> moved;
    bool changed = false;
    if (!ConvertSectorLines(section, from, to, PortFileLine, moved, changed)) return false;
    std::copy(moved.begin(), moved.end(), out.begin() + static_cast<long>(i));
    converted = converted || changed;
    i = end;
  }
  return true;
}

// The game's files that hold sector numbers in fixed columns, by extension:
// a file another feature adds is one more line here.
struct GameFile {
  const char* kind;
  std::function<bool(const std::vector<std::string>&, int, int, std::vector<std::string>&, bool&)> convert;
};

const std::vector<GameFile>& GameFiles() {
  auto sectorLines = [](const LineConverter& line) {
    return [line](const std::vector<std::string>& lines, int from, int to, std::vector<std::string>& out,
                  bool& converted) { return ConvertSectorLines(lines, from, to, line, out, converted); };
  };
  static const std::vector<GameFile> files = {
      {"SCT", sectorLines(SectorFileLine)},
      {"PRT", sectorLines(PortFileLine)},
      {"WRP", sectorLines(SectorFileLine)},
      {"SCX", sectorLines(SectorFileLine)},
      // The avoided sectors: a sector a line.
      {"AVD", sectorLines(PortFileLine)},
      {"DAT", ConvertStatistics},
  };
  return files;
}

}  // namespace

bool ConvertFileText(std::string_view kind, const std::string& text, int fromWidth, int toWidth,
                     std::string& out, bool& converted) {
  converted = false;
  out = text;
  for (const GameFile& file : GameFiles()) {
    if (kind != file.kind) continue;
    std::vector<std::string> lines;
    if (!file.convert(Lines(text), fromWidth, toWidth, lines, converted)) return false;
    if (!converted) return true;
    out.clear();
    for (const std::string& line : lines) out.append(line).append(kCrLf);
    return true;
  }
  return true;
}

SectorWidthCount CountSectorWidths(std::string_view kind, const std::vector<std::string>& lines) {
  SectorWidthCount count;
  auto add = [&count](std::string_view line, int offset) {
    const int end = SectorNumberEnd(line);
    if (end == offset + kNarrowSectorWidth)
      ++count.narrow;
    else if (end == offset + kWideSectorWidth)
      ++count.wide;
  };
  if (kind == "DAT") {
    const std::vector<DatLine> parts = StatisticsParts(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (parts[i].part == DatPart::kSectorFirst) add(lines[i], 0);
      if (parts[i].part == DatPart::kBusted) add(lines[i], kBustedListBlanks);
    }
    return count;
  }
  if (std::none_of(GameFiles().begin(), GameFiles().end(), [&](const GameFile& f) { return kind == f.kind; }))
    return count;
  for (const std::string& line : lines) add(line, 0);
  return count;
}

bool LinesOfOtherWidth(const Qelvar& qv, std::string_view kind, const std::vector<std::string>& lines) {
  const SectorWidthCount count = CountSectorWidths(kind, lines);
  const bool narrow = SectorWidth(qv) == kNarrowSectorWidth;
  return (narrow ? count.wide : count.narrow) > (narrow ? count.narrow : count.wide);
}

bool RefuseOtherWidth(Qelvar& qv, std::string_view name, std::string_view kind,
                      const std::vector<std::string>& lines, bool asked) {
  if (!LinesOfOtherWidth(qv, kind, lines)) return false;
  TellRefusal(qv, OtherWidthMessage(qv, name), asked);
  return true;
}

bool RefuseOtherWidthFile(Qelvar& qv, std::string_view name, std::string_view kind, bool asked) {
  if (!qv.platform.host.FileExists(name)) return false;
  std::vector<std::string> lines;
  LineSource source(qv, std::string(name));
  std::string line;
  while (source.Next(line)) lines.push_back(std::move(line));
  // A file that cannot be read is its writer's to tell: it reads it too.
  return !source.Failed() && RefuseOtherWidth(qv, name, kind, lines, asked);
}

bool ChangeSectorWidth(Qelvar& qv, std::string_view gameName, int fromWidth, int toWidth) {
  if (fromWidth == toWidth) return true;
  struct Change {
    std::string name, old, now;
  };
  std::vector<Change> changes;
  Host& host = qv.platform.host;
  // Every file is converted before any is written: the game's files are
  // either all in the old layout or all in the new one.
  for (const GameFile& file : GameFiles()) {
    std::string name = std::string(gameName) + "." + file.kind;
    if (!host.FileExists(name)) continue;
    Change change{host.Resolve(name), {}, {}};
    std::string error;
    if (!host.ReadFile(change.name, &change.old, &error, kLargestFile)) {
      ShowMessage(qv, UnreadableFileMessage(name, error) + "; no file changed", 1);
      return false;
    }
    bool converted = false;
    if (!ConvertFileText(file.kind, change.old, fromWidth, toWidth, change.now, converted)) {
      ShowMessage(qv, Left(name + " holds sectors above 9,999 - no file changed", 78), 1);
      return false;
    }
    if (converted) changes.push_back(std::move(change));
  }
  if (changes.empty()) return true;
  const std::string suffix = "." + std::to_string(fromWidth) + "w";
  // The old files are kept once: a copy from an earlier change stays.
  for (const Change& change : changes) {
    std::string backup = change.name + suffix;
    if (host.FileExists(backup)) continue;
    if (!host.WriteFileAtomic(backup, change.old)) {
      ShowMessage(qv, Left("Unable to write " + backup + " - no file changed", 78), 1);
      return false;
    }
  }
  for (const Change& change : changes)
    if (!ReplaceWholeFile(qv, change.name, change.now)) return false;
  ShowMessage(qv, Left(std::string(gameName) + " files now hold " + std::to_string(toWidth) +
                           "-digit sectors; the old ones are kept as *" + suffix,
                       78));
  return true;
}
