// Complete and partial warp lists. A sector's list is complete when it came
// from the game's own list of that sector's warps (a sector display, the
// interrogation-mode sector report), partial when it came from course plots
// or routes (the mapper's warp file, a plotted course): a partial list may
// lack warps the sector has. The sector file keeps its layout; the side file
// GAME.SCX names the sectors whose lists are partial, one line each in the
// sector file's own layout (the sector, a blank, the warps it was written
// with). A sector file without a side file is complete, as it always was,
// and a side-file line whose warps are no longer the sector file's (the
// sector file was written again since, by a scan or another program) says
// nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Qelvar;

// A warp list to bring into the table: a complete one replaces what is
// known of the sector; a partial one only adds warps (never removes one) and
// never makes a complete list partial.
struct WarpListUpdate {
  int sector = 0;
  bool complete = false;
  std::vector<int> warps;
};

std::string WarpListFileName(std::string_view gameName);

// After the sector file is loaded into SectorTable: the partial lists named
// by GAME.SCX. A side file that exists but cannot be read is told and leaves
// every list complete, and the sector file is then not written again (its
// side file could not say which lists are partial); so does one laid out for
// the other sector width (told as the load tells its refusals, `asked`).
void ReadWarpListFile(Qelvar& qv, std::string_view gameName, bool asked);
// The side file's text for SectorTable.
std::string WarpListFileText(const Qelvar& qv);
// The game's own report listed the sectors whose `listed` element is set,
// each with its whole list: their marks leave the side file, which is
// rewritten with every other line as it was. True when there was nothing to
// take out; false (told) when the side file could not be read or written.
bool ClearWarpListMarks(Qelvar& qv, std::string_view gameName, const std::vector<char>& listed);

// The sector's list is known and complete.
bool WarpListComplete(const Qelvar& qv, int sector);
// Marks a known sector's list partial or complete.
void SetWarpListPartial(Qelvar& qv, int sector, bool partial);
// Into SectorTable (in memory); true when the record changed.
bool ApplyWarpList(Qelvar& qv, const WarpListUpdate& update);

// How much of the universe is known: sectors with any warp known, and those
// with complete lists. Sets KnownPercent (the complete share, the panel's
// KNOWN) and SomeWarpsPercent.
struct KnownSectors {
  long known = 0;
  long complete = 0;
};
KnownSectors CountKnownSectors(Qelvar& qv);

// The port class characters of a sector's record ("P3", "  ").
std::string RecordClass(const Qelvar& qv, int sector);
void SetRecordClass(Qelvar& qv, int sector, std::string_view cls);
