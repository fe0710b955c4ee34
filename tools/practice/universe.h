// The practice universe: sectors, warps, ports and planets built from a seed,
// and the game's own reports of it (the computer's sector and port reports,
// the course plotter) that the players' tools read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace practice {

// A deterministic generator: the same seed builds the same universe on every
// machine (the standard distributions are not portable, so we draw our own).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  uint64_t Next();
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

 private:
  uint64_t state_;
};

enum Product { kFuelOre = 0, kOrganics = 1, kEquipment = 2 };
extern const char* const kProductNames[3];

struct Port {
  int sector = 0;
  int cls = 0;  // 0 special, 1..8 trading ports, 9 StarDock
  std::string name;
  int amount[3] = {0, 0, 0};  // units on hand (selling) or wanted (buying)
  int maxAmount[3] = {0, 0, 0};
  int basePrice[3] = {0, 0, 0};  // per unit
  long credits = 0;              // what a thief could take
  bool Buys(int product) const;  // the class letter is "B"
  int Percent(int product) const;
  // What the port pays (for a product it buys) or asks (for one it sells) per
  // unit now: a port short of a product pays more for it, a full one sells
  // cheaper, so a pair of matched ports pays its traders.
  double UnitPrice(int product) const;
};

struct Planet {
  int id = 0;
  int sector = 0;
  char type = 'M';
  std::string name;
  int owner = 0;    // player id, 0 for none
  int creator = 0;  // player id, 0 when the game made it
  bool corporate = false;
  int colonists[3] = {0, 0, 0};
  int stock[3] = {0, 0, 0};
  int fighters = 0;
  int citadel = 0;  // level, 0 = none
  long treasury = 0;
};

struct Sector {
  std::vector<int> warps;  // in ascending order, at most six
  int port = -1;           // index into ports
  std::vector<int> planets;
  std::string nebula;  // "uncharted space" or a named region
  int alienFighters = 0;
  int alienMines = 0;  // armid mines that belong to someone else
};

struct Universe {
  int size = 0;
  std::vector<Sector> sectors;  // index 0 unused
  std::vector<Port> ports;
  std::vector<Planet> planets;
  int stardock = 0;
  std::vector<int> classZero;  // sector 1 first

  const Port* PortAt(int sector) const;
  Port* PortAt(int sector);
  bool Valid(int sector) const { return sector >= 1 && sector <= size; }
  // Sectors 1 to 10 and the StarDock's, where the Federation keeps the peace.
  bool FedSpace(int sector) const { return (sector >= 1 && sector <= 10) || sector == stardock; }
  bool Adjacent(int from, int to) const;
};

Universe BuildUniverse(int size, uint64_t seed);

// Shortest path by warps (inclusive of both ends); empty when there is none.
std::vector<int> PlotCourse(const Universe& u, int from, int to);

// The sectors every trader knows when first entering the game: with a
// negative percentage sector 1 and FedSpace, otherwise that share of the
// universe, grown from sector 1 along its warps as a trader would explore it.
std::vector<bool> KnownAtStart(const Universe& u, int percent, uint64_t seed);

// A course as the ship's computer prints it: sectors joined by " > ", those
// not yet explored in parentheses, wrapped so that no line reaches column
// 80: a line that is continued ends with " >" and the next begins with a
// blank. With `colour` the hops carry the game's colours.
std::vector<std::string> RouteLines(const std::vector<int>& path, const std::vector<bool>& explored,
                                    bool colour);

// How wide the game's reports print a sector number: 4 characters while the
// universe has at most 9,999 sectors, 5 above, as the real game's do.
int SectorWidth(const Universe& u);
// The interrogation-mode sector report line of one sector: its number and its
// warps, each right-justified in the sector width, one blank apart.
std::string SectorReportLine(const Universe& u, int sector);
// The port report line (41 characters with 4-character sectors): sector,
// then three 12-character fields, "-" for a product the port buys, the amount
// and the percentage.
std::string PortReportLine(const Universe& u, const Port& p);
// Which ports the port report lists: the trading ports (classes 1 to 8).
bool InPortReport(const Port& p);

// Writes PREFIX.SCT and PREFIX.PRT (CR LF) in the layouts of the reports, the
// port's class behind the six warp slots of the sector line. Returns false
// when a file cannot be written.
bool WriteTruth(const Universe& u, const std::string& prefix);

std::string ClassLetters(int cls);  // "BBS" for class 1

// Text helpers in the game's 1-based column layouts.
std::string PadLeft(const std::string& s, size_t n);
std::string PadRight(const std::string& s, size_t n);
std::string Commas(long n);  // 12,345

}  // namespace practice
