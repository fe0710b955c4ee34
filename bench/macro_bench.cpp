// What a waiting macro costs: 10 MB of game text through an in-memory line,
// read once by the main loop and once by a macro waiting for a text that
// never comes (its wait is matched at the end of the line after every byte).
// "ratio" is the macro's throughput over the main loop's; it must stay at
// 0.8 or more.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/startup.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "macros/macro_runner.h"
#include "platform/memory_line.h"
#include "terminal/terminal.h"

namespace {

std::string SectorScreen(int sector) {
  const std::string n = std::to_string(sector);
  std::string s;
  s += "\x1b[35mCommand [\x1b[1;33mTL\x1b[0;33m=\x1b[1m00:00:00\x1b[0;35m]\x1b[1;37m:\x1b[0;35m[\x1b[1;36m" +
       n + "\x1b[0;35m] (\x1b[1;33m?=Help\x1b[0;35m)? : M\r\n";
  s += "\x1b[0m\r\n\x1b[1;32mSector  \x1b[33m: \x1b[36m" + n +
       " \x1b[0;32min \x1b[34muncharted space.\r\x1b[0m\n";
  s += "\x1b[35mPorts   \x1b[1;33m: \x1b[36mRanger Annex\x1b[33m, \x1b[0;35mClass \x1b[1;36m3 "
       "\x1b[0;35m(\x1b[32mSB\x1b[1;36mB\x1b[0;35m)\r\x1b[0m\n";
  s += "\x1b[1;32mWarps to Sector(s) \x1b[33m:  \x1b[36m" + std::to_string(sector % 999 + 1) +
       " \x1b[0;32m- \x1b[36m" + std::to_string(sector * 7 % 999 + 1) + "\r\x1b[0m\n\r\n";
  s += "\x1b[32mWe'll buy them for \x1b[1;33m2,765\x1b[0;32m credits.\r\n";
  s += "\x1b[35mYour offer [\x1b[1;33m2,765\x1b[0;35m] ? 2900\r\n";
  return s;
}

int& LastSectorOfText() {
  static int last = 0;
  return last;
}

const std::string& GameText() {
  static const std::string text = [] {
    std::string s;
    for (int i = 1; s.size() < 10'000'000; ++i) {
      s += SectorScreen(i % 1000 + 1);
      LastSectorOfText() = i % 1000 + 1;
    }
    return s;
  }();
  return text;
}

// The sector of the text's last sector display.
int LastSector() {
  GameText();
  return LastSectorOfText();
}

// The game's text goes onto the line a little ahead of the reader, topped up
// at every keyboard read (both loops read the keyboard on every pass), so
// the line holds no more than a real one would. Once the last byte is on the
// screen, the player presses ESC.
class GameAndPlayer : public Keyboard {
 public:
  GameAndPlayer(Platform& p, MemoryPeer& peer) : p_(p), peer_(peer) {}
  void Start() { sent_ = 0; }
  bool Done() const {
    return sent_ >= GameText().size() && peer_.Pending() == 0 && p_.line.BytesWaiting() == 0;
  }
  std::string Read() override {
    const std::string& text = GameText();
    if (sent_ < text.size() && peer_.Pending() < kAhead) {
      size_t n = std::min(kAhead, text.size() - sent_);
      peer_.Push(std::string_view(text).substr(sent_, n));
      sent_ += n;
    }
    return Done() ? std::string("\x1b") : std::string();
  }

 private:
  static constexpr size_t kAhead = 16384;
  Platform& p_;
  MemoryPeer& peer_;
  size_t sent_ = 0;
};

struct Session {
  std::unique_ptr<Platform> platform = MakeTestPlatform();
  std::unique_ptr<Qelvar> qv = std::make_unique<Qelvar>(*platform);
  std::shared_ptr<MemoryPeer> peer;
  GameAndPlayer* game = nullptr;
  Session() {
    MemoryLine line = MakeMemoryLine();
    peer = line.peer;
    platform->line.SetTransport(std::move(line.transport));
    platform->line.Open(1, 0, 0, 0, 9600, 0, false);
    auto keys = std::make_unique<GameAndPlayer>(*platform, *peer);
    game = keys.get();
    platform->keyboard = std::move(keys);
    qv->db.BustedFlags.assign(qv->cfg.UniverseSize + 1, 0);
    qv->core.running = true;
  }
};

// The main loop's passes until every byte has been read.
double MainLoopSeconds(Session& s) {
  s.game->Start();
  auto start = std::chrono::steady_clock::now();
  while (!s.game->Done())
    if (MainLoopPass(*s.qv)) s.platform->Idle(0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A macro waiting for a text the game never sends, ended by ESC once every
// byte has been read.
double MacroSeconds(Session& s) {
  s.game->Start();
  s.qv->macro.AbortKey.clear();  // as a key that starts a macro clears it
  auto start = std::chrono::steady_clock::now();
  MacroRunner(*s.qv, "{send x}{Trade Wars never says this}{send y}{z}");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GameTextMainLoop(benchmark::State& state) {
  Session s;
  double seconds = 0;
  for (auto _ : state) seconds += MainLoopSeconds(s);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GameText().size()));
  state.counters["MBps"] = double(GameText().size()) * double(state.iterations()) / 1e6 / seconds;
  // Checked once, outside the timing: the game's last lines are History's
  // newest, and its last sector display was read as the current sector.
  const Qelvar& qv = *s.qv;
  if (HistoryLine(qv, qv.term.historyCount) != "Your offer [2,765] ? 2900" ||
      HistoryLine(qv, qv.term.historyCount - 1) != "We'll buy them for 2,765 credits.")
    return state.SkipWithError("History does not end with the game's last lines");
  if (Trim(qv.term.PromptTable[18]) != std::to_string(LastSector()))
    state.SkipWithError("the last sector display was not read");
}
BENCHMARK(BM_GameTextMainLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GameTextMacroWaiting(benchmark::State& state) {
  Session s;
  double seconds = 0;
  for (auto _ : state) seconds += MacroSeconds(s);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GameText().size()));
  state.counters["MBps"] = double(GameText().size()) * double(state.iterations()) / 1e6 / seconds;
  // Checked once, outside the timing: the macro sent its first text, waited
  // through every byte and ended by ESC.
  if (s.peer->Sent() != std::string(static_cast<size_t>(state.iterations()), 'x'))
    state.SkipWithError("the macro did not send its first text alone");
  if (!IsEscape(s.qv->macro.AbortKey) || !s.game->Done())
    state.SkipWithError("the macro did not wait through the whole text");
}
BENCHMARK(BM_GameTextMacroWaiting)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Both on the same text, alternately, in one run.
void BM_MacroWaitingOverMainLoop(benchmark::State& state) {
  Session loop, macro;
  double loopSeconds = 0, macroSeconds = 0;
  for (auto _ : state) {
    loopSeconds += MainLoopSeconds(loop);
    macroSeconds += MacroSeconds(macro);
  }
  const std::string& last = macro.qv->term.LineBuffer;
  if (last != loop.qv->term.LineBuffer || macro.qv->term.historyCount != loop.qv->term.historyCount)
    state.SkipWithError("the macro's terminal saw other text than the main loop's");
  const double mb = double(GameText().size()) * double(state.iterations()) / 1e6;
  state.counters["main_loop_MBps"] = mb / loopSeconds;
  state.counters["macro_MBps"] = mb / macroSeconds;
  state.counters["ratio"] = loopSeconds / macroSeconds;
}
BENCHMARK(BM_MacroWaitingOverMainLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
