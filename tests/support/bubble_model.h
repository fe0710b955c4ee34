// The bubbles of a universe found the slow and plain way, to check the
// linear search against: for every sector taken away in turn, the parts the
// rest of its part of the universe falls into (by warps either way); a part
// of 2 to maxSize sectors is a bubble behind that gate, unless it lies inside
// another such part or is the rest: the part that holds the reference sector
// (sector 1, or the lowest sector of a part of the universe not joined to
// it), or the largest part when the reference is the gate. A part found to
// hold more than maxSize sectors is left unfinished: it is no bubble.
//
// RandomBubbleUniverse makes universes for it: a tree of corridors and
// branches, loops between near sectors, two-way warps mostly and some one-way
// ones, most lists complete.
//
// Header-only, so that the benchmarks can use it too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct ModelBubble {
  int gate = 0;
  std::vector<int> sectors;  // ascending
  int deepest = 0, depth = 0;
  bool possible = false;
  bool operator==(const ModelBubble&) const = default;
};

inline std::vector<ModelBubble> ModelBubbles(const std::vector<std::vector<int>>& warps,
                                             const std::vector<uint8_t>& complete, int maxSize) {
  const int n = static_cast<int>(warps.size()) - 1;
  std::vector<std::vector<int>> both(static_cast<size_t>(n) + 1);
  for (int s = 1; s <= n; ++s)
    for (int w : warps[s])
      if (w >= 1 && w <= n && w != s) {
        both[s].push_back(w);
        both[w].push_back(s);
      }
  for (auto& b : both) {
    std::sort(b.begin(), b.end());
    b.erase(std::unique(b.begin(), b.end()), b.end());
  }
  // The sectors reached from `from` without passing `without`, ascending;
  // the search gives up past `limit` sectors.
  std::vector<int> mark(static_cast<size_t>(n) + 1, 0);
  int stamp = 0;
  auto part = [&](int from, int without, size_t limit) {
    ++stamp;
    std::vector<int> members{from};
    mark[from] = stamp;
    for (size_t head = 0; head < members.size() && members.size() <= limit; ++head)
      for (int w : both[members[head]])
        if (w != without && mark[w] != stamp) {
          mark[w] = stamp;
          members.push_back(w);
        }
    std::sort(members.begin(), members.end());
    return members;
  };
  // Each sector's reference: the lowest sector of its part of the universe.
  std::vector<int> reference(static_cast<size_t>(n) + 1, 0);
  for (int s = 1; s <= n; ++s)
    if (reference[s] == 0)
      for (int m : part(s, 0, static_cast<size_t>(n))) reference[m] = s;

  std::vector<ModelBubble> found;
  for (int gate = 1; gate <= n; ++gate) {
    const int ref = reference[gate];
    std::vector<std::vector<int>> parts;
    std::vector<int> partOf(static_cast<size_t>(n) + 1, -1);
    for (int start : both[gate]) {
      if (partOf[start] >= 0) continue;
      // The rest needs its whole size only where the gate is the reference.
      parts.push_back(part(start, gate, gate == ref ? static_cast<size_t>(n) : static_cast<size_t>(maxSize)));
      for (int m : parts.back()) partOf[m] = static_cast<int>(parts.size()) - 1;
    }
    size_t rest = parts.size();
    for (size_t k = 0; k < parts.size(); ++k) {
      const bool holdsRef = std::binary_search(parts[k].begin(), parts[k].end(), ref);
      if (gate != ref && holdsRef) rest = k;
      if (gate == ref && (rest == parts.size() || parts[k].size() > parts[rest].size() ||
                          (parts[k].size() == parts[rest].size() && parts[k].front() < parts[rest].front())))
        rest = k;
    }
    for (size_t k = 0; k < parts.size(); ++k) {
      const int count = static_cast<int>(parts[k].size());
      if (k != rest && count >= 2 && count <= maxSize) found.push_back({gate, parts[k], 0, 0, false});
    }
  }
  // The outermost only.
  std::vector<ModelBubble> bubbles;
  for (const ModelBubble& b : found) {
    bool inside = false;
    for (const ModelBubble& other : found)
      if (other.sectors.size() > b.sectors.size() &&
          std::includes(other.sectors.begin(), other.sectors.end(), b.sectors.begin(), b.sectors.end()))
        inside = true;
    if (inside) continue;
    ModelBubble m = b;
    for (int s : m.sectors)
      if (static_cast<size_t>(s) >= complete.size() || complete[s] == 0) m.possible = true;
    // The farthest from the gate by warps as they go, inside the bubble.
    std::vector<int> distance(static_cast<size_t>(n) + 1, -1), queue{m.gate};
    distance[m.gate] = 0;
    for (size_t head = 0; head < queue.size(); ++head)
      for (int w : warps[queue[head]])
        if (w >= 1 && w <= n && distance[w] < 0 &&
            std::binary_search(m.sectors.begin(), m.sectors.end(), w)) {
          distance[w] = distance[queue[head]] + 1;
          queue.push_back(w);
        }
    for (int s : m.sectors)
      if (distance[s] > m.depth) {
        m.depth = distance[s];
        m.deepest = s;
      }
    bubbles.push_back(m);
  }
  std::stable_sort(bubbles.begin(), bubbles.end(), [](const ModelBubble& a, const ModelBubble& b) {
    if (a.sectors.size() != b.sectors.size()) return a.sectors.size() > b.sectors.size();
    if (a.gate != b.gate) return a.gate < b.gate;
    return a.sectors.front() < b.sectors.front();
  });
  return bubbles;
}

struct BubbleUniverse {
  std::vector<std::vector<int>> warps;  // by sector, index 0 unused
  std::vector<uint8_t> complete;
};

inline BubbleUniverse RandomBubbleUniverse(int n, uint64_t seed) {
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  auto below = [&](int k) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<int>(state % static_cast<uint64_t>(k));
  };
  BubbleUniverse u;
  u.warps.assign(static_cast<size_t>(n) + 1, {});
  auto add = [&](int a, int b, bool twoWay) {
    if (a == b) return;
    u.warps[a].push_back(b);
    if (twoWay) u.warps[b].push_back(a);
  };
  // A tree, each sector joined to one met before it (often the one just
  // before: long corridors, and the branches of bubbles).
  for (int s = 2; s <= n; ++s) add(s, below(3) == 0 ? s - 1 : 1 + below(s - 1), true);
  // Loops, most between near sectors; a few one-way warps either way.
  for (int k = 0; k < n / 3; ++k) {
    const int a = 1 + below(n), b = std::min(n, a + 1 + below(4));
    add(a, b, below(6) != 0);
  }
  for (int k = 0; k < n / 20; ++k) add(1 + below(n), 1 + below(n), false);
  u.complete.assign(static_cast<size_t>(n) + 1, 0);
  for (int s = 1; s <= n; ++s) u.complete[s] = below(8) != 0;
  return u;
}
