#include "analysis/paired_ports.h"

#include <array>
#include <cmath>

#include "analysis/analysis_common.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

struct PairType {
  const char* title;
  std::array<char, 4> classes;  // of lists A, B, C and D
};

const PairType kTypes[5] = {
    {"", {' ', ' ', ' ', ' '}},
    {"    Organics-Equipment", {'1', '2', '4', '5'}},
    {"         Ore-Equipment", {'1', '3', '4', '6'}},
    {"          Ore-Organics", {'3', '2', '6', '5'}},
    {"Both Ports BUY Equipment", {'8', '2', '3', '4'}},
};

enum { kListA, kListB, kListC, kListD };

// The sectors whose key ("  12 ") stands somewhere in a warp field. A key of
// up to W digits (the sector width) is blanks and digits filling W columns
// and a blank; a W-digit key may also be the end of a longer number.
void KeysInField(std::string_view field, size_t width, std::vector<int>& found) {
  found.clear();
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t end = 1; end < field.size(); ++end) {
    if (field[end] != ' ' || !isDigit(field[end - 1])) continue;
    size_t first = end;
    while (first > 0 && isDigit(field[first - 1])) --first;
    size_t digits = end - first;
    size_t take = 0;
    if (digits <= width && first >= width - digits) {
      bool blanks = true;
      for (size_t i = first - (width - digits); i < first; ++i) blanks = blanks && field[i] == ' ';
      if (blanks) take = digits;
    }
    if (take == 0 && digits > width) take = width;
    if (take == 0 || field[end - take] == '0') continue;
    int sector = 0;
    for (size_t i = end - take; i < end; ++i) sector = sector * 10 + (field[i] - '0');
    bool seen = false;
    for (int s : found) seen = seen || s == sector;
    if (!seen) found.push_back(sector);
  }
}

// For one class list, which of its sectors hold each key, in list order:
// the sectors holding key k are holders[start[k] .. start[k + 1]).
struct KeyHolders {
  std::vector<int> start;
  std::vector<int> holders;
};

KeyHolders HoldersOf(Qelvar& qv, const std::vector<int>& list) {
  const int size = qv.cfg.UniverseSize;
  std::vector<std::pair<int, int>> hits;  // key sector, holder
  std::vector<int> keys;
  const SectorLayout layout = Sectors(qv);
  for (int holder : list) {
    KeysInField(Left(RecordOf(qv, holder), layout.WarpFieldWidth()), static_cast<size_t>(layout.width), keys);
    for (int k : keys)
      if (k <= size) hits.emplace_back(k, holder);
  }
  KeyHolders h;
  h.start.assign(static_cast<size_t>(size) + 2, 0);
  for (const auto& [k, holder] : hits) ++h.start[k + 1];
  for (int k = 1; k <= size + 1; ++k) h.start[k] += h.start[k - 1];
  h.holders.resize(hits.size());
  std::vector<int> fill(h.start.begin(), h.start.end() - 1);
  for (const auto& [k, holder] : hits) h.holders[fill[k]++] = holder;
  return h;
}

// A port passes when its stock of the type's products, compared as text with
// " 92" (" 98" for type 4), is greater: 93 to 100 per cent (99 or 100). The
// columns count from the start of the line, as the robbing list reads them,
// so a line whose last blank an editor took away reads the same.
bool Stocked(const SectorLayout& layout, const std::string& portLine, int type) {
  // The stock percentages of fuel ore, organics and equipment (products 0,
  // 1 and 2) stand right-aligned in three columns each.
  auto above = [&](int product, const char* limit) {
    return Mid(portLine, layout.PercentColumn(product), 3) > limit;
  };
  switch (type) {
    case 1:
      return above(1, " 92") && above(2, " 92");
    case 2:
      return above(0, " 92") && above(2, " 92");
    case 3:
      return above(0, " 92") && above(1, " 92");
    default:
      return above(2, " 98");
  }
}

}  // namespace

std::vector<std::string> FindPairedPorts(Qelvar& qv, int type) {
  std::vector<std::string> pairs;
  if (type < 1 || type > 4) return pairs;
  const int size = qv.cfg.UniverseSize;
  const size_t classSize = static_cast<size_t>(std::lround(size / 10.0));
  const size_t pairSize = static_cast<size_t>(std::lround(classSize / 2.0));
  std::array<std::vector<int>, 4> lists;
  for (int s = 1; s <= LastSector(qv); ++s) {
    char cls = ClassCharacter(qv.db.SectorTable[s]);
    if (cls == ' ' || cls == '0') continue;
    for (int l = 0; l < 4; ++l)
      if (kTypes[type].classes[l] == cls && lists[l].size() < classSize) lists[l].push_back(s);
  }
  auto add = [&](int key, int holder) {
    if (pairs.size() < pairSize) pairs.push_back(SectorKey(qv, key) + "<> " + SectorKey(qv, holder));
  };
  // Each key of list B (then C) against the lists in order: the pairs of one
  // key come list by list, each list in its own order.
  auto search = [&](int keyList, const std::vector<int>& over) {
    std::vector<KeyHolders> holders;
    for (int l : over) holders.push_back(HoldersOf(qv, lists[l]));
    for (int key : lists[keyList])
      for (const KeyHolders& h : holders)
        for (int i = h.start[key]; i < h.start[key + 1]; ++i) add(key, h.holders[i]);
  };
  if (type == 4)
    search(kListB, {kListA, kListD, kListC});
  else
    search(kListB, {kListA, kListD});
  search(kListC, {kListA, kListD});
  return pairs;
}

bool MarkBestPairs(Qelvar& qv, std::string_view gameName, int type, std::vector<std::string>& pairs) {
  // The port lines in a table of their own: SectorTable keeps its warps.
  std::vector<std::string> portLines(static_cast<size_t>(std::max(qv.cfg.UniverseSize, 0)) + 1);
  const SectorLayout layout = Sectors(qv);
  LineSource lines(qv, std::string(gameName) + ".PRT");
  std::string line;
  while (lines.Next(line)) {
    LineSector s = ReadLineSector(qv, line);
    if (s.kind == LineSector::kSector) portLines[static_cast<size_t>(s.number)] = line;
  }
  if (lines.Failed()) {
    ShowMessage(qv, UnreadableFileMessage(lines.Name(), lines.Error()), 1);
    return false;
  }
  auto stocked = [&](std::string_view sectorText) {
    int sector = ReadSector(sectorText, qv.cfg.UniverseSize);
    return sector != 0 && Stocked(layout, portLines[sector], type);
  };
  for (std::string& pair : pairs) {
    // The second port is the key after "<> ": the pair ends in that key's
    // blank, so its last characters hold the end of the number, not all of it.
    const int second = InStr(pair, "<> ");
    const bool secondStocked = second > 0 && stocked(Mid(pair, second + 3));
    if (stocked(Left(pair, layout.width))) pair = "* " + pair;
    if (secondStocked) pair += "*";
  }
  return true;
}

std::string PairedPortsReport(Qelvar& qv, int type, const std::vector<std::string>& pairs) {
  std::string text = PadRight(ReportDate(qv), 14) + kTypes[type < 1 || type > 4 ? 0 : type].title + "\r\n";
  text += "Paired-Ports Listing  (* = those at or near max quantity)\r\n";
  text += " \r\n";
  for (size_t i = 0; i < pairs.size(); i += 2) {
    std::string first = pairs[i];
    if (first.front() != '*') first = " " + first;
    if (first.back() != '*') first += " ";
    std::string line = "    " + first;
    if (i + 1 < pairs.size()) {
      std::string second = pairs[i + 1];
      if (second.front() != '*') second = " " + second;
      line += "    " + second;
    }
    text += line + "\r\n";
  }
  return text;
}

bool SavePairedPorts(Qelvar& qv, std::string_view gameName, int type) {
  if (qv.cfg.UniverseSize > 3000)
    BarText(qv, 40, "Due to size of universe, this could take some time. Please be patient!", 15, 9);
  else
    BarText(qv, 176, "Please wait while data is processed!", 15, 9);
  std::vector<std::string> pairs = FindPairedPorts(qv, type);
  ClearMessageBar(qv);
  BarText(qv, 192, "You have reached 50% completion.", 15, 9);
  std::string game(gameName);
  const std::string count = pairs.size() == 1 ? "1 pair" : std::to_string(pairs.size()) + " pairs";
  // Nothing is written without pairs, or without the port file that marks
  // them; either way the player hears why, instead of the last progress text.
  if (pairs.empty()) {
    ClearMessageBar(qv);
    ShowMessage(qv, "No pairs found");
    return false;
  }
  if (!qv.platform.host.FileExists(game + ".PRT")) {
    ClearMessageBar(qv);
    ShowMessage(qv, count + " found, but no " + game + ".PRT to mark them: nothing written", 1);
    return false;
  }
  ClearMessageBar(qv);
  BarText(qv, 152, "Now marking best pairs and saving to disk.", 15, 9);
  if (!MarkBestPairs(qv, gameName, type, pairs)) return false;
  bool written = ReplaceWholeFile(qv, game + ".BST", PairedPortsReport(qv, type, pairs));
  ClearMessageBar(qv);
  if (written) ShowMessage(qv, count + " written to " + game + ".BST");
  return written;
}

void PairedPorts(Qelvar& qv, std::string_view gameName) {
  BarText(qv, 27, "Pair type to examine:", 14, 9);
  BarText(qv, 215, "  > -SB|-BS    > S-B|B-S    > SB-|BS-    > --B|--B", 0, 9);
  const int digitX[4] = {223, 327, 431, 534};
  for (int i = 0; i < 4; ++i) BarText(qv, digitX[i], std::to_string(i + 1), 15, 9);
  int type = 0;
  while (type < 1 || type > 4) {
    std::string key = WaitKey(qv);
    if (key.empty()) return;  // shutting down
    type = ParseInt(key);
  }
  ClearMessageBar(qv);
  SavePairedPorts(qv, gameName, type);
}
