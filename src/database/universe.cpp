#include "database/universe.h"

#include <algorithm>

#include "core/qelvar.h"

void RecreateBustedFlags(Qelvar& qv) { qv.db.BustedFlags.assign(std::max(qv.cfg.UniverseSize, 0) + 1, 0); }

void CreateEmptySectorTable(Qelvar& qv) {
  qv.db.SectorTable.assign(std::max(qv.cfg.UniverseSize, 0) + 1, std::string("   0").append(28, ' '));
}

void CreatePlaceholderSectorTable(Qelvar& qv) {
  qv.db.SectorTable.assign(2, std::string("   0").append(28, ' '));
}

void LoadUniverseDatabase(Qelvar& qv, std::string_view, int& percent) {
  qv.db.DatabaseLoaded = 0;
  percent = 0;
  qv.db.KnownPercent = 0;
  CreatePlaceholderSectorTable(qv);
  RecreateBustedFlags(qv);
  qv.db.ClassZeroSectors = {};
}

void ReadStartupStatistics(Qelvar& qv, std::string_view) { RecreateBustedFlags(qv); }

void StartLoadProgressBar(Qelvar&, ProgressBar& bar, long) { bar = {}; }
void AdvanceLoadProgressBar(Qelvar&, ProgressBar&, std::string_view) {}
void FinishLoadProgressBar(Qelvar&, ProgressBar& bar) { bar = {}; }
