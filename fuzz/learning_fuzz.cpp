// Whatever text the game (or a chat line, or line noise) sends, the learning
// takes it without a crash and puts nothing into the tables but sectors and
// warps of the universe. The first byte picks the universe's size (and with
// it the sector width); the rest is the received stream. Everything stays in
// memory: the table is there from the start, and no save falls due.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "database/db_files.h"
#include "database/universe.h"
#include "database/warp_lists.h"
#include "fuzz_platform.h"
#include "learning/learning.h"
#include "terminal/terminal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Platform* platform = &fuzz::FuzzPlatform();
  Qelvar qv(*platform);
  static constexpr int kSizes[] = {10, 1000, 9999, 10000, 20000};
  qv.cfg.UniverseSize = kSizes[data[0] % 5];
  qv.core.GameName = "FUZZ";
  qv.db.BustedFlags.assign(qv.cfg.UniverseSize + 1, 0);
  CreateEmptySectorTable(qv);
  qv.db.DatabaseLoaded = 1;
  qv.term.completedLine = [](Qelvar& q) { LearnLine(q); };
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (char c : text) TerminalFeed(qv, std::string_view(&c, 1));
  TerminalFeed(qv, "\n");
  const SectorLayout layout = Sectors(qv);
  for (int s = 1; s <= qv.cfg.UniverseSize; ++s) {
    const std::string& record = qv.db.SectorTable[static_cast<size_t>(s)];
    if (record.size() != static_cast<size_t>(layout.RecordWidth())) std::abort();
    for (int w : WarpList(qv, record.substr(0, static_cast<size_t>(layout.WarpFieldWidth()))))
      if (!InUniverse(qv, w)) std::abort();
  }
  const KnownSectors known = CountKnownSectors(qv);
  if (known.complete > known.known || qv.db.KnownPercent < 0 || qv.db.KnownPercent > 100) std::abort();
  return 0;
}
