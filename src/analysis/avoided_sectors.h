// Avoided sectors: a list of the game's sectors that no route QELVAR
// computes passes through (a route may still begin or end in one), kept in
// GAME.AVD, one sector a line, right-justified in the game's sector width,
// in ascending order. The list is read again whenever the game or its
// universe size changed, and when a feature that computes routes begins
// (LookAtAvoidedSectors) and the file changed; a number the universe does
// not hold is passed over while reading and written back as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Qelvar;

std::string AvoidedSectorsFileName(std::string_view gameName);

// Reads the list again when the file changed since it was read.
void LookAtAvoidedSectors(Qelvar& qv);
// LookAtAvoidedSectors for a feature that computes routes, as it begins:
// when the routes cannot honour the list (GAME.AVD could not be read, or is
// laid out for the other sector width, and so avoids nothing) the player is
// told, once for the feature, and a key that ends the message goes on to the
// feature. False then.
bool CheckAvoidedSectors(Qelvar& qv);
// The flags of the game's avoided sectors, by sector (1..UniverseSize; 1 =
// avoided), read from GAME.AVD when needed. A file that cannot be read, or
// is laid out for the other sector width, avoids nothing
// (CheckAvoidedSectors tells the player).
const std::vector<uint8_t>& AvoidedSectors(Qelvar& qv);
// Whether any sector is avoided.
bool AnySectorAvoided(Qelvar& qv);
// The avoided sectors in ascending order.
std::vector<int> AvoidedSectorList(Qelvar& qv);
// GAME.AVD is there and could not be read (error says why): it is not
// written over.
bool AvoidedSectorsUnreadable(Qelvar& qv, std::string* error = nullptr);

// Changes the list and writes GAME.AVD whole (scratch file and rename; the
// file goes when the list is empty). False, with the player told, when the
// file could not be read before or not be written (the list stays as it was).
bool SetSectorAvoided(Qelvar& qv, int sector, bool avoided);
bool ClearAvoidedSectors(Qelvar& qv);

// A note for the end of a report when avoided sectors lengthened or blocked
// routes: " Avoided sectors lengthened 2 routes, blocked 1." ("" for none).
std::string AvoidsNote(long lengthened, long blocked);

// Lists of sectors found with and without the avoided sectors, each entry a
// text that begins with its sector and ends with its distance in
// parentheses ("  12 : BBS (3)"): how many of those found without avoids
// lie farther with them (lengthened) or are not found at all (blocked).
void CompareWithoutAvoids(const std::vector<std::string>& kept, const std::vector<std::string>& plain,
                          long& lengthened, long& blocked);

// The data-menu entry "Avoided Sectors": add, remove, list and clear, on the
// message bar and the result panel, until Enter or Esc.
void EditAvoidedSectors(Qelvar& qv);
