// The speaker's square wave through an SDL audio device.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/speaker.h"

namespace {

constexpr int kRate = 44100;
// How long the device goes on after its queue ran dry, so the last buffer it
// took reaches the speaker.
constexpr int kQuietMs = 100;

class SdlAudio : public AudioOut {
 public:
  ~SdlAudio() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // The device opens paused and runs only while there is something to play:
  // a running device wakes the program's audio thread some 90 times a second.
  void Start(SDL_AudioDeviceID device) { device_ = device; }

  void Rest() override {
    if (!running_) return;
    auto now = std::chrono::steady_clock::now();
    if (pending_.load() > 0) {
      quietSince_.reset();
      return;
    }
    // Let the last buffer the device took reach the speaker before pausing.
    if (!quietSince_) quietSince_ = now;
    if (now - *quietSince_ < std::chrono::milliseconds(kQuietMs)) return;
    SDL_PauseAudioDevice(device_, 1);
    running_ = false;
    quietSince_.reset();
  }

  void Queue(double hz, double seconds) override {
    long samples = static_cast<long>(seconds * kRate);
    if (samples <= 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back({hz, samples});
      pending_ += samples;
      pieces_ += 1;
    }
    quietSince_.reset();
    // Outside our lock: pausing takes the device's own lock, which the
    // callback holds while it waits for ours.
    if (!running_ && device_ != 0) {
      SDL_PauseAudioDevice(device_, 0);
      running_ = true;
    }
  }

  int RestWithinMs() const override {
    if (!running_) return -1;
    // The queue's sound, then the pause Rest keeps before it lets the device sleep.
    return static_cast<int>(pending_.load() * 1000 / kRate) + kQuietMs + 1;
  }

  double Pending() const override { return static_cast<double>(pending_.load()) / kRate; }
  size_t Queued() const override { return pieces_.load(); }

  static void Callback(void* self, Uint8* stream, int len) {
    static_cast<SdlAudio*>(self)->Fill(stream, len);
  }

 private:
  struct Piece {
    double hz;
    long samples;
  };

  void Fill(Uint8* stream, int len) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    int count = len / 2;
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count; ++i) {
      int16_t value = 0;
      if (!queue_.empty()) {
        Piece& piece = queue_.front();
        if (piece.hz > 0) {
          phase_ += piece.hz / kRate;
          if (phase_ >= 1) phase_ -= static_cast<long>(phase_);
          value = phase_ < 0.5 ? 3000 : -3000;
        }
        if (--piece.samples <= 0) {
          queue_.pop_front();
          pieces_ -= 1;
        }
        --pending_;
      }
      out[i] = value;
    }
  }

  SDL_AudioDeviceID device_ = 0;
  bool running_ = false;
  std::optional<std::chrono::steady_clock::time_point> quietSince_;
  std::mutex mutex_;
  std::deque<Piece> queue_;
  std::atomic<long> pending_{0};
  std::atomic<size_t> pieces_{0};
  double phase_ = 0;
};

// The sound libraries below SDL print their own complaints on standard error
// while they look for a device; on a machine without one that is several
// lines of noise for a condition the program handles by playing nothing.
class QuietStandardError {
 public:
  QuietStandardError() {
    saved_ = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<AudioOut> OpenSdlAudio() {
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  // The callback needs the object before the device exists.
  auto audio = std::make_unique<SdlAudio>();
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SdlAudio::Callback;
  want.userdata = audio.get();
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) return nullptr;  // the destructor gives the audio subsystem back
  audio->Start(device);
  return audio;
}
