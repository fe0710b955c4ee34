// The universe database in memory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct Qelvar;

struct DatabaseState {
  // 1..UniverseSize of 32-character SectorRecords (index 0 unused). Until a
  // sector file is loaded it is the placeholder of indexes 0..1, unknown sectors.
  // A record holds only warps inside the universe, so that every reader may
  // use them as indexes.
  // A record is six warp slots and two class characters, as wide as the
  // game's sector numbers (core/sectors.h): 32 characters up to 9,999 sectors.
  std::vector<std::string> SectorTable = std::vector<std::string>(2, std::string("   0").append(28, ' '));
  // Counts the changes to SectorTable: whatever writes a record adds 1, so
  // that the analyses' index of its warps knows when it must be built again.
  uint64_t TableVersion = 0;
  // The warp fields as the sector file (or a merged file) gave them, for the
  // records that held more than SectorTable keeps: warps of a larger universe
  // (a universe size set lower than the game's), text after a zero slot. A
  // rewrite of the sector file writes these records back as they were read.
  // Indexed like SectorTable; empty where the record says it all.
  std::vector<std::string> SectorFileFields;
  // The sector-file lines the last load skipped because their sector is no
  // sector of this universe (beyond its size, or not in its columns), as
  // read: a rewrite of the file writes them back after the records.
  std::vector<std::string> SkippedSectorLines;
  // The sector-file lines the last load accepted or kept (those beginning
  // with a sector number): a rewrite never starts from fewer than the file holds.
  long SectorLinesAccepted = 0;
  std::vector<int16_t> BustedFlags;           // 1..UniverseSize
  std::array<int16_t, 4> ClassZeroSectors{};  // 1..3
  // Busted ports listed in the game-statistics file that are no sector of
  // this universe (a universe size set lower than the game's): ignored while
  // reading, written back with the list so that none is lost.
  std::set<int64_t> KeptBusts;
  // 1 where a known sector's warp list is partial (from course plots or
  // routes: it may lack warps), 0 where it is complete; indexed like
  // SectorTable. Read from the sector file's side file GAME.SCX.
  std::vector<uint8_t> PartialLists;
  // GAME.SCX exists and could not be read: the sector file is not written
  // again until it can be (it could not keep the partial marks).
  bool warpListFileUnread = false;
  // GAME.SCX is laid out for the other sector width: not read, and the
  // sector file is not written again until it fits (told when it is read).
  bool warpListFileOtherWidth = false;
  // The avoided sectors of the game (its file GAME.AVD) as last read: a flag
  // per sector 1..UniverseSize, and what the flags were read from, so that a
  // change of game, universe size or file reads it again.
  struct Avoided {
    std::vector<uint8_t> flags;
    long count = 0;                 // the flags set
    std::vector<std::string> kept;  // lines for no sector of this universe, written back as they were
    std::string game;
    int universeSize = -1;
    long long stamp = -1;  // the file's time and size when read; -1 for no file
    bool unreadable = false;
    std::string error;
    bool otherWidth = false;  // laid out for the other sector width: nothing is avoided
  } avoided;
  // The refusals of files laid out for the other sector width that were told
  // while the program loaded or wrote by itself (learning, the busted-port
  // save), for the game and universe size in refusalsFor: each is told once.
  std::set<std::string> toldRefusals;
  std::string refusalsFor;
  int DatabaseLoaded = 0;
  // Why the last load left the sector file unloaded although it exists
  // ("refused": laid out for the other sector width; "could not be read"),
  // empty when it loaded or there is none.
  std::string sectorFileRefusal;
  int KnownPercent = 0;      // the share of sectors with complete warp lists, the panel's KNOWN
  int SomeWarpsPercent = 0;  // the share with any warp known
  // Called before every load of the database (start-up sets it), so that
  // what was learned from the game and not yet written reaches the files
  // the load reads.
  std::function<void(Qelvar&)> beforeLoad;
};
