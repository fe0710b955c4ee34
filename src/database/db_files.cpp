#include "database/db_files.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/qelvar.h"
#include "core/text.h"
#include "ui/screen.h"

namespace {

// Sector numbers are 4 characters wide in every database file.
constexpr int kSectorWidth = 4;

}  // namespace

int SectorField(std::string_view field) {
  std::optional<int64_t> n = ReadWholeNumber(field);
  if (!n) return 0;
  return static_cast<int>(
      std::clamp<int64_t>(*n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool InUniverse(const Qelvar& qv, int64_t sector) { return sector >= 1 && sector <= qv.cfg.UniverseSize; }

std::string SectorText(int64_t sector) { return PadLeft(std::to_string(sector), kSectorWidth); }

bool ReplaceWholeFile(Qelvar& qv, std::string_view name, std::string_view contents) {
  std::string error;
  if (qv.platform.host.WriteFileAtomic(qv.platform.host.Resolve(name), contents, Host::kSharedFile, &error))
    return true;
  ShowMessage(qv, "Unable to write " + std::string(name) + " - old file kept", 1);
  return false;
}

long FileLength(Qelvar& qv, std::string_view name) {
  std::error_code ec;
  auto size = std::filesystem::file_size(qv.platform.host.Resolve(name), ec);
  return ec ? 0 : static_cast<long>(size);
}

std::vector<int> WarpList(std::string_view field) {
  std::vector<int> warps;
  for (size_t at = 0; at < field.size() && warps.size() < 6; at += 5) {
    int warp = SectorField(field.substr(at, 4));
    if (warp == 0) break;
    warps.push_back(warp);
  }
  return warps;
}

bool UnexploredField(std::string_view field) {
  std::optional<int64_t> first = ReadWholeNumber(field.substr(0, std::min<size_t>(field.size(), 4)));
  return first && *first == 0;
}

namespace {

// The same for a universe whose numbers do not fit 4 columns: each warp is
// written whole, one blank after it, and the field cut to 30 characters.
std::string WideWarpField(const Qelvar& qv, std::string_view field) {
  std::string kept;
  for (int w : WarpList(field.substr(0, std::min<size_t>(field.size(), 30))))
    if (InUniverse(qv, w)) kept += SectorText(w) + " ";
  kept.resize(30, ' ');
  return kept;
}

}  // namespace

std::string CleanWarpField(const Qelvar& qv, std::string field) {
  // Only the slots before the first empty or zero one are warps, and only
  // those inside the universe are kept; anything else in the field (a number
  // after the end, text, a warp of another universe) is wiped, so that every
  // reader of the table sees the same warps whatever way it walks the slots.
  // The field is built in place: the loader does this for every sector line.
  std::string kept(30, ' ');
  std::string_view in(field);
  size_t slot = 0;
  for (size_t at = 0; at < 30 && at < in.size(); at += 5) {
    int warp = SectorField(in.substr(at, 4));
    if (warp == 0) break;
    if (!InUniverse(qv, warp)) continue;
    if (warp > 9999) return WideWarpField(qv, in);
    // Right-justified in the slot's 4 columns.
    char* end = kept.data() + slot * 5 + 4;
    for (int n = warp; n > 0; n /= 10) *--end = static_cast<char>('0' + n % 10);
    ++slot;
  }
  return kept;
}
