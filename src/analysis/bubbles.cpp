#include "analysis/bubbles.h"

#include <algorithm>

#include "analysis/analysis_common.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/warp_lists.h"
#include "ui/screen.h"

namespace {

constexpr int kDefaultLargest = 25;
constexpr int kMostLargest = 999;
// A report line is as wide as the ship's library shows.
constexpr size_t kLineWidth = 76;

// Every sector's neighbours by warps taken both ways, each once, in one
// array: the neighbours of s are at[start[s] .. start[s + 1]).
struct Neighbours {
  std::vector<int> start, at;
};

Neighbours BothWays(const std::vector<std::vector<int>>& warps, int n) {
  std::vector<int> degree(static_cast<size_t>(n) + 2, 0);
  auto inside = [n](int s) { return s >= 1 && s <= n; };
  for (int s = 1; s <= n; ++s)
    for (int w : warps[static_cast<size_t>(s)])
      if (inside(w) && w != s) {
        ++degree[static_cast<size_t>(s)];
        ++degree[static_cast<size_t>(w)];
      }
  Neighbours nb;
  nb.start.assign(static_cast<size_t>(n) + 2, 0);
  for (int s = 1; s <= n; ++s)
    nb.start[static_cast<size_t>(s) + 1] = nb.start[static_cast<size_t>(s)] + degree[s];
  nb.at.assign(static_cast<size_t>(nb.start[static_cast<size_t>(n) + 1]), 0);
  std::vector<int> fill(nb.start.begin(), nb.start.end());
  for (int s = 1; s <= n; ++s)
    for (int w : warps[static_cast<size_t>(s)])
      if (inside(w) && w != s) {
        nb.at[static_cast<size_t>(fill[s]++)] = w;
        nb.at[static_cast<size_t>(fill[w]++)] = s;
      }
  // A warp both ways is one neighbour: each sector's few neighbours sorted,
  // the repeats dropped (the array keeps its places; a dropped one reads 0).
  for (int s = 1; s <= n; ++s) {
    auto first = nb.at.begin() + nb.start[static_cast<size_t>(s)];
    auto last = nb.at.begin() + nb.start[static_cast<size_t>(s) + 1];
    std::sort(first, last);
    auto end = std::unique(first, last);
    std::fill(end, last, 0);
  }
  return nb;
}

}  // namespace

std::vector<Bubble> FindBubbles(const std::vector<std::vector<int>>& warps,
                                const std::vector<uint8_t>& complete, int maxSize) {
  const int n = static_cast<int>(warps.size()) - 1;
  std::vector<Bubble> bubbles;
  if (n < 1) return bubbles;
  const Neighbours nb = BothWays(warps, n);
  const size_t size = static_cast<size_t>(n) + 1;
  // The walk, by sector: its number in the order met (0 while unmet), the
  // lowest such number its part of the walk reaches by a warp back, how many
  // sectors hang below it (itself too) and the lowest of them; and the
  // sectors in the order met.
  struct Seen {
    int order = 0, low = 0, below = 0, lowest = 0;
  };
  std::vector<Seen> seen(size);
  std::vector<int> met(1, 0);
  met.reserve(size);
  struct Part {
    int gate, first, count;  // the part behind the gate: met[first .. first + count)
    int lowest;              // its lowest sector
  };
  std::vector<Part> parts, rootParts;
  struct Step {
    int sector, parent, next;  // next: the place in the sector's neighbours
  };
  std::vector<Step> stack;
  auto meet = [&](int s, int parent) {
    seen[static_cast<size_t>(s)] = {static_cast<int>(met.size()), static_cast<int>(met.size()), 1, s};
    met.push_back(s);
    stack.push_back({s, parent, nb.start[static_cast<size_t>(s)]});
  };
  // One part of the universe, walked from its reference sector.
  auto walkFrom = [&](int root) {
    rootParts.clear();
    meet(root, 0);
    while (!stack.empty()) {
      Step& step = stack.back();
      Seen& v = seen[static_cast<size_t>(step.sector)];
      if (step.next < nb.start[static_cast<size_t>(step.sector) + 1]) {
        const int w = nb.at[static_cast<size_t>(step.next++)];
        if (w == 0 || w == step.parent) continue;
        const Seen& sw = seen[static_cast<size_t>(w)];
        if (sw.order != 0)
          v.low = std::min(v.low, sw.order);
        else
          meet(w, step.sector);
        continue;
      }
      // The sector is done: its parent learns what it reaches, and is its
      // gate when nothing below it reaches above the parent.
      const int parent = step.parent;
      stack.pop_back();
      if (parent == 0) continue;
      Seen& p = seen[static_cast<size_t>(parent)];
      p.low = std::min(p.low, v.low);
      p.below += v.below;
      p.lowest = std::min(p.lowest, v.lowest);
      const Part part{parent, v.order, v.below, v.lowest};
      if (parent == root)
        rootParts.push_back(part);
      else if (v.low >= p.order && part.count >= 2 && part.count <= maxSize)
        parts.push_back(part);
    }
    // Taking the reference sector itself away leaves no side that holds it:
    // the largest part is the rest then (of equal ones, that of the lowest
    // sector).
    const Part* rest = nullptr;
    for (const Part& p : rootParts)
      if (!rest || p.count > rest->count || (p.count == rest->count && p.lowest < rest->lowest)) rest = &p;
    for (const Part& p : rootParts)
      if (&p != rest && p.count >= 2 && p.count <= maxSize) parts.push_back(p);
  };
  // Sector 1's part of the universe first, then the others from their lowest sector.
  walkFrom(1);
  for (int s = 2; s <= n; ++s)
    if (seen[static_cast<size_t>(s)].order == 0) walkFrom(s);

  // The outermost parts only: a part met inside one already taken is part of it.
  std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.first < b.first; });
  std::vector<int> member(size, 0);  // 1 + the bubble's place in the list
  int takenEnd = 0;
  for (const Part& c : parts) {
    if (c.first < takenEnd) continue;
    takenEnd = c.first + c.count;
    Bubble b;
    b.gate = c.gate;
    for (int i = c.first; i < c.first + c.count; ++i) {
      const int s = met[static_cast<size_t>(i)];
      b.sectors.push_back(s);
      member[static_cast<size_t>(s)] = static_cast<int>(bubbles.size()) + 1;
      if (static_cast<size_t>(s) >= complete.size() || complete[static_cast<size_t>(s)] == 0)
        b.possible = true;
    }
    std::sort(b.sectors.begin(), b.sectors.end());
    b.noExit = std::none_of(b.sectors.begin(), b.sectors.end(), [&](int s) {
      const std::vector<int>& out = warps[static_cast<size_t>(s)];
      return std::find(out.begin(), out.end(), b.gate) != out.end();
    });
    bubbles.push_back(std::move(b));
  }
  // The depth of each: from the gate along the warps, inside the bubble.
  std::vector<int> distance(size, -1), queue;
  for (size_t k = 0; k < bubbles.size(); ++k) {
    Bubble& b = bubbles[k];
    const int id = static_cast<int>(k) + 1;
    queue.assign(1, b.gate);
    distance[static_cast<size_t>(b.gate)] = 0;
    for (size_t head = 0; head < queue.size(); ++head) {
      const int s = queue[head];
      for (int w : warps[static_cast<size_t>(s)]) {
        if (w < 1 || w > n || member[static_cast<size_t>(w)] != id || distance[static_cast<size_t>(w)] >= 0)
          continue;
        distance[static_cast<size_t>(w)] = distance[static_cast<size_t>(s)] + 1;
        queue.push_back(w);
      }
    }
    // The sectors are in ascending order: the first of the farthest is the lowest.
    for (int s : b.sectors)
      if (distance[static_cast<size_t>(s)] > b.depth) {
        b.depth = distance[static_cast<size_t>(s)];
        b.deepest = s;
      }
    for (int s : queue) distance[static_cast<size_t>(s)] = -1;
  }
  std::stable_sort(bubbles.begin(), bubbles.end(), [](const Bubble& a, const Bubble& b) {
    if (a.sectors.size() != b.sectors.size()) return a.sectors.size() > b.sectors.size();
    if (a.gate != b.gate) return a.gate < b.gate;
    return a.sectors.front() < b.sectors.front();
  });
  return bubbles;
}

std::vector<Bubble> DatabaseBubbles(Qelvar& qv, int maxSize) {
  const int last = LastSector(qv);
  std::vector<std::vector<int>> warps(static_cast<size_t>(std::max(last, 0)) + 1);
  std::vector<uint8_t> complete(warps.size(), 0);
  for (int s = 1; s <= last; ++s) {
    const std::string& record = qv.db.SectorTable[static_cast<size_t>(s)];
    if (IsUnexplored(qv, record)) continue;
    warps[static_cast<size_t>(s)] = RecordWarps(qv, record);
    complete[static_cast<size_t>(s)] = WarpListComplete(qv, s) ? 1 : 0;
  }
  return FindBubbles(warps, complete, maxSize);
}

std::string BubblesReport(Qelvar& qv, const std::vector<Bubble>& bubbles, int maxSize) {
  const int w = SectorWidth(qv);
  const long possible =
      std::count_if(bubbles.begin(), bubbles.end(), [](const Bubble& b) { return b.possible; });
  std::string text =
      PadRight("  " + ReportDate(qv), 14) + " Total:" + NumText(static_cast<long>(bubbles.size()));
  if (possible > 0) text += "(" + std::to_string(possible) + " possible) ";
  text += "- bubbles of 2 to " + std::to_string(maxSize) + " sectors\r\n";
  // Gate, sectors, the deepest sector and its warps from the gate, whether
  // it rests on partial lists, the ports.
  auto row = [&](std::string_view gate, std::string_view count, std::string_view deepest,
                 std::string_view warps, std::string_view possibly) {
    return "  " + PadLeft(gate, w) + "  " + PadLeft(count, 7) + "  " + PadLeft(deepest, std::max(w, 7)) +
           "  " + PadLeft(warps, 5) + "  " + PadRight(possibly, 16) + "  ";
  };
  const std::string header = row("Gate", "Sectors", "Deepest", "Warps", "");
  text += header + "Ports (class)\r\n";
  text += " \r\n";
  for (const Bubble& b : bubbles) {
    const bool reached = b.deepest > 0;
    std::string line = row(std::to_string(b.gate), std::to_string(b.sectors.size()),
                           reached ? std::to_string(b.deepest) : "-", reached ? std::to_string(b.depth) : "-",
                           Trim(std::string(b.possible ? "possible " : "") + (b.noExit ? "no exit" : "")));
    bool first = true;
    for (int s : b.sectors) {
      const char cls = ClassCharacter(RecordOf(qv, s));
      if (cls < '0' || cls > '9') continue;
      const std::string entry = std::to_string(s) + " (" + std::string(1, cls) + ")";
      // The ports go on over further lines under their column.
      if (!first && line.size() + 2 + entry.size() > kLineWidth) {
        text += RTrim(line) + "\r\n";
        line = std::string(header.size(), ' ');
        first = true;
      }
      line += (first ? "" : "  ") + entry;
      first = false;
    }
    text += RTrim(line) + "\r\n";
  }
  return text;
}

void Bubbles(Qelvar& qv, std::string_view gameName) {
  int largest = 0;
  while (largest == 0) {
    ClearMessageBar(qv);
    BarText(qv, 120, "Largest bubble to list (2-999, Enter for 25): ", 14, 9);
    const std::string typed = Trim(EditField(qv, 3, 43, 63, 137, 496));
    ClearMessageBar(qv);
    if (qv.core.shuttingDown || qv.platform.ShutdownRequested()) return;
    const int value = typed.empty() ? kDefaultLargest : ParseInt(typed);
    if (value >= 2 && value <= kMostLargest) largest = value;
  }
  BarText(qv, 176, "Please wait while data is processed!", 15, 9);
  const std::vector<Bubble> bubbles = DatabaseBubbles(qv, largest);
  const std::string sizes = " of 2 to " + std::to_string(largest) + " sectors";
  const std::string file = std::string(gameName) + ".BUB";
  if (bubbles.empty()) {
    ShowMessage(qv, "No bubbles" + sizes + " found" + RemoveStaleReport(qv, file), 1);
    return;
  }
  if (!ReplaceWholeFile(qv, file, BubblesReport(qv, bubbles, largest))) return;
  const long possible =
      std::count_if(bubbles.begin(), bubbles.end(), [](const Bubble& b) { return b.possible; });
  const long noExit = std::count_if(bubbles.begin(), bubbles.end(), [](const Bubble& b) { return b.noExit; });
  std::string notes;
  if (possible > 0) notes = std::to_string(possible) + " possible";
  if (noExit > 0) notes += (notes.empty() ? "" : ", ") + std::to_string(noExit) + " with no exit";
  ClearMessageBar(qv);
  ShowMessage(qv, std::to_string(bubbles.size()) + (bubbles.size() == 1 ? " bubble" : " bubbles") + sizes +
                      (notes.empty() ? std::string() : " (" + notes + ")") + " written to " + file);
}
