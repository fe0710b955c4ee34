#include "universe.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace practice {

// This order is the product index used throughout: amounts, base prices, cargo and the letters of
// a port class follow it.
const char* const kProductNames[3] = {"Fuel Ore", "Organics", "Equipment"};

uint64_t Rng::Next() {
  // splitmix64: small, fast and the same on every platform.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  // The state itself only moves by a fixed step; these lines scramble a copy of it. The products
  // are meant to wrap at 64 bits, which unsigned arithmetic defines.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::string ClassLetters(int cls) {
  // Letter k tells whether the port buys (B) or sells (S) product k: class 3, SBB, sells Fuel Ore
  // and buys the other two. Classes outside 1 to 8 give an empty string.
  static const char* const kLetters[] = {"", "BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};
  return cls >= 1 && cls <= 8 ? kLetters[cls] : "";
}

bool Port::Buys(int product) const {
  if (cls == 9) return true;
  std::string letters = ClassLetters(cls);
  // The length test guards the index for classes without letters, so a class 0 port buys nothing.
  // The product must be 0 to 2.
  return letters.size() == 3 && letters[product] == 'B';
}

int Port::Percent(int product) const {
  if (maxAmount[product] <= 0) return 0;
  // Rounds down, so 999 of 1,000 shows as 99. The amount is widened before the multiplication.
  return static_cast<int>(static_cast<long>(amount[product]) * 100 / maxAmount[product]);
}

double Port::UnitPrice(int product) const {
  double share = maxAmount[product] > 0 ? static_cast<double>(amount[product]) / maxAmount[product] : 0;
  share = std::clamp(share, 0.0, 1.0);
  // Full ports give the best terms. A buying port pays from 0.9 times the base when empty to 1.5
  // times when full; a selling one asks from 1.2 times down to 0.6 times. At a base of 18, a full
  // seller asks 10.8.
  return basePrice[product] * (Buys(product) ? 0.9 + 0.6 * share : 1.2 - 0.6 * share);
}

const Port* Universe::PortAt(int sector) const {
  if (!Valid(sector) || sectors[sector].port < 0) return nullptr;
  return &ports[sectors[sector].port];
}

// The pointer leads into the ports vector, so adding a port can leave it dangling.
Port* Universe::PortAt(int sector) {
  if (!Valid(sector) || sectors[sector].port < 0) return nullptr;
  return &ports[sectors[sector].port];
}

bool Universe::Adjacent(int from, int to) const {
  if (!Valid(from)) return false;
  // Looks in one direction only: a one-way warp makes a sector adjacent from one end and not from
  // the other.
  const auto& w = sectors[from].warps;
  return std::find(w.begin(), w.end(), to) != w.end();
}

std::string PadLeft(const std::string& s, size_t n) {
  // Text that is already long enough comes back whole, so an oversized number shifts the columns
  // and loses no digits.
  return s.size() >= n ? s : std::string(n - s.size(), ' ') + s;
}

std::string PadRight(const std::string& s, size_t n) {
  return s.size() >= n ? s : s + std::string(n - s.size(), ' ');
}

std::string Commas(long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one before the 2
    // and one before the 5. The sign is added last, so it is not counted as a digit.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

namespace {

void AddWarp(Universe& u, int from, int to) {
  auto& w = u.sectors[from].warps;
  // Adds one direction only, so a two-way warp takes two calls. It ignores loops and repeats but
  // sets no limit on the number of warps; callers check for room themselves.
  if (from == to || std::find(w.begin(), w.end(), to) != w.end()) return;
  w.push_back(to);
  std::sort(w.begin(), w.end());
}

bool HasRoom(const Universe& u, int s, size_t room = 6) { return u.sectors[s].warps.size() < room; }

std::string MakeName(Rng& rng, bool withSuffix) {
  static const char* const kFirst[] = {"Ran", "Ad",  "Gor", "Ner", "Pri", "Xho", "Aach", "Bel", "Cor", "Dra",
                                       "Eri", "Fal", "Hel", "Kes", "Lun", "Mor", "Orr",  "Tal", "Vex", "Zan"};
  static const char* const kSecond[] = {"ger", "ipo", "ram", "ialt", "nx", "sa", "en", "dor", "ath", "ix",
                                        "ora", "un",  "eth", "ia",   "os", "ek", "ul", "ar",  "is",  "on"};
  static const char* const kSuffix[] = {"Annex", "Primus", "Station", "Outpost",
                                        "Depot", "Hub",    "Market",  "Exchange"};
  // The limits 20, 20 and 8 are the lengths of the three tables and must change with them. Nothing
  // prevents the same name from coming up twice.
  std::string name = std::string(kFirst[rng.Below(20)]) + kSecond[rng.Below(20)];
  if (withSuffix) name += std::string(" ") + kSuffix[rng.Below(8)];
  return name;
}

}  // namespace

Universe BuildUniverse(int size, uint64_t seed) {
  Rng rng(seed);
  Universe u;
  u.size = size;
  u.sectors.resize(size + 1);
  // Beyond FedSpace; a universe of little more than FedSpace keeps its
  // special ports and planets in FedSpace too.
  const int outer = size >= 21 ? 11 : 2;

  // FedSpace: sectors 1 to 10 lie close together around Sol, sector 1 with
  // six warps; only sectors 3 to 10 lead out into the universe.
  static const std::vector<int> kFedSpace[11] = {
      {},        {2, 3, 4, 5, 6, 7}, {1, 3, 7, 8, 9, 10}, {1, 2, 4}, {1, 3, 5},
      {1, 4, 6}, {1, 5, 7},          {1, 2, 6, 8},        {2, 7},    {2, 10},
      {2, 9}};
  for (int s = 1; s <= 10; ++s)
    for (int w : kFedSpace[s]) AddWarp(u, s, w);
  // Tunnel sectors get no warps beyond the two of their tunnel, so the
  // spanning tree's leaves among them become dead-end tunnels.
  std::vector<bool> tunnel(size + 1, false);
  for (int s = 11; s <= size; ++s) tunnel[s] = rng.Below(100) < 6;
  auto canTake = [&](int s) {
    if (s <= 2) return false;
    if (s <= 10) return u.sectors[s].warps.size() < kFedSpace[s].size() + 2;
    return HasRoom(u, s, tunnel[s] ? 2 : 5);
  };
  // A spanning tree of two-way warps keeps every sector reachable both ways.
  // Sectors join it in a random order, so warps join sectors from every part
  // of the universe; most join one of the last few to arrive, which makes
  // long winding corridors, the rest anywhere.
  std::vector<int> order;
  for (int s = 11; s <= size; ++s) order.push_back(s);
  for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng.Below(static_cast<int>(i))]);
  std::vector<int> placed{3, 4, 5, 6, 7, 8, 9, 10};
  for (int s : order) {
    int parent = 0;
    for (int tries = 0; tries < 50 && parent == 0; ++tries) {
      int span = static_cast<int>(placed.size());
      int cand =
          rng.Below(100) < 70 ? placed[span - 1 - rng.Below(std::min(span, 8))] : placed[rng.Below(span)];
      if (canTake(cand)) parent = cand;
    }
    for (size_t i = placed.size(); parent == 0 && i-- > 0;)
      if (canTake(placed[i])) parent = placed[i];
    if (parent == 0) parent = placed.back();
    AddWarp(u, s, parent);
    AddWarp(u, parent, s);
    placed.push_back(s);
  }
  // More two-way warps, most of them closing small loops between sectors a
  // few warps apart; a dead end outside the tunnels usually gets one.
  auto extra = [&](int a, int b) {
    if (a == b || a <= 10 || b <= 10 || tunnel[a] || tunnel[b] || !HasRoom(u, a) || !HasRoom(u, b) ||
        u.Adjacent(a, b))
      return false;
    AddWarp(u, a, b);
    AddWarp(u, b, a);
    return true;
  };
  auto nearby = [&](int a) {
    int b = a;
    for (int step = rng.Between(2, 3); step > 0; --step) {
      const auto& w = u.sectors[b].warps;
      b = w[rng.Below(static_cast<int>(w.size()))];
    }
    return b;
  };
  for (int s = 11; s <= size; ++s)
    if (u.sectors[s].warps.size() == 1 && !tunnel[s] && rng.Below(100) < 85)
      for (int tries = 0; tries < 5 && !extra(s, nearby(s)); ++tries) {
      }
  for (int n = 0; size > 10 && n < size * 2 / 5; ++n) {
    int a = rng.Between(11, size);
    extra(a, nearby(a));
  }
  for (int n = 0; n < size / 30; ++n) extra(rng.Between(11, size), rng.Between(11, size));
  // A few one-way warps.
  for (int n = 0; n < size / 30; ++n) {
    int a = rng.Between(11, size), b = rng.Between(11, size);
    if (a == b || tunnel[a] || !HasRoom(u, a) || u.Adjacent(b, a)) continue;
    AddWarp(u, a, b);
  }

  static const char* const kRegions[] = {"The Federation", "Orion System", "Beal-deig", "Triskelion Spur",
                                         "Ferrengal"};
  for (int s = 1; s <= size; ++s) {
    u.sectors[s].nebula =
        s <= 10 ? kRegions[0] : (rng.Below(10) == 0 ? kRegions[1 + rng.Below(4)] : "uncharted space");
  }

  // Special ports: Sol in sector 1 and two more Class 0 ports; one StarDock.
  auto addPort = [&](int sector, int cls, const std::string& name) {
    Port p;
    p.sector = sector;
    p.cls = cls;
    p.name = name;
    for (int k = 0; k < 3; ++k) {
      // Most ports of a young game stand full; some have been traded at.
      p.maxAmount[k] = rng.Between(10, 30) * 100;
      p.amount[k] = p.maxAmount[k] * (rng.Below(10) < 6 ? 100 : rng.Between(30, 99)) / 100;
      static const int kBase[3] = {18, 32, 55};
      p.basePrice[k] = kBase[k] + rng.Between(-3, 3);
    }
    p.credits = rng.Between(5, 200) * 1000L;
    u.sectors[sector].port = static_cast<int>(u.ports.size());
    u.ports.push_back(p);
  };
  addPort(1, 0, "Sol");
  u.classZero.push_back(1);
  int special = 0;
  while (special < 2) {
    int s = rng.Between(outer, size);
    if (u.sectors[s].port >= 0) continue;
    addPort(s, 0, special == 0 ? "Alpha Centauri" : "Rylos");
    u.classZero.push_back(s);
    ++special;
  }
  while (u.stardock == 0) {
    int s = rng.Between(outer, size);
    if (u.sectors[s].port < 0) {
      addPort(s, 9, "Stargate Alpha I");
      u.stardock = s;
      u.sectors[s].nebula = kRegions[0];
    }
  }
  // Trading ports: kept under a thousand so the game statistics read like
  // the older game's (the count in a five-column field).
  int wanted = std::min(999 - 4, size * 35 / 100);
  for (int tries = 0; static_cast<int>(u.ports.size()) - 4 < wanted && tries < size * 10; ++tries) {
    int s = rng.Between(2, size);
    if (u.sectors[s].port >= 0) continue;
    addPort(s, rng.Between(1, 8), MakeName(rng, rng.Below(3) != 0));
  }

  // Planets: Terra in sector 1, and one in every fifty sectors or so.
  static const char kTypes[] = {'M', 'K', 'L', 'O', 'C', 'H', 'U'};
  auto addPlanet = [&](int sector, char type, const std::string& name) {
    Planet p;
    p.id = static_cast<int>(u.planets.size()) + 1;
    p.sector = sector;
    p.type = type;
    p.name = name;
    for (int k = 0; k < 3; ++k) p.stock[k] = rng.Between(0, 50) * 20;
    u.sectors[sector].planets.push_back(p.id);
    u.planets.push_back(p);
  };
  addPlanet(1, 'M', "Terra");
  // A planet close to home for new players to practise landing on.
  addPlanet(2, 'M', "Homestead");
  u.planets.back().citadel = 1;
  for (int n = 0; n < size / 50; ++n) {
    int s = rng.Between(outer, size);
    if (u.sectors[s].planets.size() >= 3) continue;
    addPlanet(s, kTypes[rng.Below(7)], MakeName(rng, false));
    if (rng.Below(10) < 3) {
      u.planets.back().citadel = rng.Between(1, 3);
      u.planets.back().treasury = rng.Between(0, 50) * 1000L;
    }
  }
  // Someone else's fighters and mines here and there.
  for (int n = 0; n < size / 40; ++n) {
    int s = rng.Between(outer, size);
    if (s == u.stardock) continue;
    if (rng.Below(2))
      u.sectors[s].alienMines = rng.Between(1, 20);
    else
      u.sectors[s].alienFighters = rng.Between(1, 50) * 10;
  }
  return u;
}

std::vector<int> PlotCourse(const Universe& u, int from, int to) {
  if (!u.Valid(from) || !u.Valid(to)) return {};
  if (from == to) return {from};
  // 0 marks a sector not reached yet, which works because no sector has that number. The search
  // spreads one warp at a time, so the first path to arrive has the fewest hops. The result
  // includes both ends, and is empty when there is no way through.
  std::vector<int> prev(u.size + 1, 0);
  std::deque<int> queue{from};
  prev[from] = from;
  while (!queue.empty()) {
    int s = queue.front();
    queue.pop_front();
    for (int w : u.sectors[s].warps) {
      if (prev[w] != 0) continue;
      prev[w] = s;
      if (w == to) {
        std::vector<int> path{to};
        // Walks back from the goal and ends once the start has been added; the reversal then puts
        // the path in travel order.
        for (int at = to; at != from;) path.push_back(at = prev[at]);
        std::reverse(path.begin(), path.end());
        return path;
      }
      queue.push_back(w);
    }
  }
  return {};
}

std::vector<bool> KnownAtStart(const Universe& u, int percent, uint64_t seed) {
  std::vector<bool> known(u.size + 1, false);
  // A negative percentage means FedSpace only. Otherwise the known area grows outward from sector
  // 1, so each known sector can be reached through known ones.
  if (percent < 0) {
    for (int s = 1; s <= 10 && s <= u.size; ++s) known[s] = true;
    return known;
  }
  // Rounds to the nearest whole sector and never below 1: 1 percent of 150 gives 2.
  int target = std::max(1, static_cast<int>((static_cast<long>(u.size) * percent + 50) / 100));
  // The frontier: unknown sectors one warp away from the known ones.
  Rng rng(seed * 31 + 7);
  std::vector<int> frontier;
  std::vector<bool> listed(u.size + 1, false);
  auto learn = [&](int s) {
    known[s] = true;
    for (int w : u.sectors[s].warps)
      if (!known[w] && !listed[w]) {
        // Marks the sector as waiting, so that it enters the frontier once even if several known
        // sectors lead to it.
        listed[w] = true;
        frontier.push_back(w);
      }
  };
  learn(1);
  for (int count = 1; count < target && !frontier.empty(); ++count) {
    size_t pick = static_cast<size_t>(rng.Below(static_cast<int>(frontier.size())));
    int s = frontier[pick];
    // Fills the gap with the last entry, which avoids shifting the rest; the order is free to
    // change because picks are random.
    frontier[pick] = frontier.back();
    frontier.pop_back();
    learn(s);
  }
  return known;
}

std::vector<std::string> RouteLines(const std::vector<int>& path, const std::vector<bool>& explored,
                                    bool colour) {
  // Plain text decides the wrapping; the colours only decorate it.
  constexpr size_t kWidth = 79;
  const std::string sep = colour ? "\x1b[0;32m > " : " > ";
  const std::string tail = colour ? "\x1b[0;32m >" : " >";
  std::vector<std::string> lines;
  std::string line;
  // Counts visible characters only, as colour codes take no room on the screen.
  size_t width = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    std::string n = std::to_string(path[i]);
    // A sector beyond the end of the list counts as unexplored and is shown in brackets.
    bool known = path[i] >= 0 && static_cast<size_t>(path[i]) < explored.size() && explored[path[i]];
    std::string plain = known ? n : "(" + n + ")";
    std::string shown = !colour ? plain
                        : known ? "\x1b[1;33m" + n
                                : "\x1b[0;35m(\x1b[1;31m" + n + "\x1b[0;35m)";
    if (i == 0) {
      line = shown;
      width = plain.size();
      continue;
    }
    // Room for this hop, and for the closing " >" when more follow.
    size_t need = width + 3 + plain.size() + (i + 1 < path.size() ? 2 : 0);
    // At width 70, a known four-digit hop with more to follow needs 70 + 3 + 4 + 2 = 79 and just
    // fits. Because the 2 were reserved, the closing mark still fits when the next hop has to
    // wrap.
    if (need <= kWidth) {
      line += sep + shown;
      width += 3 + plain.size();
    } else {
      lines.push_back(line + tail);
      line = " " + shown;
      width = 1 + plain.size();
    }
  }
  if (!path.empty()) lines.push_back(line);
  return lines;
}

int SectorWidth(const Universe& u) { return u.size > 9999 ? 5 : 4; }

std::string SectorReportLine(const Universe& u, int sector) {
  const size_t width = static_cast<size_t>(SectorWidth(u));
  std::string line = PadLeft(std::to_string(sector), width);
  for (int w : u.sectors[sector].warps) line += " " + PadLeft(std::to_string(w), width);
  return line;
}

bool InPortReport(const Port& p) { return p.cls >= 1 && p.cls <= 8; }

std::string PortReportLine(const Universe& u, const Port& p) {
  std::string line = PadLeft(std::to_string(p.sector), static_cast<size_t>(SectorWidth(u))) + " ";
  for (int k = 0; k < 3; ++k) {
    line += p.Buys(k) ? "-" : " ";
    line += PadLeft(std::to_string(std::min(p.amount[k], 99999)), 5) + " ";
    line += PadLeft(std::to_string(p.Percent(k)), 3) + "% ";
  }
  return line;
}

bool WriteTruth(const Universe& u, const std::string& prefix) {
  FILE* sct = std::fopen((prefix + ".SCT").c_str(), "wb");
  if (!sct) return false;
  for (int s = 1; s <= u.size; ++s) {
    std::string line = SectorReportLine(u, s);
    const Port* p = u.PortAt(s);
    // The class stands after the six warp slots, as in the sector file.
    const size_t slots = 7 * static_cast<size_t>(SectorWidth(u) + 1);
    if (p && p->cls <= 8) line = PadRight(line, slots) + "P" + std::to_string(p->cls);
    std::fprintf(sct, "%s\r\n", line.c_str());
  }
  bool ok = std::fclose(sct) == 0;
  FILE* prt = std::fopen((prefix + ".PRT").c_str(), "wb");
  if (!prt) return false;
  std::vector<const Port*> sorted;
  for (const auto& p : u.ports)
    if (InPortReport(p)) sorted.push_back(&p);
  std::sort(sorted.begin(), sorted.end(), [](const Port* a, const Port* b) { return a->sector < b->sector; });
  for (const Port* p : sorted) std::fprintf(prt, "%s\r\n", PortReportLine(u, *p).c_str());
  return std::fclose(prt) == 0 && ok;
}

}  // namespace practice
