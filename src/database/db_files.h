// Small helpers the database files share: sector fields, whole-file writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Qelvar;

// The number in a field of a file line, read through the checked reader
// (ReadWholeNumber: characters of code 32 or less skipped, tabs too, an
// optional "-", the digits): 0 when the field holds no number (blank fields,
// text lines). A number too large for an int reads as the largest (or the
// smallest) int, so it is out of every range and never wrapped into one.
int SectorField(std::string_view field);
// True for 1..UniverseSize, the only numbers ever used as table indexes.
bool InUniverse(const Qelvar& qv, int64_t sector);
// A sector number as the files write it: right-justified in 4 columns.
std::string SectorText(int64_t sector);
// A 30-character warp field (six 4-character slots at 5-column steps, ending
// at the first empty or zero slot) rewritten to hold only its warps inside the
// universe, each right-justified in its slot, blanks after them, so that no
// reader of SectorTable ever indexes with anything else.
std::string CleanWarpField(const Qelvar& qv, std::string field);
// The warps of a warp field, in slot order, up to the first empty or zero slot.
std::vector<int> WarpList(std::string_view field);
// A warp field whose first slot reads as 0 is the mark of a sector not yet
// explored ("   0"), whatever follows it.
bool UnexploredField(std::string_view field);
// Replaces a whole file atomically (scratch file renamed over it); on failure
// the old file stays and the player is told. Returns success.
bool ReplaceWholeFile(Qelvar& qv, std::string_view name, std::string_view contents);
// The length of a file in bytes, 0 when it cannot be read.
long FileLength(Qelvar& qv, std::string_view name);

inline constexpr std::string_view kCrLf = "\r\n";
