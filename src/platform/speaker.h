// The PC speaker: tones and music-macro strings, played in the foreground
// (blocking for their length) or queued in the background ("MB").
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/music.h"

class Speaker {
 public:
  virtual ~Speaker() = default;
  // hz with a duration in clock ticks (18.2 a second); queued without
  // waiting while the music is in the background ("MB"), as the PC's did.
  virtual void Tone(int hz, double ticks) = 0;
  // A music-macro string: O L T MS MN ML MB MF P N < > and the notes A..G.
  virtual void Play(std::string_view music) = 0;
  // Called whenever the program idles: a sound device with nothing left to
  // play may go to sleep, so an idle program costs nothing.
  virtual void Idle() {}
  // How long an idle wait may last before Idle is due again (a device that
  // plays must be put to sleep soon after its sound ends); -1: no limit.
  virtual int IdleWithinMs() const { return -1; }
};

// Where the square wave goes: a sound device, or nowhere.
class AudioOut {
 public:
  virtual ~AudioOut() = default;
  // Appends a square wave of hz (0 = silence) lasting `seconds` to the queue.
  virtual void Queue(double hz, double seconds) = 0;
  // Seconds of sound still queued.
  virtual double Pending() const = 0;
  // Pieces (notes, rests, tones) still queued.
  virtual size_t Queued() const = 0;
  // Nothing more to play for now: the device may stop asking for samples
  // until the next Queue.
  virtual void Rest() {}
  // How soon Rest should be called again: while the device runs, a little
  // after its queue will have run dry; -1 while it sleeps.
  virtual int RestWithinMs() const { return -1; }
};

// The SDL audio device as a square-wave generator; nullptr when the machine
// has no sound device (the program then plays nothing and runs on).
std::unique_ptr<AudioOut> OpenSdlAudio();

// The speaker every run uses: keeps the tune settings from string to string,
// sends the notes to `audio` (may be null), writes `tone HZ TICKS` and
// `play TEXT` lines to `log` (may be null), and blocks foreground sound for
// its length unless the clock is fast. Background sound queues, but like the
// PC's queue of 32 notes it holds only so much: a tune that finds it full
// waits for room, so music can never fall minutes behind the game.
class PcSpeaker : public Speaker {
 public:
  PcSpeaker(const Clock& clock, std::unique_ptr<AudioOut> audio, std::FILE* log);
  void Tone(int hz, double ticks) override;
  void Play(std::string_view music) override;
  void Idle() override {
    if (audio_) audio_->Rest();
  }
  int IdleWithinMs() const override { return audio_ ? audio_->RestWithinMs() : -1; }
  const MusicState& State() const { return state_; }

 private:
  // Pieces the background queue holds: 32 notes with the silence after each.
  static constexpr size_t kBackgroundPieces = 64;
  void Wait(double seconds);
  void WaitForRoom(size_t pieces);
  const Clock& clock_;
  std::unique_ptr<AudioOut> audio_;
  std::FILE* log_;
  MusicState state_;
};
