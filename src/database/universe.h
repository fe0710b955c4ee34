// The universe database: loading the sector, port and game-statistics files of
// a game into the tables of qv.db, and the start-up read of the statistics file.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// Loads GAME.SCT, GAME.DAT and GAME.PRT into SectorTable, BustedFlags,
// ClassZeroSectors and the StarDock sector (PromptTable 16). Sets DatabaseLoaded
// and KnownPercent; percent receives KnownPercent too. Callers save the busted
// ports first (the load replaces BustedFlags). The files are read in the
// layout of the game's universe size: a file laid out for another size is
// refused whole with a message (a sector file then leaves DatabaseLoaded 0),
// and single lines whose sector is no sector of this universe are skipped
// with one message; the rest loads. A refusal is told each time the player
// asked for the load (`asked`); a load the program makes by itself (learning
// from the game's screens) tells it once (TellRefusal).
void LoadUniverseDatabase(Qelvar& qv, std::string_view gameName, int& percent, bool asked = true);

// The reload of Ctrl-Y D, for a feature that has just written the game's
// files: the busted ports saved, the database loaded again, and the KNOWN and
// SD fields redrawn in the split layout.
void ReloadUniverseDatabase(Qelvar& qv);

// The start-up read of GAME.DAT: the StarDock sector and the busted flags
// (re-created at UniverseSize first); SectorTable is not touched. A file that
// cannot be read is reported on the message bar.
void ReadStartupStatistics(Qelvar& qv, std::string_view gameName);

// BustedFlags as 1..UniverseSize, all clear (index 0 unused), and no kept busts.
void RecreateBustedFlags(Qelvar& qv);

// SectorTable as 1..UniverseSize of unknown sectors ("   0" padded to 32).
void CreateEmptySectorTable(Qelvar& qv);
// Stores a warp field read from a file as the sector's record (with the port
// class given): the record keeps the warps inside the universe, and the field
// as read is kept beside it when it held more (SectorFileFields). A field whose
// first slot is 0 leaves the sector unexplored.
void StoreWarpField(Qelvar& qv, int sector, std::string_view field, std::string_view portClass);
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
