#include "analysis/path_finder.h"

#include <algorithm>
#include <cmath>

#include "analysis/analysis_common.h"
#include "analysis/avoided_sectors.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

constexpr int kStandardLimit = 100;  // routes of up to 99 warps
constexpr int kWrapWidth = 65;
constexpr int kRouteColumn = 7;
constexpr int kCountColumn = 60;  // "Number of warps:" on the route's second row
constexpr int kFirstRouteRow = 22;
constexpr int kMoreColumn = 67;  // "<MORE>" at the end of a page's third row
const char* const kTranswarpJump = "> (Transwarp) > ";

// A fresh set of visited marks for one search.
void NewSearch(WarpIndex& ix) {
  if (++ix.stamp == 0) {
    for (auto* marks : {&ix.mark, &ix.markForward, &ix.markBackward, &ix.markRoute, &ix.markPlaced})
      std::fill(marks->begin(), marks->end(), 0);
    ix.stamp = 1;
  }
}

// The avoided sectors the next search may not pass through: all of them
// but the route's two ends (0 for an end the search does not have), or none.
void BlockAvoided(Qelvar& qv, WarpIndex& ix, int start, int end, bool avoid) {
  if (ix.anyBlocked) std::fill(ix.blocked.begin(), ix.blocked.end(), 0);
  ix.anyBlocked = false;
  if (!avoid || !AnySectorAvoided(qv)) return;
  const std::vector<uint8_t>& avoided = AvoidedSectors(qv);
  const size_t n = std::min(avoided.size(), ix.blocked.size());
  std::copy(avoided.begin(), avoided.begin() + static_cast<long>(n), ix.blocked.begin());
  for (int s : {start, end})
    if (s >= 1 && static_cast<size_t>(s) < ix.blocked.size()) ix.blocked[static_cast<size_t>(s)] = 0;
  ix.anyBlocked = true;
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
  const uint8_t* blocked = ix.blocked.data();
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
        const bool fresh = (mark[w] != stamp) & !blocked[w];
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

// The same answer as Search, found from both ends at once, which meets in
// the middle after a fraction of the sectors a search from one end goes
// through. The route it gives is the one Search gives: the parent Search
// records for a sector is the first sector of the level before it, in
// Search's order, that warps to it; every such sector lies on a shortest
// route, so Search's order among the sectors on shortest routes follows from
// those sectors alone, level by level from the start. False when the answer
// needs the search from the start alone (no route, the start as end, a route
// near the level limit); Search is then run.
bool TwoSidedSearch(WarpIndex& ix, int start, int target, int limit, int& count, std::string& route) {
  if (start == target || target < 1) return false;
  NewSearch(ix);
  const uint32_t stamp = ix.stamp;
  const auto& warps = ix.warps;
  uint32_t* markF = ix.markForward.data();
  uint32_t* markB = ix.markBackward.data();
  int16_t* fromStart = ix.fromStart.data();
  int16_t* toEnd = ix.toEnd.data();
  int16_t* queueF = ix.forwardQueue.data();
  int16_t* queueB = ix.backwardQueue.data();
  // Each side's queue holds its levels one after another: level a of the
  // forward side is queueF[levelF[a] .. levelF[a + 1]).
  std::vector<size_t> levelF{0, 1}, levelB{0, 1};
  queueF[0] = static_cast<int16_t>(start);
  markF[start] = stamp;
  fromStart[start] = 0;
  queueB[0] = static_cast<int16_t>(target);
  markB[target] = stamp;
  toEnd[target] = 0;
  int a = 0, b = 0;  // the levels each side has reached
  int best = 1 << 30;
  // Every route no longer than a + b has a sector both sides have reached.
  while (best > a + b) {
    if (a + b + 1 >= limit) return false;
    size_t sizeF = levelF[a + 1] - levelF[a], sizeB = levelB[b + 1] - levelB[b];
    if (sizeF == 0 || sizeB == 0) return false;
    if (sizeF <= sizeB) {
      size_t tail = levelF[a + 1];
      for (size_t i = levelF[a]; i < levelF[a + 1]; ++i) {
        int16_t u = queueF[i];
        for (int k = 0; k < ix.warpCount[u]; ++k) {
          int16_t w = warps[u][k];
          if (markF[w] == stamp || ix.blocked[w]) continue;
          markF[w] = stamp;
          fromStart[w] = static_cast<int16_t>(a + 1);
          queueF[tail++] = w;
          if (markB[w] == stamp) best = std::min(best, a + 1 + toEnd[w]);
        }
      }
      levelF.push_back(tail);
      ++a;
    } else {
      size_t tail = levelB[b + 1];
      for (size_t i = levelB[b]; i < levelB[b + 1]; ++i) {
        int16_t v = queueB[i];
        for (int r = ix.reverseStart[v]; r < ix.reverseStart[v + 1]; ++r) {
          int16_t u = ix.reverse[r];
          if (markB[u] == stamp || ix.blocked[u]) continue;
          markB[u] = stamp;
          toEnd[u] = static_cast<int16_t>(b + 1);
          queueB[tail++] = u;
          if (markF[u] == stamp) best = std::min(best, fromStart[u] + b + 1);
        }
      }
      levelB.push_back(tail);
      ++b;
    }
  }
  const int d = best;
  if (d >= limit) {
    count = limit;
    return true;
  }
  // The sectors on shortest routes, by their distance from the start: those
  // of level k (known to both sides), the levels before it through the
  // warps into them, the levels after through the warps out.
  uint32_t* onRoute = ix.markRoute.data();
  int16_t* routeLevel = ix.onRoute.data();
  int16_t* queueR = ix.routeQueue.data();
  std::vector<size_t> levelR(static_cast<size_t>(d) + 2, 0);
  const int k = std::max(0, d - b);
  // Lists per level, built outward from level k; kept as index ranges.
  std::vector<std::pair<size_t, size_t>> range(static_cast<size_t>(d) + 1);
  size_t tail = 0;
  auto add = [&](int16_t v, int level) {
    onRoute[v] = stamp;
    routeLevel[v] = static_cast<int16_t>(level);
    queueR[tail++] = v;
  };
  range[k].first = tail;
  for (size_t i = levelF[k]; i < levelF[k + 1]; ++i) {
    int16_t v = queueF[i];
    if (markB[v] == stamp && toEnd[v] == d - k) add(v, k);
  }
  range[k].second = tail;
  for (int level = k - 1; level >= 0; --level) {
    range[level].first = tail;
    for (size_t i = range[level + 1].first; i < range[level + 1].second; ++i) {
      int16_t v = queueR[i];
      for (int r = ix.reverseStart[v]; r < ix.reverseStart[v + 1]; ++r) {
        int16_t u = ix.reverse[r];
        if (onRoute[u] != stamp && markF[u] == stamp && fromStart[u] == level) add(u, level);
      }
    }
    range[level].second = tail;
  }
  for (int level = k + 1; level <= d; ++level) {
    range[level].first = tail;
    for (size_t i = range[level - 1].first; i < range[level - 1].second; ++i) {
      int16_t u = queueR[i];
      for (int j = 0; j < ix.warpCount[u]; ++j) {
        int16_t w = warps[u][j];
        if (onRoute[w] != stamp && markB[w] == stamp && toEnd[w] == d - level) add(w, level);
      }
    }
    range[level].second = tail;
  }
  // Search's order among them, from the start: each level in the order of
  // the sectors it was reached from, then by warp slot.
  uint32_t* placed = ix.markPlaced.data();
  std::vector<int16_t> order{static_cast<int16_t>(start)}, nextOrder;
  placed[start] = stamp;
  for (int level = 1; level <= d; ++level) {
    nextOrder.clear();
    for (int16_t u : order)
      for (int j = 0; j < ix.warpCount[u]; ++j) {
        int16_t w = warps[u][j];
        if (onRoute[w] != stamp || routeLevel[w] != level || placed[w] == stamp) continue;
        placed[w] = stamp;
        ix.parent[w] = u;
        nextOrder.push_back(w);
      }
    order.swap(nextOrder);
  }
  route = RouteText(ix, start, target);
  count = d;
  return true;
}

void DrawRoutePanelInside(Qelvar& qv) { DrawPanelBox(qv, 3, 153, 633, 44, 8, 15, 9, 0); }

// The route page by page, each with the warp count beside its second row;
// "<MORE>" waits for a key between pages. False when the program is
// shutting down.
bool ShowRoute(Qelvar& qv, const RouteResult& result) {
  Display& d = qv.platform.display;
  std::vector<std::vector<std::string>> pages = RoutePages(result);
  for (size_t page = 0; page < pages.size(); ++page) {
    if (page > 0) DrawRoutePanelInside(qv);
    // Printed by exclusive-or: a row running into the warp count, into
    // "<MORE>" or past the end of its row would garble both.
    const std::vector<std::string>& rows = pages[page];
    for (size_t i = 0; i < rows.size(); ++i) {
      d.Locate(kFirstRouteRow + static_cast<int>(i), kRouteColumn);
      d.Print(rows[i], 134);
    }
    d.Locate(kFirstRouteRow + 1, kCountColumn);
    d.Print("Number of warps:", 135);
    // The level limit is no route to show.
    int shown = result.count == kStandardLimit ? 0 : result.count;
    d.Print(" " + std::to_string(shown), 137);
    if (page + 1 == pages.size()) break;
    d.Locate(kFirstRouteRow + 2, kMoreColumn);
    d.Print("<MORE>", 11);
    if (WaitKey(qv).empty() || qv.core.shuttingDown) return false;
  }
  return true;
}

// The transwarp route given the deployed fighters; the bar says how the
// search goes when `show` is set.
RouteResult TranswarpResult(Qelvar& qv, const std::vector<int>& fighters, int start, int end, bool avoid,
                            bool show) {
  std::string route = SectorText(qv, start);
  int count = kStandardLimit;
  FindPath(qv, route, SectorText(qv, end), count, avoid);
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
  if (show) {
    ClearMessageBar(qv);
    BarText(qv, 390, "Number of standard warps: ", 14, 9);
    BarText(qv, 598, countText, 0, 9);
    BarText(qv, 10, "Calculating Transwarp Route, please wait..", 15, 9);
  }
  if (std::find(fighters.begin(), fighters.end(), end) != fighters.end()) {
    route = SectorShort(SectorText(qv, start)) + kTranswarpJump + SectorText(qv, end);
    count = 1;
  } else {
    BestTranswarpRoute(qv, start, end, fighters, route, count, avoid);
  }
  WrapRoute(route, result.first, result.second);
  result.count = count;
  return result;
}

// The route as the player asked for it; the fighters are read once.
RouteResult AskedRoute(Qelvar& qv, const std::vector<int>& fighters, bool transwarp, int start, int end,
                       bool avoid, bool show) {
  if (transwarp && !fighters.empty()) return TranswarpResult(qv, fighters, start, end, avoid, show);
  return StandardRoute(qv, start, end, avoid);
}

// What the avoided sectors did to the route, when they did anything: the
// same route without them is shorter, or there is one only without them.
void TellAvoids(Qelvar& qv, const std::vector<int>& fighters, bool transwarp, int start, int end,
                const RouteResult& kept) {
  if (!AnySectorAvoided(qv)) return;
  const RouteResult plain = AskedRoute(qv, fighters, transwarp, start, end, false, false);
  auto found = [](const RouteResult& r) { return r.count > 0 && r.count < kStandardLimit; };
  if (!found(plain)) return;
  if (!found(kept))
    ShowMessage(qv, "Avoided sectors block every route to sector " + std::to_string(end), 1);
  else if (plain.count < kept.count)
    ShowMessage(qv, "Avoided sectors made this route " + std::to_string(kept.count - plain.count) +
                        (kept.count - plain.count == 1 ? " warp" : " warps") + " longer");
}

}  // namespace

// The index of the table as it stands now, rebuilt when the table or the
// universe size changed since it was made.
WarpIndex& TableWarpIndex(Qelvar& qv) {
  WarpIndex& ix = qv.analysis.warpIndex;
  if (ix.built && ix.universeSize == qv.cfg.UniverseSize && ix.tableVersion == qv.db.TableVersion &&
      ix.tableSize == qv.db.SectorTable.size())
    return ix;
  ix.built = true;
  ix.tableVersion = qv.db.TableVersion;
  ix.tableSize = qv.db.SectorTable.size();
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
    ix.unexplored[s] = IsUnexplored(qv, record) ? 1 : 0;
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
  ix.markForward.assign(n, 0);
  ix.markBackward.assign(n, 0);
  ix.markRoute.assign(n, 0);
  ix.markPlaced.assign(n, 0);
  ix.fromStart.assign(n, 0);
  ix.toEnd.assign(n, 0);
  ix.onRoute.assign(n, 0);
  ix.forwardQueue.assign(n, 0);
  ix.backwardQueue.assign(n, 0);
  ix.routeQueue.assign(n, 0);
  ix.stamp = 0;
  ix.blocked.assign(n, 0);
  ix.anyBlocked = false;
  ix.parent.assign(n, 0);
  ix.frontier.assign(n, 0);
  return ix;
}

void FindPath(Qelvar& qv, std::string& path, std::string_view target, int& count, bool avoid) {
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
  WarpIndex& ix = TableWarpIndex(qv);
  if (ix.unexplored[start]) {
    path = "    You have not explored " + SectorText(qv, start);
    return;
  }
  path.clear();
  BlockAvoided(qv, ix, start, end, avoid);
  if (!TwoSidedSearch(ix, start, end, limit, count, path)) count = Search(ix, start, end, limit, path);
}

void WrapRoute(const std::string& route, std::string& first, std::string& second, int width) {
  first = route;
  second.clear();
  if (static_cast<int>(route.size()) <= width) return;
  second = Mid(route, width + 1);
  first = Left(route, width);
  if (Mid(first, width - 1, 2) == "> ") return;
  for (int at = width - 1; at >= 1; --at) {
    if (Mid(first, at, 2) != "> ") continue;
    second = Mid(first, at + 2) + second;
    first = Left(first, at + 1);
    return;
  }
}

std::vector<std::vector<std::string>> RoutePages(const RouteResult& result) {
  // Every page has three rows: 65 columns, the 53 left of the warp count,
  // then 65 on the last page, or 59 to leave "<MORE>" its place.
  constexpr int kBesideCount = kCountColumn - kRouteColumn - 1;
  constexpr int kBesideMore = kMoreColumn - kRouteColumn - 1;
  std::vector<std::vector<std::string>> pages;
  std::vector<std::string> rows{result.first};
  std::string rest = result.second;
  // One row of at most `width` columns off the front of the rest.
  auto take = [&](int width) {
    std::string row, after;
    WrapRoute(rest, row, after, width);
    rows.push_back(row);
    rest = after;
  };
  for (;;) {
    take(kBesideCount);
    if (static_cast<int>(rest.size()) <= kWrapWidth) {
      if (!rest.empty()) rows.push_back(rest);
      pages.push_back(rows);
      return pages;
    }
    take(kBesideMore);
    pages.push_back(rows);
    rows.clear();
    take(kWrapWidth);
  }
}

RouteResult StandardRoute(Qelvar& qv, int start, int end, bool avoid) {
  std::string route = SectorText(qv, start);
  int count = kStandardLimit;
  FindPath(qv, route, SectorText(qv, end), count, avoid);
  RouteResult result;
  WrapRoute(route, result.first, result.second);
  result.count = count;
  if (count == 0) result.second = "No path found to sector " + SectorText(qv, end);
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
  if (lines.Failed()) ShowMessage(qv, UnreadableFileMessage(lines.Name(), lines.Error()), 1);
  if (!found || !lines.Next(line)) return fighters;  // the blank line under the header
  while (lines.Next(line)) {
    if (Mid(line, 13, 8) == "rs Found" || Mid(line, 18, 5) == "Total") break;
    // The dashes close a section; a list cut short by a full log ends there.
    if (Right(line, 3) == "---") break;
    int sector = ReadSector(Left(line, SectorWidth(qv)), qv.cfg.UniverseSize);
    if (sector != 0 && fighters.size() < capacity) fighters.push_back(sector);
  }
  if (lines.Failed()) ShowMessage(qv, UnreadableFileMessage(lines.Name(), lines.Error()), 1);
  return fighters;
}

void BestTranswarpRoute(Qelvar& qv, int start, int end, const std::vector<int>& fighters,
                        std::string& bestRoute, int& bestCount, bool avoid) {
  if (!InUniverse(qv, end)) return;
  WarpIndex& ix = TableWarpIndex(qv);
  // After the jump the route runs from the fighter sector to the end: the
  // start, when it is avoided, is a sector on the way like any other.
  BlockAvoided(qv, ix, 0, end, avoid);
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
      if (distance[from] >= 0 || ix.blocked[from]) continue;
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
  BlockAvoided(qv, ix, winner, end, avoid);
  Search(ix, winner, end, kStandardLimit, route);
  bestRoute = SectorShort(SectorText(qv, start)) + kTranswarpJump + route;
}

void PathFinder(Qelvar& qv, std::string_view gameName) {
  CheckAvoidedSectors(qv);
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
  DrawRoutePanelInside(qv);
  const std::vector<int> fighters = transwarp ? ReadDeployedFighters(qv, gameName) : std::vector<int>();
  RouteResult result = AskedRoute(qv, fighters, transwarp, start, end, true, true);
  if (transwarp && fighters.empty()) ShowMessage(qv, "No Deployed Fighters Found", 1);
  if (qv.core.shuttingDown) return;
  // The route is found: the bar's "Please wait" (or the transwarp search's
  // progress) is over, also while a long route waits at "<MORE>".
  ClearMessageBar(qv);
  if (!ShowRoute(qv, result)) return;
  TellAvoids(qv, fighters, transwarp, start, end, result);
  ClearMessageBar(qv);
}
