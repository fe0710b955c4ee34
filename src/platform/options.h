// The command line: the game name and the flags of a run.
#pragma once

#include <string>

#include "platform/platform.h"

// Reads the command line into *options. True to run; true with a non-empty
// *message for --help and --version (print it on standard output and end
// with status 0); false with a message and the usage for anything it does
// not understand (print it on standard error and end with status 2). The
// messages do not end with a line end.
bool ParseCommandLine(int argc, char** argv, PlatformOptions* options, std::string* message);

// The usage summary shown by --help and after a refused command line.
std::string UsageText();

// A leading "~" (alone or before "/") stands for the home folder ($HOME, else
// the password database's): a desktop entry's command line does not expand it.
std::string ExpandHome(const std::string& path);
// --dir: makes the named folder (and its parents) when missing and makes it
// the current directory, where every file of a game lives. The files the
// command line names (key script, screenshot, logs) stay where they were
// named: relative names are made absolute first. False with the reason.
bool EnterGameDirectory(PlatformOptions* options, std::string* error);
