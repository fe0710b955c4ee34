#include "universe.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace practice {

const char* const kProductNames[3] = {"Fuel Ore", "Organics", "Equipment"};

uint64_t Rng::Next() {
  // splitmix64: small, fast and the same on every platform.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::string ClassLetters(int cls) {
  static const char* const kLetters[] = {"", "BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};
  return cls >= 1 && cls <= 8 ? kLetters[cls] : "";
}

bool Port::Buys(int product) const {
  if (cls == 9) return true;
  std::string letters = ClassLetters(cls);
  return letters.size() == 3 && letters[product] == 'B';
}

int Port::Percent(int product) const {
  if (maxAmount[product] <= 0) return 0;
  return static_cast<int>(static_cast<long>(amount[product]) * 100 / maxAmount[product]);
}

const Port* Universe::PortAt(int sector) const {
  if (!Valid(sector) || sectors[sector].port < 0) return nullptr;
  return &ports[sectors[sector].port];
}

Port* Universe::PortAt(int sector) {
  if (!Valid(sector) || sectors[sector].port < 0) return nullptr;
  return &ports[sectors[sector].port];
}

bool Universe::Adjacent(int from, int to) const {
  if (!Valid(from)) return false;
  const auto& w = sectors[from].warps;
  return std::find(w.begin(), w.end(), to) != w.end();
}

std::string PadLeft(const std::string& s, size_t n) {
  return s.size() >= n ? s : std::string(n - s.size(), ' ') + s;
}

std::string PadRight(const std::string& s, size_t n) {
  return s.size() >= n ? s : s + std::string(n - s.size(), ' ');
}

std::string Commas(long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

namespace {

void AddWarp(Universe& u, int from, int to) {
  auto& w = u.sectors[from].warps;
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

  // FedSpace: sectors 1 to 10 lie close together around Sol.
  for (int s = 2; s <= 10; ++s) {
    int hub = 1 + (s - 2) % 3;
    for (int other : {hub, s - 1}) {
      AddWarp(u, s, other);
      AddWarp(u, other, s);
    }
  }
  // Tunnel sectors get no extra warps, so the spanning tree's leaves among
  // them become dead-end tunnels.
  std::vector<bool> tunnel(size + 1, false);
  for (int s = 11; s <= size; ++s) tunnel[s] = rng.Below(100) < 6;
  // A spanning tree of two-way warps keeps every sector reachable both ways.
  for (int s = 11; s <= size; ++s) {
    int parent = 0;
    for (int tries = 0; tries < 50; ++tries) {
      int lo = std::max(1, s - 60);
      int cand = rng.Between(lo, s - 1);
      if (HasRoom(u, cand, 5) && !(tunnel[cand] && u.sectors[cand].warps.size() >= 2)) {
        parent = cand;
        break;
      }
    }
    if (parent == 0) parent = s - 1;
    AddWarp(u, s, parent);
    AddWarp(u, parent, s);
  }
  // Extra two-way warps, then a few one-way warps.
  for (int n = 0; n < size * 3 / 4; ++n) {
    int a = rng.Between(11, size), b = std::clamp(a + rng.Between(-80, 80), 11, size);
    if (a == b || tunnel[a] || tunnel[b] || !HasRoom(u, a) || !HasRoom(u, b)) continue;
    AddWarp(u, a, b);
    AddWarp(u, b, a);
  }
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
      p.maxAmount[k] = rng.Between(10, 30) * 100;
      p.amount[k] = p.maxAmount[k] * rng.Between(40, 100) / 100;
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
    int s = rng.Between(11, size);
    if (u.sectors[s].port >= 0) continue;
    addPort(s, 0, special == 0 ? "Alpha Centauri" : "Rylos");
    u.classZero.push_back(s);
    ++special;
  }
  while (u.stardock == 0) {
    int s = rng.Between(11, size);
    if (u.sectors[s].port < 0) {
      addPort(s, 9, "Stargate Alpha I");
      u.stardock = s;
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
    int s = rng.Between(11, size);
    if (u.sectors[s].planets.size() >= 3) continue;
    addPlanet(s, kTypes[rng.Below(7)], MakeName(rng, false));
    if (rng.Below(10) < 3) u.planets.back().citadel = rng.Between(1, 3);
  }
  // Someone else's fighters and mines here and there.
  for (int n = 0; n < size / 40; ++n) {
    int s = rng.Between(11, size);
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
        for (int at = to; at != from;) path.push_back(at = prev[at]);
        std::reverse(path.begin(), path.end());
        return path;
      }
      queue.push_back(w);
    }
  }
  return {};
}

std::string SectorReportLine(const Universe& u, int sector) {
  std::string line = PadLeft(std::to_string(sector), 4);
  for (int w : u.sectors[sector].warps) line += " " + PadLeft(std::to_string(w), 4);
  return line;
}

bool InPortReport(const Port& p) { return p.cls >= 1 && p.cls <= 8; }

std::string PortReportLine(const Port& p) {
  std::string line = PadLeft(std::to_string(p.sector), 4) + " ";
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
    if (p && p->cls <= 8) line = PadRight(line, 35) + "P" + std::to_string(p->cls);
    std::fprintf(sct, "%s\r\n", line.c_str());
  }
  bool ok = std::fclose(sct) == 0;
  FILE* prt = std::fopen((prefix + ".PRT").c_str(), "wb");
  if (!prt) return false;
  std::vector<const Port*> sorted;
  for (const auto& p : u.ports)
    if (InPortReport(p)) sorted.push_back(&p);
  std::sort(sorted.begin(), sorted.end(), [](const Port* a, const Port* b) { return a->sector < b->sector; });
  for (const Port* p : sorted) std::fprintf(prt, "%s\r\n", PortReportLine(*p).c_str());
  return std::fclose(prt) == 0 && ok;
}

}  // namespace practice
