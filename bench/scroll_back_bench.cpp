// The scroll-back under a flood: 50 MB of the game's coloured lines through
// the terminal, the memory the process holds sampled as it goes. The store is
// one block taken with the terminal, so the flood must not grow the process,
// and the oldest row kept must be the right one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/qelvar.h"
#include "terminal/terminal.h"

namespace {

// Resident memory of the process, in bytes.
size_t Resident() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

std::string Line(long n) {
  return "\x1b[1;32mSector  \x1b[1;33m: \x1b[1;36m" + std::to_string(n) +
         "\x1b[0;32m in uncharted space.\r\n";
}

void BM_ScrollBackFlood(benchmark::State& state) {
  constexpr size_t kFlood = 50u << 20;
  constexpr size_t kBound = 4u << 20;  // what the flood may add to the process at most
  std::unique_ptr<Platform> platform = MakeTestPlatform();
  auto qv = std::make_unique<Qelvar>(*platform);
  qv->db.BustedFlags.assign(qv->cfg.UniverseSize + 1, 0);
  long lines = 0;
  size_t fed = 0, before = 0, most = 0;
  for (auto _ : state) {
    std::string block;
    while (fed < kFlood) {
      block.clear();
      while (block.size() < 8192) block += Line(++lines);
      TerminalFeedBytes(*qv, block);
      fed += block.size();
      // The first block has drawn the window's rows; from there on nothing may grow.
      if (before == 0) before = Resident();
      if ((fed & ((4u << 20) - 1)) < block.size()) most = std::max(most, Resident());
    }
  }
  state.SetBytesProcessed(int64_t(fed));
  most = std::max(most, Resident());
  const ScrollBack& s = qv->term.scrollBack;
  state.counters["kept_rows"] = double(s.Kept());
  state.counters["grew_kB"] = double(most > before ? most - before : 0) / 1024.0;
  state.counters["store_kB"] = double(ScrollBack::kStoreBytes) / 1024.0;
  // The window shows the last 23 lines and waits on row 24: the rows kept
  // end with the line just above them.
  const std::string oldest =
      "Sector  : " + std::to_string(lines - 23 - ScrollBack::kLines + 1) + " in uncharted space.";
  if (s.Kept() != ScrollBack::kLines)
    state.SkipWithError("the scroll-back does not hold its 10,000 rows");
  else if (s.Text(s.Oldest(), 1, s.Oldest(), 80) != oldest)
    state.SkipWithError(("the oldest row kept is not " + oldest).c_str());
  else if (before == 0 || most > before + kBound)
    state.SkipWithError("the flood grew the process by more than 4 MB");
}
BENCHMARK(BM_ScrollBackFlood)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
