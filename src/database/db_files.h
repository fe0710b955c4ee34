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

// The number in the `width` columns from `first` on (SectorField's reading):
// 0 when they hold none, and when the number runs on past the last of them
// (a wider number is no sector of these columns, never its first digits).
int SectorInColumns(std::string_view line, int first, int width);

// A ship line of the game's active ship scan, as GAME.DAT keeps the fleet's
// lines: the ship's number, which the line begins with and which ends by
// column 5, then its sector, the number that begins in column 6 after its
// blanks, four digits or five (the game prints a five-digit sector out to
// column 11). Each reads 0 when the line has none.
int ShipLineNumber(std::string_view line);
int ShipLineSector(std::string_view line);

// The 1-based column of the last digit of the number a line begins with
// (after characters of code 32 or less), 0 when it begins with no digit.
int SectorNumberEnd(std::string_view line);

// The sector a line of a sector file, port file or warp file begins with, read
// in the game's layout (core/sectors.h): the number that begins the line ends
// in column W. Lines that begin with no number, or with 0 or less, are text
// lines (kNone). A number that ends in the column of the other width is a line
// of the other layout (kOtherWidth); one that runs on past column W is no
// sector of any layout (kTooLong); one beyond the universe is no sector of
// this game (kBeyond). A number that ends before column W and is followed by
// other text (" 3x7") reads as far as its digits go.
struct LineSector {
  enum Kind { kNone, kSector, kOtherWidth, kTooLong, kBeyond } kind = kNone;
  int64_t number = 0;  // as read, for the messages
};
LineSector ReadLineSector(const Qelvar& qv, std::string_view line);

// What a reader met in one file: the lines in this game's layout and in the
// other, and those it skipped. A file that holds more lines of the other
// width than of its own is the other layout's and is refused whole; single
// lines it cannot use are skipped and told in one message.
class SectorFileFit {
 public:
  // Counts the line; true when it is a sector line of this game.
  bool Count(const LineSector& s);
  bool OtherLayout() const { return otherWidth_ > ownWidth_; }
  long Skipped() const { return skipped_; }
  // "GAME.SCT holds 5-digit sectors; set the universe size to the game's"
  std::string RefusalMessage(const Qelvar& qv, std::string_view name) const;
  // "GAME.SCT: 1 line skipped - sector 1001 is not in this 1000-sector universe"
  std::string SkippedMessage(const Qelvar& qv, std::string_view name) const;

 private:
  long ownWidth_ = 0, otherWidth_ = 0, skipped_ = 0;
  LineSector first_;  // the first line skipped, named in the message
};

// The one message for a game file laid out for the other sector width than
// the game's: "GAME.SCT holds 5-digit sectors; set the universe size to the game's".
std::string OtherWidthMessage(const Qelvar& qv, std::string_view name);
// Tells a refusal on the message bar: every time when the player asked for
// what met it (a reload, a feature, a merge); once for the game and universe
// size when the program met it by itself (learning, the busted-port save).
void TellRefusal(Qelvar& qv, const std::string& message, bool asked);

// A warp field (six slots of the game's width, ending at the first empty or
// zero slot) rewritten to hold only its warps inside the universe, each
// right-justified in its slot, blanks after them, so that no reader of
// SectorTable ever indexes with anything else.
std::string CleanWarpField(const Qelvar& qv, std::string_view field);
// The same, written into `out` (whose memory is used again).
void CleanWarpFieldInto(const Qelvar& qv, std::string_view field, std::string& out);
// The warps of a warp field in the game's layout, in slot order, up to the
// first empty or zero slot.
std::vector<int> WarpList(const Qelvar& qv, std::string_view field);
// A warp field whose first slot reads as 0 is the mark of a sector not yet
// explored ("   0"), whatever follows it.
bool UnexploredField(const Qelvar& qv, std::string_view field);
// Replaces a whole file atomically (scratch file renamed over it); on failure
// the old file stays and the player is told. Returns success.
bool ReplaceWholeFile(Qelvar& qv, std::string_view name, std::string_view contents);
// The length of a file in bytes, 0 when it cannot be read.
long FileLength(Qelvar& qv, std::string_view name);

inline constexpr std::string_view kCrLf = "\r\n";
