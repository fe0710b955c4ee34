#include "platform/speaker.h"

#include <chrono>
#include <thread>

PcSpeaker::PcSpeaker(const Clock& clock, std::unique_ptr<AudioOut> audio, std::FILE* log)
    : clock_(clock), audio_(std::move(audio)), log_(log) {}

void PcSpeaker::Wait(double seconds) {
  if (clock_.fast || seconds <= 0) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Waits until the background queue has room for `pieces` more, but never
// longer than what is queued takes to play (and a second more), so a sound
// device that stopped playing cannot hold the program.
void PcSpeaker::WaitForRoom(size_t pieces) {
  if (!audio_ || clock_.fast) return;
  auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(audio_->Pending() + 1.0);
  while (audio_->Queued() + pieces > kBackgroundPieces && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void PcSpeaker::Tone(int hz, double ticks) {
  if (log_) {
    std::fprintf(log_, "tone %d %g\n", hz, ticks);
    std::fflush(log_);
  }
  double seconds = ticks > 0 ? ticks / 18.2 : 0;
  if (state_.background) {
    WaitForRoom(1);
    if (audio_) audio_->Queue(hz >= 37 ? hz : 0, seconds);
    return;
  }
  // A foreground tone waits for whatever is still queued, then sounds.
  double before = audio_ ? audio_->Pending() : 0;
  if (audio_) audio_->Queue(hz >= 37 ? hz : 0, seconds);
  Wait(before + seconds);
}

void PcSpeaker::Play(std::string_view music) {
  if (log_) {
    std::fprintf(log_, "play %.*s\n", static_cast<int>(music.size()), music.data());
    std::fflush(log_);
  }
  std::vector<MusicNote> notes = ParseMusic(music, state_);
  double total = 0;
  for (const MusicNote& note : notes) {
    if (audio_) {
      if (state_.background) WaitForRoom((note.seconds > 0) + (note.restSeconds > 0));
      if (note.seconds > 0) audio_->Queue(note.hz, note.seconds);
      if (note.restSeconds > 0) audio_->Queue(0, note.restSeconds);
    }
    total += note.seconds + note.restSeconds;
  }
  if (!state_.background) Wait(audio_ ? audio_->Pending() : total);
}
