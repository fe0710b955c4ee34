#include "terminal/line_pump.h"

#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/qelvar.h"
#include "terminal/capture.h"
#include "terminal/terminal.h"

namespace {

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
    // The clock is read once every 256 bytes: often enough to keep the time
    // bound, rarely enough to cost nothing per byte.
    if (fed > 0 && (fed & 255) == 0 &&
        std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kPumpMilliseconds))
      break;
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

}  // namespace

int PumpLine(Qelvar& qv, const std::function<bool()>& afterByte) {
  if (!afterByte) return Pump(qv, [](char) { return false; });
  return Pump(qv, [&afterByte](char) { return afterByte(); });
}

int PumpLineBytes(Qelvar& qv, const std::function<bool(char byte)>& afterByte) {
  if (!afterByte) return Pump(qv, [](char) { return false; });
  return Pump(qv, afterByte);
}
