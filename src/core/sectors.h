// Sector numbers as the game's reports, our files and the in-memory records
// lay them out. A sector number stands right-justified in W characters: 4
// while the universe has at most 9,999 sectors, 5 above it, the way the
// game's own interrogation-mode reports widen. Every layout that holds a
// sector number takes W and its columns from here; nothing else spells it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Qelvar;

// The universe sizes the program takes: 1 to this many sectors.
inline constexpr int kLargestUniverse = 20000;
// The largest universe whose sector numbers fit 4 characters.
inline constexpr int kLargestNarrowUniverse = 9999;
// The two sector widths: 4 up to 9,999 sectors, 5 above.
inline constexpr int kNarrowSectorWidth = 4;
inline constexpr int kWideSectorWidth = 5;

// The width of the layout that is not this one: a file of the other width is
// one laid out for a universe on the other side of 9,999 sectors.
constexpr int OtherSectorWidth(int width) {
  return width == kNarrowSectorWidth ? kWideSectorWidth : kNarrowSectorWidth;
}

// The columns of one sector width W. A SectorRecord is six warp slots of W + 1
// characters (the warp right-justified in W, then one blank) and two class
// characters; a sector-file or port-file line is the sector in columns 1..W,
// a blank, then the record (or the three 12-character product fields).
struct SectorLayout {
  int width = kNarrowSectorWidth;

  int OtherWidth() const { return OtherSectorWidth(width); }
  // How many columns further on a field after a sector stands than in the
  // narrow layout: 0 with 4-digit sectors, 1 with 5.
  int Shift() const { return width - kNarrowSectorWidth; }
  // A move as the panel's LAST PATH shows it, "FROM > TO": 11 characters
  // with 4-digit sectors.
  int MoveTextWidth() const { return 2 * width + 3; }

  int SlotWidth() const { return width + 1; }
  // Warp slot 1..6 begins at this character of a record.
  int SlotStart(int slot) const { return (width + 1) * (slot - 1) + 1; }
  int WarpFieldWidth() const { return 6 * (width + 1); }
  int RecordWidth() const { return WarpFieldWidth() + 2; }
  // The record's "P" of a known port class, then the class digit.
  int ClassColumn() const { return WarpFieldWidth() + 1; }
  // Where a sector-file or port-file line goes on after its sector and blank.
  int FieldColumn() const { return width + 2; }
  // A port line's product field 0..2 (fuel ore, organics, equipment) begins
  // here with its sign ("-" buys); its percentage stands 7 columns further on.
  int ProductColumn(int product) const { return width + 2 + 12 * product; }
  int PercentColumn(int product) const { return ProductColumn(product) + 7; }
  int PortLineWidth() const { return width + 37; }

  // The sector right-justified in W: "  12".
  std::string Text(int64_t sector) const;
  // The sector as it stands inside a warp field: the number and a blank,
  // right-justified in W + 1: "  12 ".
  std::string Key(int64_t sector) const;
  // The record of a sector not yet explored: "   0" and blanks.
  std::string UnknownRecord() const;
  // A record whose first slot holds the number 0 (blanks in front).
  bool Unexplored(std::string_view record) const;
};

// The width for a universe of that many sectors: 4 up to 9,999, else 5.
constexpr int SectorWidthFor(int universeSize) {
  return universeSize > kLargestNarrowUniverse ? kWideSectorWidth : kNarrowSectorWidth;
}
inline SectorLayout SectorLayoutFor(int universeSize) { return SectorLayout{SectorWidthFor(universeSize)}; }

// The width and layout of the game being played (its UniverseSize).
int SectorWidth(const Qelvar& qv);
SectorLayout Sectors(const Qelvar& qv);
// The sector right-justified in the game's width.
std::string SectorText(const Qelvar& qv, int64_t sector);
std::string SectorKey(const Qelvar& qv, int64_t sector);
