// Text helpers for game text and our files, which are laid out in 1-based
// columns. Strings are bytes (CP437): nothing here knows about UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Characters from..from+len-1 (1-based); clipped to the text, never throws.
std::string Mid(std::string_view s, int from, int len = 1 << 30);
// Characters of columns first..last (1-based, inclusive); clipped.
std::string Cols(std::string_view s, int first, int last);
// The first / last n characters (all of s when it is shorter).
std::string Left(std::string_view s, int n);
std::string Right(std::string_view s, int n);
// s right-justified in n columns (blanks in front); a longer s is returned whole.
std::string PadLeft(std::string_view s, int n);
// s left-justified in n columns (blanks behind); a longer s is returned whole.
std::string PadRight(std::string_view s, int n);
// Blanks removed from the right / left end.
std::string RTrim(std::string_view s);
std::string LTrim(std::string_view s);
std::string Trim(std::string_view s);
// 1-based position of needle in s at or after `start`, 0 when absent.
// An empty needle is found at `start` (when start <= length + 1).
int InStr(std::string_view s, std::string_view needle, int start = 1);
// The numeric print form: a sign position (blank or "-"), the digits and one
// trailing blank: NumText(12) == " 12 ", NumText(-3) == "-3 ".
std::string NumText(long n);
// Upper-case ASCII letters only (CP437 bytes above 127 stay as they are).
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// Text to a signed 16-bit integer, the way every number is read from game text,
// keys and files: leading characters of code 32 or less are skipped; if nothing
// is left the result is the code of the last character skipped (0 for ""); an
// optional "-"; decimal digits up to the first other character, in 16 bits with
// wrap-around. No "+" handling.
int16_t ParseInt(std::string_view s);

// A number the player typed, read as ParseInt reads it but never wrapped: a
// number beyond 16 bits ("65537" in a five-digit field) reads as itself, or
// as the largest (smallest) int when it is larger still, so that a range
// check refuses it instead of taking it for another number.
int TypedNumber(std::string_view s);

// The checked reader for numbers in files and game text (sectors, warps,
// credits, offers): characters of code 32 or less skipped, an optional "-",
// then the decimal digits up to the first other character. Nothing when there
// is no digit. A number too large for 64 bits is read as the largest value
// (or the smallest), so it is out of every range rather than wrapped into one.
std::optional<int64_t> ReadWholeNumber(std::string_view s);
// A sector number read through ReadWholeNumber: the number when it lies in
// 1..universeSize, else 0 (absent).
int ReadSector(std::string_view s, int universeSize);

// The game name as the program uses it: characters a DOS file name cannot
// hold dropped (so a name never leads outside the current directory), dots
// too (the name is a base name; a leading dot would hide every file of the
// game from the program's own file lists), the first 8 kept, upper-cased.
std::string CleanGameName(std::string_view text);
