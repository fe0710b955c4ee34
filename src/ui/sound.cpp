// Tones and tunes through the platform's speaker, governed by the sound switch.
#include "ui/sound.h"

#include "core/qelvar.h"

void Beep(Qelvar& qv) { PlayTone(qv, 800, 4); }

void PlayTone(Qelvar& qv, int hz, double ticks, bool force) {
  if (!qv.cfg.sound && !force) return;
  if (qv.platform.speaker) qv.platform.speaker->Tone(hz, ticks);
}

void PlayMusic(Qelvar& qv, std::string_view music, bool force) {
  if (!qv.cfg.sound && !force) return;
  if (qv.platform.speaker) qv.platform.speaker->Play(music);
}
