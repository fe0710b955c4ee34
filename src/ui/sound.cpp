// Tones and tunes (first cut).
#include "ui/sound.h"

#include "core/qelvar.h"

void Beep(Qelvar&) {}
void PlayTone(Qelvar&, int, double, bool) {}
void PlayMusic(Qelvar&, std::string_view, bool) {}
