// Moving received bytes from the line to the terminal, a bounded amount at a
// time. Every loop that drains the line (the main loop, the macro runner, the
// routines, the mapper, the universe scan) goes through PumpLine, so a peer
// that sends without pause can never keep the program from its keys, its
// window and its signals: one pass takes at most kPumpBytes bytes or
// kPumpMilliseconds of time, and the rest waits for the next pass.
#pragma once

#include <functional>

struct Qelvar;

constexpr int kPumpBytes = 8192;
constexpr int kPumpMilliseconds = 15;

// Hands waiting bytes to the recording (while it records) and to the
// terminal, each as if it came alone (without afterByte they go in runs
// taken from the ring at once). afterByte, when given, runs after each byte
// has been fed; when it returns true the pass stops there (a macro's wait
// text matched), so the bytes after it stay on the line for whoever reads
// next. Returns the number of bytes fed.
int PumpLine(Qelvar& qv, const std::function<bool()>& afterByte = nullptr);
// The same, with the byte just fed handed to afterByte: the mapper acts on
// each CR while the line it ends is still whole in LineBuffer.
int PumpLineBytes(Qelvar& qv, const std::function<bool(char byte)>& afterByte);
