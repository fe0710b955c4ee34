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
