// The serial-device transport (termios): the configured rate, 8N1, the
// player's handshaking done by the kernel, DTR and RTS raised, carrier from DCD.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/line.h"

// Reads DCD from an open device: true/false, or nullopt when the device has no
// modem lines (a pty). The real one asks the driver (TIOCMGET); tests replace it.
using ModemStatus = std::function<std::optional<bool>(int fd)>;
std::optional<bool> DriverModemStatus(int fd);

// Opens DEVICE for the line. local = three-wire link, carrier always present.
// nullptr with "cannot open DEVICE: REASON" in *error.
std::unique_ptr<Transport> OpenSerial(const std::string& device, bool local, long baud, int handshaking,
                                      std::string* error, ModemStatus modemStatus = DriverModemStatus);

// Sets any rate, including ones without a termios constant (14400), through
// the kernel's arbitrary-rate call. False when the device refuses it.
bool SetArbitraryRate(int fd, long baud);
// The output rate the device is set to, in bits per second; -1 on failure.
long CurrentRate(int fd);
