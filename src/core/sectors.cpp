#include "core/sectors.h"

#include "core/qelvar.h"
#include "core/text.h"

std::string SectorLayout::Text(int64_t sector) const { return PadLeft(std::to_string(sector), width); }

std::string SectorLayout::Key(int64_t sector) const {
  return PadLeft(std::to_string(sector) + " ", width + 1);
}

std::string SectorLayout::UnknownRecord() const { return PadRight(PadLeft("0", width), RecordWidth()); }

bool SectorLayout::Unexplored(std::string_view record) const {
  if (record.size() < static_cast<size_t>(width)) return false;
  for (int i = 0; i < width - 1; ++i)
    if (record[i] != ' ') return false;
  return record[width - 1] == '0';
}

int SectorWidth(const Qelvar& qv) { return SectorWidthFor(qv.cfg.UniverseSize); }

SectorLayout Sectors(const Qelvar& qv) { return SectorLayoutFor(qv.cfg.UniverseSize); }

std::string SectorText(const Qelvar& qv, int64_t sector) { return Sectors(qv).Text(sector); }

std::string SectorKey(const Qelvar& qv, int64_t sector) { return Sectors(qv).Key(sector); }
