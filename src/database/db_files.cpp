#include "database/db_files.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "ui/screen.h"

int SectorField(std::string_view field) {
  std::optional<int64_t> n = ReadWholeNumber(field);
  if (!n) return 0;
  return static_cast<int>(
      std::clamp<int64_t>(*n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool InUniverse(const Qelvar& qv, int64_t sector) { return sector >= 1 && sector <= qv.cfg.UniverseSize; }

int SectorInColumns(std::string_view line, int first, int width) {
  const std::string field = Mid(line, first, width);
  const size_t after = static_cast<size_t>(first - 1 + width);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!field.empty() && digit(field.back()) && after < line.size() && digit(line[after])) return 0;
  return SectorField(field);
}

namespace {
constexpr int kShipSectorColumn = 6;
}  // namespace

int ShipLineNumber(std::string_view line) {
  const int end = SectorNumberEnd(line);
  return end == 0 || end >= kShipSectorColumn ? 0 : SectorField(line.substr(0, static_cast<size_t>(end)));
}

int ShipLineSector(std::string_view line) {
  const std::string rest = Mid(line, kShipSectorColumn);
  const int end = SectorNumberEnd(rest);
  return end == 0 ? 0 : SectorField(rest.substr(0, static_cast<size_t>(end)));
}

int SectorNumberEnd(std::string_view line) {
  size_t at = 0;
  while (at < line.size() && static_cast<unsigned char>(line[at]) <= 32) ++at;
  size_t end = at;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  return end == at ? 0 : static_cast<int>(end);
}

LineSector ReadLineSector(const Qelvar& qv, std::string_view line) {
  const int width = SectorWidth(qv);
  // A negative number, or none, is no sector.
  const int last = SectorNumberEnd(line);
  if (last == 0) return {};
  std::optional<int64_t> number = ReadWholeNumber(line.substr(0, static_cast<size_t>(last)));
  if (!number || *number <= 0) return {};
  if (last == OtherSectorWidth(width)) return {LineSector::kOtherWidth, *number};
  if (last > width) return {LineSector::kTooLong, *number};
  if (!InUniverse(qv, *number)) return {LineSector::kBeyond, *number};
  return {LineSector::kSector, *number};
}

bool SectorFileFit::Count(const LineSector& s) {
  switch (s.kind) {
    case LineSector::kNone:
      return false;
    case LineSector::kSector:
      ++ownWidth_;
      return true;
    case LineSector::kBeyond:
      ++ownWidth_;  // a sector beyond the universe still stands in this layout's columns
      break;
    case LineSector::kOtherWidth:
      ++otherWidth_;
      break;
    case LineSector::kTooLong:
      break;
  }
  if (skipped_++ == 0) first_ = s;
  return false;
}

std::string SectorFileFit::RefusalMessage(const Qelvar& qv, std::string_view name) const {
  return OtherWidthMessage(qv, name);
}

std::string OtherWidthMessage(const Qelvar& qv, std::string_view name) {
  return std::string(name) + " holds " + std::to_string(Sectors(qv).OtherWidth()) +
         "-digit sectors; set the universe size to the game's";
}

void TellRefusal(Qelvar& qv, const std::string& message, bool asked) {
  DatabaseState& db = qv.db;
  const std::string now = qv.core.GameName + ":" + std::to_string(qv.cfg.UniverseSize);
  if (db.refusalsFor != now) {
    db.refusalsFor = now;
    db.toldRefusals.clear();
  }
  const bool told = !db.toldRefusals.insert(message).second;
  if (asked || !told) ShowMessage(qv, message, 1);
}

std::string SectorFileFit::SkippedMessage(const Qelvar& qv, std::string_view name) const {
  std::string text = std::string(name) + ": " + std::to_string(skipped_) +
                     (skipped_ == 1 ? " line" : " lines") + " skipped - sector " +
                     std::to_string(first_.number);
  if (first_.kind == LineSector::kOtherWidth)
    return text + " is not " + std::to_string(SectorWidth(qv)) + " digits wide";
  return text + " is beyond " + std::to_string(qv.cfg.UniverseSize);
}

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

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number in warp slot `at` (0-based offset) of a field, read as
// SectorField reads it: 0 for a blank or zero slot, which ends the warps. A
// number that runs on into the blank after its slot is wider than this
// layout's sectors and reads as -1: no warp of this game, but not the end of
// the list either. Read here without the checked reader: a slot holds at
// most five characters, so no number in it can overflow.
int SlotWarp(std::string_view field, size_t at, const SectorLayout& layout) {
  const size_t width = static_cast<size_t>(layout.width);
  const size_t end = std::min(field.size(), at + width);
  size_t i = at;
  while (i < end && static_cast<unsigned char>(field[i]) <= 32) ++i;
  const bool negative = i < end && field[i] == '-';
  if (negative) ++i;
  int warp = 0;
  const size_t first = i;
  for (; i < end && IsDigit(field[i]); ++i) warp = warp * 10 + (field[i] - '0');
  if (i == first) return 0;
  if (negative) return -warp;
  if (warp != 0 && i == at + width && i < field.size() && IsDigit(field[i])) return -1;
  return warp;
}

}  // namespace

std::vector<int> WarpList(const Qelvar& qv, std::string_view field) {
  const SectorLayout layout = Sectors(qv);
  std::vector<int> warps;
  for (size_t at = 0; at < field.size() && warps.size() < 6; at += layout.SlotWidth()) {
    int warp = SlotWarp(field, at, layout);
    if (warp == 0) break;
    warps.push_back(warp);
  }
  return warps;
}

bool UnexploredField(const Qelvar& qv, std::string_view field) {
  std::optional<int64_t> first =
      ReadWholeNumber(field.substr(0, std::min<size_t>(field.size(), static_cast<size_t>(SectorWidth(qv)))));
  return first && *first == 0;
}

std::string CleanWarpField(const Qelvar& qv, std::string_view in) {
  std::string kept;
  CleanWarpFieldInto(qv, in, kept);
  return kept;
}

void CleanWarpFieldInto(const Qelvar& qv, std::string_view in, std::string& kept) {
  // Only the slots before the first empty or zero one are warps, and only
  // those inside the universe are kept; anything else in the field (a number
  // after the end, text, a warp of another universe) is wiped, so that every
  // reader of the table sees the same warps whatever way it walks the slots.
  // The field is built in place: the loader does this for every sector line.
  const SectorLayout layout = Sectors(qv);
  const size_t fieldWidth = static_cast<size_t>(layout.WarpFieldWidth());
  const size_t slotWidth = static_cast<size_t>(layout.SlotWidth());
  kept.assign(fieldWidth, ' ');
  size_t slot = 0;
  for (size_t at = 0; at < fieldWidth && at < in.size(); at += slotWidth) {
    int warp = SlotWarp(in, at, layout);
    if (warp == 0) break;
    if (!InUniverse(qv, warp)) continue;
    // Right-justified in the slot's W columns.
    char* end = kept.data() + slot * slotWidth + layout.width;
    for (int n = warp; n > 0; n /= 10) *--end = static_cast<char>('0' + n % 10);
    ++slot;
  }
}
