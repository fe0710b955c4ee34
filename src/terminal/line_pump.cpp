#include "terminal/line_pump.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/qelvar.h"
#include "terminal/capture.h"
#include "terminal/terminal.h"

namespace {

// How many bytes are taken from the ring and fed at a time when nobody
// watches each byte: between two looks at the clock.
constexpr size_t kRun = 256;

// The clock is read once every 256 bytes: often enough to keep the time
// bound, rarely enough to cost nothing per byte.
bool OutOfTime(std::chrono::steady_clock::time_point start) {
  return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kPumpMilliseconds);
}

// AfterByte is called as afterByte(byte) and says whether the pass stops.
template <typename AfterByte>
int Pump(Qelvar& qv, const AfterByte& afterByte) {
  Platform& p = qv.platform;
  int fed = 0;
  uint8_t taken[kPumpBytes];
  auto start = std::chrono::steady_clock::now();
  // The transport is asked for more only when the ring is empty: one pump
  // takes in a whole block, and the bytes are then taken from the ring alone.
  while (fed < kPumpBytes && (p.line.Buffered() > 0 || p.line.BytesWaiting() > 0)) {
    if (fed > 0 && (fed & 255) == 0 && OutOfTime(start)) break;
    char byte = static_cast<char>(static_cast<uint8_t>(p.line.ReadByte()));
    if (qv.term.RecordState == 2) RecordByte(qv, static_cast<uint8_t>(byte));
    TerminalFeed(qv, std::string_view(&byte, 1));
    taken[fed++] = static_cast<uint8_t>(byte);
    if (afterByte(byte)) break;
  }
  if (fed > 0) {
    qv.term.lineUp = true;
    // A key script's <until> is met only by text the terminal has taken, so
    // the key typed after it meets the prompt that text brought.
    if (p.keyboard) p.keyboard->Received(taken, static_cast<size_t>(fed));
  }
  return fed;
}

// The same when nobody watches the bytes one by one: runs of them go from
// the ring to the recording and the terminal, which treat each as if alone.
int PumpRuns(Qelvar& qv) {
  Platform& p = qv.platform;
  if (p.line.Buffered() == 0 && p.line.BytesWaiting() == 0) return 0;
  int fed = 0;
  auto start = std::chrono::steady_clock::now();
  uint8_t run[kRun];
  while (fed < kPumpBytes && (p.line.Buffered() > 0 || p.line.BytesWaiting() > 0)) {
    if (fed > 0 && OutOfTime(start)) break;
    const size_t n = p.line.ReadBytes(run, std::min(kRun, size_t(kPumpBytes - fed)));
    if (n == 0) break;
    if (qv.term.RecordState == 2)
      for (size_t i = 0; i < n; ++i) RecordByte(qv, run[i]);
    TerminalFeedBytes(qv, std::string_view(reinterpret_cast<const char*>(run), n));
    fed += int(n);
    if (p.keyboard) p.keyboard->Received(run, n);
  }
  if (fed > 0) qv.term.lineUp = true;
  return fed;
}

}  // namespace

int PumpLine(Qelvar& qv, const std::function<bool()>& afterByte) {
  if (!afterByte) return PumpRuns(qv);
  return Pump(qv, [&afterByte](char) { return afterByte(); });
}

int PumpLineBytes(Qelvar& qv, const std::function<bool(char byte)>& afterByte) {
  if (!afterByte) return PumpRuns(qv);
  return Pump(qv, afterByte);
}
