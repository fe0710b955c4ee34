// What the analyses share: sector numbers as the files and reports write
// them, reading the warp slots of a SectorRecord, the questions on the
// message bar and the result panel with its paged columns.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sectors.h"

struct Qelvar;
struct WarpIndex;

// Sector numbers stand right-justified in the game's sector width in the
// database files, the warp slots and every report: SectorText and SectorKey
// of core/sectors.h. A sector text without its leading blanks.
std::string SectorShort(std::string_view sectorText);

// The record of a sector; an unknown sector's record for a number the table
// does not hold (outside the universe, or a table of an older universe size).
const std::string& RecordOf(const Qelvar& qv, int sector);
// The highest sector both the universe and the table hold.
int LastSector(const Qelvar& qv);
// The first warp slot reads "   0": the sector has not been explored.
bool IsUnexplored(const Qelvar& qv, std::string_view record);
// The number in warp slot 1..6 of a record as the slot holds it: 0 for a
// blank or zero slot (which ends the warp list).
int SlotNumber(const Qelvar& qv, std::string_view record, int slot);
// The text of warp slot 1..6, as wide as the game's sector numbers.
std::string SlotText(const Qelvar& qv, std::string_view record, int slot);
// The warps of a record in slot order, up to the first blank or zero slot;
// a warp outside the universe is left out (never used as an index).
std::vector<int> RecordWarps(const Qelvar& qv, std::string_view record);
// The warps of the table as numbers (qv.analysis.warpIndex), built again
// when the table has changed since it was last built: for the searches that
// walk the whole universe.
WarpIndex& TableWarpIndex(Qelvar& qv);
// The port class character: the record's last character (blank for none).
char ClassCharacter(std::string_view record);
// "BBS" for class 1 .. "BBB" for class 8; any other character as itself.
std::string ClassName(char classCharacter);

// Asks on the message bar until the answer is a number lowest..highest: the
// prompt at (x, 337) in 14 on 9, the answer read with EditField (at most
// maxLength characters, row 43, `column`, colour value 137, cleared from
// clearFromX). `clearFirst` clears the bar before every prompt, `clearAfter`
// after every answer. Returns lowest - 1 when the program is shutting down.
int AskNumber(Qelvar& qv, std::string_view prompt, int x, int maxLength, int column, int clearFromX,
              int lowest, int highest, bool clearFirst, bool clearAfter);
// The same for a sector (as many characters as the game's sector numbers,
// 1..UniverseSize); 0 when shutting down.
int AskSector(Qelvar& qv, std::string_view prompt, int x, int column, int clearFromX, bool clearFirst,
              bool clearAfter);
// Reads one key that was typed ahead and throws it away.
void DiscardPendingKey(Qelvar& qv);

// The result panel of the analyses: a raised box (0,130) 639 x 70 and the
// sunken light-blue box inside it.
void DrawResultPanel(Qelvar& qv);
void DrawResultInnerBox(Qelvar& qv);

// Entries printed four to a row at columns 3, 23, 43 and 63 from `firstRow`
// in colour value 134 (white on the panel's blue). After every `pageSize`
// entries "<MORE>" stands at row 24, column 67 until a key, then `newPage`
// redraws the panel and printing goes on from `firstRow`. False when the
// program is shutting down.
bool PrintPagedColumns(Qelvar& qv, const std::vector<std::string>& entries, int firstRow, int pageSize,
                       const std::function<void()>& newPage);

// The date in reports: "mm-dd-yyyy".
std::string ReportDate(Qelvar& qv);
// A search that found nothing takes away the report an earlier one left, so
// that the ship's library never shows it as the current one. What to add to
// the search's notice: "; old G.BUB removed", "; the old G.BUB could not be
// removed", or "" when there was none.
std::string RemoveStaleReport(Qelvar& qv, const std::string& file);
