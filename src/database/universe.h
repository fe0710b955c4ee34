// The universe database: loading the sector, port and game-statistics files of
// a game into the tables of qv.db, and the start-up read of the statistics file.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// Loads GAME.SCT, GAME.DAT and GAME.PRT into SectorTable, BustedFlags,
// ClassZeroSectors and the StarDock sector (PromptTable 16). Sets DatabaseLoaded
// and KnownPercent; percent receives KnownPercent too. Callers save the busted
// ports first (the load replaces BustedFlags). A sector-file line beyond
// UniverseSize closes the line and the files, shows the three-line abort in
// text mode and ends the program (qv.platform.exit(1)); should exit return
// (tests), the load returns with DatabaseLoaded 0.
void LoadUniverseDatabase(Qelvar& qv, std::string_view gameName, int& percent);

// The start-up read of GAME.DAT: the StarDock sector and the busted flags
// (re-created at UniverseSize first); SectorTable is not touched.
void ReadStartupStatistics(Qelvar& qv, std::string_view gameName);

// BustedFlags as 1..UniverseSize, all clear (index 0 unused).
void RecreateBustedFlags(Qelvar& qv);

// SectorTable as 1..UniverseSize of unknown sectors ("   0" padded to 32).
void CreateEmptySectorTable(Qelvar& qv);
// The placeholder table of indexes 0..1 that stands for "no sector file".
void CreatePlaceholderSectorTable(Qelvar& qv);

// The loader's progress bar in the control panel (split layout only).
struct ProgressBar {
  bool active = false;
  long stepSize = 0;
  int counter = 0;
  std::string accumulator;
};
void StartLoadProgressBar(Qelvar& qv, ProgressBar& bar, long fileLength);
void AdvanceLoadProgressBar(Qelvar& qv, ProgressBar& bar, std::string_view line);
void FinishLoadProgressBar(Qelvar& qv, ProgressBar& bar);
