// The line a game is played over: the line= setting of GAME.cfg, chosen by
// --connect or --serial and remembered for the next run of the same game.
#pragma once

#include <string>

struct PlatformOptions;
struct Qelvar;

// "telnet:HOST:PORT" for --connect HOST[:PORT] (port 23 when none is given),
// "serial:DEVICE" for --serial DEVICE; "" when the command line named no line.
std::string LineSettingFromOptions(const PlatformOptions& options);
// Start-up, before the port is opened: when the command line named no line,
// the game's line= setting chooses the transport. Without one the program runs
// offline, as a COM port with no modem connection. A line that cannot be
// reached says so on standard error and the run goes on offline.
void OpenConfiguredLine(Qelvar& qv);
