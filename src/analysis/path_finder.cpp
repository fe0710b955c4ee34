#include "analysis/path_finder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/analysis_common.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

constexpr int kStandardLimit = 100;  // routes of up to 99 warps
constexpr int kWrapWidth = 65;
const char* const kTranswarpJump = "> (Transwarp) > ";

// The table is what the index was built from. Records are 32 characters, so
// the usual record is compared in one fixed-size step.
bool SameTable(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string& x = a[i];
    const std::string& y = b[i];
    if (x.size() != y.size()) return false;
    if (x.size() == 32 ? std::memcmp(x.data(), y.data(), 32) != 0 : x != y) return false;
  }
  return true;
}

// The index of the table as it stands now, rebuilt when the table or the
// universe size changed since it was made.
WarpIndex& CurrentIndex(Qelvar& qv) {
  WarpIndex& ix = qv.analysis.warpIndex;
  if (ix.universeSize == qv.cfg.UniverseSize && SameTable(ix.source, qv.db.SectorTable)) return ix;
  ix.source = qv.db.SectorTable;
  ix.universeSize = qv.cfg.UniverseSize;
  ix.last = LastSector(qv);
  const size_t n = static_cast<size_t>(std::max(qv.cfg.UniverseSize, 0)) + 1;
  ix.warps.assign(n, {});
  ix.warpCount.assign(n, 0);
  // A sector the table does not hold is an unknown one.
  ix.unexplored.assign(n, 1);
  std::vector<int> incoming(n + 1, 0);
  for (int s = 1; s <= ix.last; ++s) {
    const std::string& record = qv.db.SectorTable[s];
    ix.unexplored[s] = IsUnexplored(record) ? 1 : 0;
    for (int w : RecordWarps(qv, record)) {
      ix.warps[s][ix.warpCount[s]++] = static_cast<int16_t>(w);
      ++incoming[w];
    }
  }
  ix.reverseStart.assign(n + 1, 0);
  for (size_t s = 1; s < n; ++s) ix.reverseStart[s + 1] = ix.reverseStart[s] + incoming[s];
  ix.reverse.assign(static_cast<size_t>(ix.reverseStart[n]), 0);
  std::vector<int> fill(ix.reverseStart.begin(), ix.reverseStart.end() - 1);
  for (int s = 1; s <= ix.last; ++s)
    for (int k = 0; k < ix.warpCount[s]; ++k) ix.reverse[fill[ix.warps[s][k]]++] = static_cast<int16_t>(s);
  ix.mark.assign(n, 0);
  ix.stamp = 0;
  ix.parent.assign(n, 0);
  ix.frontier.assign(n, 0);
  return ix;
}

// A fresh set of visited marks for one search.
void NewSearch(WarpIndex& ix) {
  if (++ix.stamp == 0) {
    std::fill(ix.mark.begin(), ix.mark.end(), 0);
    ix.stamp = 1;
  }
}

// The route from start to target through the recorded parents: "12> 5> 77".
std::string RouteText(const WarpIndex& ix, int start, int target) {
  std::vector<int> chain;
  for (int at = target; at != start; at = ix.parent[at]) chain.push_back(at);
  chain.push_back(start);
  std::string text;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!text.empty()) text += "> ";
    text += std::to_string(*it);
  }
  return text;
}

// The search itself, level by level: every sector is marked the first time
// it is reached, so each level holds each newly reached sector once, in the
// order of the sectors it was reached from and their warp slots. The levels
// follow each other in one queue.
int Search(WarpIndex& ix, int start, int target, int limit, std::string& route) {
  NewSearch(ix);
  const uint32_t stamp = ix.stamp;
  uint32_t* mark = ix.mark.data();
  int16_t* parent = ix.parent.data();
  const std::array<int16_t, 6>* warps = ix.warps.data();
  const uint8_t* warpCount = ix.warpCount.data();
  ix.frontier.resize(ix.mark.size());
  int16_t* queue = ix.frontier.data();
  size_t head = 0, tail = 0;
  queue[tail++] = static_cast<int16_t>(start);
  mark[start] = stamp;
  int count = 0;
  for (;;) {
    if (++count >= limit) return count;
    const size_t levelEnd = tail;
    for (; head < levelEnd; ++head) {
      const int16_t s = queue[head];
      const int n = warpCount[s];
      for (int k = 0; k < n; ++k) {
        // Written without a branch on the mark: whether a warp leads somewhere
        // new is as good as random, and a guessed branch costs more than the
        // stores.
        const int16_t w = warps[s][k];
        const bool fresh = mark[w] != stamp;
        mark[w] = stamp;
        parent[w] = fresh ? s : parent[w];
        queue[tail] = w;
        tail += fresh;
        if (w == target && fresh) {
          route = RouteText(ix, start, target);
          return count;
        }
      }
    }
    if (tail == levelEnd) return 0;  // nothing new: no route over the known warps
  }
}

void ShowRoute(Qelvar& qv, const RouteResult& result) {
  Display& d = qv.platform.display;
  d.Locate(22, 7);
  d.Print(result.first, 134);
  d.Locate(23, 7);
  d.Print(result.second, 134);
  d.Locate(23, 60);
  d.Print("Number of warps:", 135);
  // The level limit is no route to show.
  int shown = result.count == kStandardLimit ? 0 : result.count;
  d.Print(" " + std::to_string(shown), 137);
}

RouteResult TranswarpResult(Qelvar& qv, std::string_view gameName, int start, int end) {
  std::vector<int> fighters = ReadDeployedFighters(qv, gameName);
  if (fighters.empty()) {
    RouteResult result = StandardRoute(qv, start, end);
    ShowMessage(qv, "No Deployed Fighters Found", 1);
    return result;
  }
  std::string route = SectorText(start);
  int count = kStandardLimit;
  FindPath(qv, route, SectorText(end), count);
  std::string countText = " " + std::to_string(count);
  // A jump needs no warps out of the start, so an unexplored start still has
  // transwarp routes; its standard route counts as the longest.
  if (Left(route, 5) == "    Y") {
    countText = "???";
    count = kStandardLimit;
  }
  RouteResult result;
  if (count == 0) {
    result.second = "Search Aborted. No path found to destination.";
    return result;
  }
  ClearMessageBar(qv);
  BarText(qv, 390, "Number of standard warps: ", 14, 9);
  BarText(qv, 598, countText, 0, 9);
  BarText(qv, 10, "Calculating Transwarp Route, please wait..", 15, 9);
  if (std::find(fighters.begin(), fighters.end(), end) != fighters.end()) {
    route = SectorShort(SectorText(start)) + kTranswarpJump + SectorText(end);
    count = 1;
  } else {
    BestTranswarpRoute(qv, start, end, fighters, route, count);
  }
  WrapRoute(route, result.first, result.second);
  result.count = count;
  return result;
}

}  // namespace

void FindPath(Qelvar& qv, std::string& path, std::string_view target, int& count) {
  const int limit = count;
  count = 0;
  int start = SectorField(path);
  int end = SectorField(target);
  if (!InUniverse(qv, end)) end = -1;  // a sector no warp can lead to
  // A start outside the universe is no sector of this table: no route.
  if (!InUniverse(qv, start)) {
    path.clear();
    return;
  }
  WarpIndex& ix = CurrentIndex(qv);
  if (ix.unexplored[start]) {
    path = "    You have not explored " + SectorText(start);
    return;
  }
  path.clear();
  count = Search(ix, start, end, limit, path);
}

void WrapRoute(const std::string& route, std::string& first, std::string& second) {
  first = route;
  second.clear();
  if (static_cast<int>(route.size()) <= kWrapWidth) return;
  second = Mid(route, kWrapWidth + 1);
  first = Left(route, kWrapWidth);
  if (Mid(first, kWrapWidth - 1, 2) == "> ") return;
  for (int at = kWrapWidth - 1; at >= 1; --at) {
    if (Mid(first, at, 2) != "> ") continue;
    second = Mid(first, at + 2) + second;
    first = Left(first, at + 1);
    return;
  }
}

RouteResult StandardRoute(Qelvar& qv, int start, int end) {
  std::string route = SectorText(start);
  int count = kStandardLimit;
  FindPath(qv, route, SectorText(end), count);
  RouteResult result;
  WrapRoute(route, result.first, result.second);
  result.count = count;
  if (count == 0) result.second = "No path found to sector " + SectorText(end);
  if (Mid(route, 16, 1) == "t") {  // "    You have not explored ..."
    result.second = route;
    result.first.clear();
  }
  return result;
}

std::vector<int> ReadDeployedFighters(Qelvar& qv, std::string_view gameName) {
  std::vector<int> fighters;
  std::string name = std::string(gameName) + ".DAT";
  if (!qv.platform.host.FileExists(name)) return fighters;
  const size_t capacity = static_cast<size_t>(std::lround(qv.cfg.UniverseSize / 5.0));
  LineSource lines(qv, name);
  std::string line;
  bool found = false;
  while (!found && lines.Next(line)) found = Right(line, 4) == "ers:";
  if (!found || !lines.Next(line)) return fighters;  // the blank line under the header
  while (lines.Next(line)) {
    if (Mid(line, 13, 8) == "rs Found" || Mid(line, 18, 5) == "Total") break;
    // The dashes close a section; a list cut short by a full log ends there.
    if (Right(line, 3) == "---") break;
    int sector = ReadSector(Left(line, kSectorWidth), qv.cfg.UniverseSize);
    if (sector != 0 && fighters.size() < capacity) fighters.push_back(sector);
  }
  return fighters;
}

void BestTranswarpRoute(Qelvar& qv, int start, int end, const std::vector<int>& fighters,
                        std::string& bestRoute, int& bestCount) {
  if (!InUniverse(qv, end)) return;
  WarpIndex& ix = CurrentIndex(qv);
  // Each fighter sector's search is bounded by the best count so far and a
  // shorter route replaces the best: so the winner is the first fighter
  // sector, in list order, of the smallest distance to the end. One search
  // backwards from the end gives every distance at once; the winner's route
  // is then found by the forward search, which breaks ties as always.
  std::vector<int16_t> distance(ix.warpCount.size(), -1);
  distance[end] = 0;
  std::vector<int16_t> queue{static_cast<int16_t>(end)};
  for (size_t head = 0; head < queue.size(); ++head) {
    int16_t s = queue[head];
    for (int i = ix.reverseStart[s]; i < ix.reverseStart[s + 1]; ++i) {
      int16_t from = ix.reverse[i];
      if (distance[from] >= 0) continue;
      distance[from] = static_cast<int16_t>(distance[s] + 1);
      queue.push_back(from);
    }
  }
  int winner = 0;
  for (int f : fighters) {
    // Distance 0 is the end itself, -1 no route (or an unexplored sector):
    // either search finds nothing, and the best route stands.
    if (!InUniverse(qv, f)) continue;
    int d = distance[f];
    if (d <= 0 || ix.unexplored[f]) continue;
    if (d + 1 < bestCount) {
      bestCount = d + 1;
      winner = f;
    }
  }
  if (winner == 0) return;
  std::string route;
  Search(ix, winner, end, kStandardLimit, route);
  bestRoute = SectorShort(SectorText(start)) + kTranswarpJump + route;
}

void PathFinder(Qelvar& qv, std::string_view gameName) {
  BarText(qv, 57, "Hit `T' for Transwarp path.   Any other key for Standard path...", 14, 9);
  std::string key = WaitKey(qv);
  if (key.empty()) return;  // shutting down
  bool transwarp = key == "T" || key == "t";
  int start = AskSector(qv, "Enter the starting sector: ", 174, 50, 390, true, false);
  if (start == 0) return;
  int end = AskSector(qv, "Enter the ending sector: ", 182, 51, 398, true, false);
  if (end == 0) return;
  ClearMessageBar(qv);
  BarText(qv, 150, "Please wait while path is calculated...", 14, 9);
  DrawPanelBox(qv, 0, 150, 639, 50, 15, 8, 7, 0);
  DrawPanelBox(qv, 3, 153, 633, 44, 8, 15, 9, 0);
  RouteResult result = transwarp ? TranswarpResult(qv, gameName, start, end) : StandardRoute(qv, start, end);
  if (qv.core.shuttingDown) return;
  ShowRoute(qv, result);
  ClearMessageBar(qv);
}
