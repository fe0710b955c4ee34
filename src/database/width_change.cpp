#include "database/width_change.h"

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
bool BustedListLine(const std::string& line, int, int to, std::string& out) {
  out.clear();
  size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    size_t end = line.find(' ', at);
    std::string number = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (number.size() > static_cast<size_t>(to)) return false;
    out.append(6, ' ').append(PadLeft(number, to));
    at = end;
  }
  return true;
}

// Which lines of a file hold a sector at the start, in what layout: the
// number that begins the line ends in column W.
enum class Shape { kNone, kOld, kNew, kOther };
Shape LineShape(std::string_view line, int from, int to) {
  const int end = SectorNumberEnd(line);
  if (end == 0) return Shape::kNone;
  if (end == from) return Shape::kOld;
  return end == to ? Shape::kNew : Shape::kOther;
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
      if (!convert(line, from, to, moved)) return false;
      line = RTrim(moved);
    }
  return true;
}

// The statistics file: its found entries begin with the sector, and its
// last section is the busted-port list. The other sections hold the game's
// own lines, which stay as the game wrote them.
bool ConvertStatistics(const std::vector<std::string>& lines, int from, int to, std::vector<std::string>& out,
                       bool& converted) {
  out = lines;
  converted = false;
  size_t i = 0;
  for (; i < out.size(); ++i) {
    if (Mid(out[i], 18, 5) == "e Pla") {
      std::vector<std::string> entries;
      size_t first = ++i;
      while (i < out.size() && Right(out[i], 3) != "---") entries.push_back(out[i++]);
      std::vector<std::string> moved;
      bool changed = false;
      if (!ConvertSectorLines(entries, from, to, PortFileLine, moved, changed)) return false;
      std::copy(moved.begin(), moved.end(), out.begin() + static_cast<long>(first));
      converted = converted || changed;
      if (i == out.size()) break;
    } else if (Right(out[i], 8) == "e Ports:") {
      for (++i; i < out.size(); ++i) {
        std::string line;
        if (!BustedListLine(out[i], from, to, line)) return false;
        converted = converted || line != out[i];
        out[i] = line;
      }
      break;
    }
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
