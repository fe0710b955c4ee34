// The universe the practice game built, as it writes it with --truth PREFIX:
// PREFIX.SCT in the sector file's layout (the sector in columns 1-4, up to
// six warps in the slots 6-9, 11-14, ... 31-34, "P" and the port's class in
// columns 36-37; above 9,999 sectors every sector field one column wider)
// and PREFIX.PRT in the port file's layout, and the
// breadth-first searches and dead-end walks over its warps that the tests and
// benchmarks check QELVAR's answers against.
//
//   PracticeTruth truth;
//   ASSERT_TRUE(truth.Load(dir / "TRUTH"));
//   std::vector<int> route = truth.Route(1, 500);  // 1 ... 500
//
// Header-only, so that the benchmarks can use it too.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The lines of a text whose every line ends with CR LF, appended to `lines`;
// false when a line ends without CR LF.
inline bool CrLfLines(const std::string& text, std::vector<std::string>& lines) {
  size_t start = 0;
  while (start < text.size()) {
    size_t cr = text.find("\r\n", start);
    if (cr == std::string::npos) return false;
    lines.push_back(text.substr(start, cr - start));
    start = cr + 2;
  }
  return true;
}

// How wide a line of those files has its sector numbers: 5 when the first
// one ends in column 5, else 4.
inline size_t SectorWidthOfLine(const std::string& line) {
  return line.size() >= 5 && line[4] >= '0' && line[4] <= '9' ? 5 : 4;
}

// The sector a sector file's line (or warp file's line) is for, 0 when its
// sector columns hold none.
inline int SectorOfLine(const std::string& line) {
  const size_t width = SectorWidthOfLine(line);
  return line.size() >= width ? std::atoi(line.substr(0, width).c_str()) : 0;
}

// The warps of such a line, slot by slot up to the first empty one.
inline std::vector<int> WarpsOfLine(const std::string& line) {
  const size_t width = SectorWidthOfLine(line);
  std::vector<int> warps;
  for (size_t slot = width + 1; slot + width <= std::min(line.size(), 7 * (width + 1) - 1);
       slot += width + 1) {
    int w = std::atoi(line.substr(slot, width).c_str());
    if (w <= 0) break;
    warps.push_back(w);
  }
  return warps;
}

// The warps of every sector a sector file or warp file has a line for (an
// empty list where its lines have none); CR LF, LF alone and a last line
// without a line end alike.
inline std::map<int, std::vector<int>> SectorFileWarps(const std::string& text) {
  std::map<int, std::vector<int>> warps;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int sector = SectorOfLine(line);
    if (sector <= 0) continue;
    std::vector<int>& list = warps[sector];
    for (int w : WarpsOfLine(line)) list.push_back(w);
  }
  return warps;
}

// A breadth-first search over the warps from one sector, taking each
// sector's warps in the order its line lists them.
struct WarpSearch {
  std::vector<int> order;   // the sectors in the order they were met, the start first
  std::vector<int> level;   // warps from the start, by sector; -1 where never met
  std::vector<int> parent;  // the sector each one was met from; 0 for the start and the unmet

  // The way from the start to `to` along the warps, both ends included;
  // empty when the search never met `to`.
  std::vector<int> RouteTo(int to) const {
    if (to < 0 || to >= static_cast<int>(level.size()) || level[to] < 0) return {};
    std::vector<int> path{to};
    while (level[path.back()] > 0) path.push_back(parent[path.back()]);
    return {path.rbegin(), path.rend()};
  }
};

// Searches `warps` (indexed by sector; warps to sectors outside the list are
// passed over) from `from`, going no further than `maxLevel` warps out.
inline WarpSearch SearchWarps(const std::vector<std::vector<int>>& warps, int from, int maxLevel = INT_MAX) {
  const int size = static_cast<int>(warps.size());
  WarpSearch s{{}, std::vector<int>(warps.size(), -1), std::vector<int>(warps.size(), 0)};
  if (from < 0 || from >= size) return s;
  s.order.push_back(from);
  s.level[from] = 0;
  for (size_t head = 0; head < s.order.size(); ++head) {
    const int at = s.order[head];
    if (s.level[at] == maxLevel) continue;
    for (int w : warps[at]) {
      if (w < 0 || w >= size || s.level[w] >= 0) continue;
      s.level[w] = s.level[at] + 1;
      s.parent[w] = at;
      s.order.push_back(w);
    }
  }
  return s;
}

// The shortest way from `from` to `to` along `warps`, both ends included;
// empty when there is none.
inline std::vector<int> ShortestRoute(const std::vector<std::vector<int>>& warps, int from, int to) {
  return SearchWarps(warps, from).RouteTo(to);
}

// The dead-end tunnels of `warps` (indexed by sector): from each sector
// with a single warp, the walk through sectors of two warps that each lead
// back the way it came, up to a sector of three or more. {the dead end, the
// warps from it to that sector}, by dead end; a walk that ends anywhere else
// is no tunnel.
inline std::vector<std::pair<int, int>> DeadEndTunnels(const std::vector<std::vector<int>>& warps) {
  const int size = static_cast<int>(warps.size());
  std::vector<std::pair<int, int>> tunnels;
  for (int r = 1; r < size; ++r) {
    if (warps[r].size() != 1) continue;
    int from = r, here = warps[r][0], length = 1;
    // A walk longer than the universe has come round again.
    for (int steps = 0; steps < size && here >= 0 && here < size; ++steps) {
      const std::vector<int>& w = warps[here];
      if (w.size() >= 3) {
        tunnels.push_back({r, length});
        break;
      }
      if (w.empty() || (w[0] != from && (w.size() < 2 || w[1] != from))) break;
      int next = w[0] == from ? (w.size() > 1 ? w[1] : 0) : w[0];
      if (next == 0) break;
      ++length;
      from = here;
      here = next;
    }
  }
  return tunnels;
}

struct PracticeTruth {
  std::vector<std::string> sct, prt;    // the files' lines, without their CR LF
  std::vector<std::vector<int>> warps;  // by sector, 1 .. the last sector of the file
  std::map<int, int> portClass;         // the sectors the sector file gives a port, and its class
  std::map<int, std::string> portLine;  // the sectors the port file lists, and their lines

  // Reads PREFIX.SCT and PREFIX.PRT; false when one cannot be read, a line of
  // either ends without CR LF, or the sector file is empty.
  bool Load(const std::filesystem::path& prefix) {
    *this = PracticeTruth();
    if (!CrLfLines(Read(prefix.string() + ".SCT"), sct) || !CrLfLines(Read(prefix.string() + ".PRT"), prt))
      return false;
    for (const std::string& line : sct) {
      const int sector = SectorOfLine(line);
      if (sector <= 0) continue;
      if (sector >= static_cast<int>(warps.size())) warps.resize(sector + 1);
      for (int w : WarpsOfLine(line)) warps[sector].push_back(w);
      const size_t classAt = 7 * (SectorWidthOfLine(line) + 1);
      if (line.size() > classAt + 1 && line[classAt] == 'P') portClass[sector] = line[classAt + 1] - '0';
    }
    for (const std::string& line : prt) portLine[SectorOfLine(line)] = line;
    return !sct.empty();
  }

  // Whether `a` has a warp to `b`.
  bool Adjacent(int a, int b) const {
    if (a < 0 || a >= static_cast<int>(warps.size())) return false;
    return std::find(warps[a].begin(), warps[a].end(), b) != warps[a].end();
  }
  // The breadth-first search from `from`, at most `maxLevel` warps out.
  WarpSearch From(int from, int maxLevel = INT_MAX) const { return SearchWarps(warps, from, maxLevel); }
  // The shortest way from `from` to `to`, both ends included; empty when there is none.
  std::vector<int> Route(int from, int to) const { return ShortestRoute(warps, from, to); }

  // The nearest pair of neighbouring ports (warps both ways) whose classes
  // are in `first` and `second`: {a, b}, a the nearer to sector 1 (the first
  // such pair by sector number among equally near ones). Both ports in
  // sectors `lowest` and above.
  std::optional<std::pair<int, int>> NearestPair(const std::set<int>& first, const std::set<int>& second,
                                                 int lowest = 1) const {
    std::optional<std::pair<int, int>> best;
    size_t bestLength = 0;
    const WarpSearch fromOne = From(1);
    for (const auto& [a, cls] : portClass) {
      if (!first.count(cls) || a < lowest) continue;
      for (int b : warps[a]) {
        if (b < lowest) continue;
        auto cb = portClass.find(b);
        if (cb == portClass.end() || !second.count(cb->second) || !Adjacent(b, a)) continue;
        std::vector<int> route = fromOne.RouteTo(a);
        if (route.empty() || (best && route.size() >= bestLength)) continue;
        best = {a, b};
        bestLength = route.size();
      }
    }
    return best;
  }

  // Up to `count` pairs of neighbouring ports (warps both ways) whose
  // classes are in `first` and `second`, no two sharing a port, each
  // reachable from sector 1: {a, b} in the order of a's sector.
  std::vector<std::pair<int, int>> DisjointPairs(const std::set<int>& first, const std::set<int>& second,
                                                 size_t count) const {
    std::vector<std::pair<int, int>> pairs;
    std::set<int> taken;
    const WarpSearch fromOne = From(1);
    for (const auto& [a, cls] : portClass) {
      if (pairs.size() == count) break;
      if (!first.count(cls) || taken.count(a) || fromOne.RouteTo(a).empty()) continue;
      for (int b : warps[a]) {
        auto cb = portClass.find(b);
        if (cb == portClass.end() || !second.count(cb->second) || taken.count(b) || !Adjacent(b, a)) continue;
        pairs.push_back({a, b});
        taken.insert(a);
        taken.insert(b);
        break;
      }
    }
    return pairs;
  }

 private:
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};
