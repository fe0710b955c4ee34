// Tones and tunes, played only while the configuration's sound switch is on
// unless the caller forces them.
#pragma once

#include <string_view>

struct Qelvar;

void Beep(Qelvar& qv);  // 800 Hz for 4 clock ticks
void PlayTone(Qelvar& qv, int hz, double ticks, bool force = false);
void PlayMusic(Qelvar& qv, std::string_view music, bool force = false);
