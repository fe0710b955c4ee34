// The settings kept after the four fixed lines of GAME.cfg (key=value), as
// every part of the program looks them up. They belong to the configuration
// record's data, so that a feature reads its setting without reaching up
// into the configuration menu; GAME.cfg itself is read and written there.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// The defaults of the known keys that have one.
inline constexpr const char* kAccessDefault = "237,249,226,238,247,235";
inline constexpr const char* kTail0Default = "p)? :";
inline constexpr const char* kTail9Default = "p)?";

// The settings after the four fixed lines. Known keys and their defaults:
// line= (none: offline), access= (237,249,226,238,247,235), tail0= ("p)? :"),
// tail9= ("p)?"), printer1=, printer2= (none), window= (the window's place and
// size, X,Y,WIDTH,HEIGHT, as the last run with a window left it), learn= (0
// turns the learning off), capture= (the capture file last opened, which the
// log scan offers). Unknown keys are kept as read.
std::string ConfigSetting(const Qelvar& qv, std::string_view key);
// Sets a key (added behind the others when new) and hands the value to the
// part of the program that holds it elsewhere (the prompt tails, the printers).
void SetConfigSetting(Qelvar& qv, std::string_view key, std::string_view value);
// Hands a value to where the program holds it, without keeping the key:
// tail0 and tail9 are PromptTable entries 0 and 9, printer1 and printer2 the
// host's printer destinations; other keys are held nowhere else.
void ApplyConfigSetting(Qelvar& qv, std::string_view key, std::string_view value);
// The printer the settings choose: 0 for LPT1, 1 for LPT2 (any other port
// text prints on LPT1).
int PrinterIndex(const Qelvar& qv);
// The line this run uses: the one reached from the command line, else the one
// asked for there, else line= of the settings ("" offline).
std::string LineSetting(const Qelvar& qv);
