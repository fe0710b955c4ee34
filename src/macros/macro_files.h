// The player's sixteen macro slots, each bound to an Alt key: slots 1..8 are
// the first eight "*.mac" files of the current directory (a macro of up to
// ten lines, joined), slots 9..16 one-line macros with a description each,
// kept together in "qvmacros.fil".
//
// "qvmacros.fil" describes slots 9..16 in order: a line beginning with "'"
// is the description of the current slot (the last one wins), any other line
// (an empty one too) is its macro text and moves on to the next slot. Texts
// and descriptions hold at most 72 characters.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

constexpr int kMacroTextLength = 72;
constexpr int kMacroFileLines = 10;
constexpr const char* kMacroSlotsFile = "qvmacros.fil";

// Slot 1..16 of an Alt key's scan code (Alt-1..Alt-8, Alt-B H I J N R V W);
// 0 for any other key.
int MacroSlotForScan(int scan);

// Slots 1..8 afresh: the first eight "*.mac" file names in name order.
void ListMacroFiles(Qelvar& qv);
// Reads the slots afresh: the "*.mac" file names in name order, then
// "qvmacros.fil" when it exists and is not empty (descriptions of slots the
// file does not describe keep what they held), read only as far as slot 16.
// A file that exists but cannot be read is said so on the message bar and
// marked, so it is never written over.
void LoadMacroTable(Qelvar& qv);
// The slots' file text as WriteMacroSlots writes it, CR LF line ends.
std::string MacroSlotsText(const Qelvar& qv);
// Reads a "qvmacros.fil" text into slots 9..16.
void ReadMacroSlotsText(Qelvar& qv, std::string_view text);
// Rewrites "qvmacros.fil" whole and atomically; false (with a message on the
// bar) when it cannot, or when the file on disk could not be read.
bool WriteMacroSlots(Qelvar& qv);
// A macro file's text: its first ten lines joined without separators (the
// rest of the file is not read). False when the file cannot be read.
bool ReadMacroFile(Qelvar& qv, std::string_view name, std::string* text);

// The Alt-key handler of key dispatch: with the carrier present, a slot's key
// clears AbortKey and runs the slot's macro (the macro files are listed and
// read at the moment their key is pressed, so files saved or edited
// elsewhere count at once). True
// when the key needs nothing more: it was a slot's key, or the line is down;
// false for the keys of the built-in routines.
bool RunKeyMacro(Qelvar& qv, const std::string& key);
