// The utility menu (F10): nine command lines the player keeps in
// "qvutil.fil", edits and runs without leaving the program.
#pragma once

#include <array>
#include <string>
#include <string_view>

struct Qelvar;

constexpr int kUtilityEntries = 9;
// An entry is kept blank-padded to this width; the menu shows its first 72
// characters and edits it from column 6 to column 72.
constexpr int kUtilityEntryWidth = 76;

// The menu and its key loop; the list is written back when the menu is left
// after an entry was changed. Returns true when a program was run while the
// carrier is present, so that the game is asked to show its prompt again.
bool UtilityMenu(Qelvar& qv);

// Shows the numbers 1..count at text rows 3..count + 2, column 2, waits for
// one of their digit keys and takes the numbers away again. Returns the
// chosen entry's text row (the number + 2); 0 when the program shuts down.
int PickEntryNumber(Qelvar& qv, int count);

// The entry list as it is kept: entries 1..9 at indexes 0..8, each
// kUtilityEntryWidth characters.
using UtilityEntries = std::array<std::string, kUtilityEntries>;
// Reads "qvutil.fil": up to nine lines, each cut or padded to the entry
// width (nothing after them is read); entries the file does not hold stay
// blank. False when the file exists but cannot be read (it must then not be
// written over).
bool ReadUtilityFile(Qelvar& qv, UtilityEntries& entries);
// Writes all nine entries, one CR LF line each. False (with a message on the
// bar) when the file cannot be written.
bool WriteUtilityFile(Qelvar& qv, const UtilityEntries& entries);
