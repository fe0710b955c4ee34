// The bubble search of the data menu on a universe of 20,000 sectors (the
// largest the game runs), checked once, outside the timed loop, against the
// plain model of tests/support/bubble_model.h.
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/bubbles.h"
#include "core/qelvar.h"
#include "core/sectors.h"
#include "platform/platform.h"
#include "support/bubble_model.h"

namespace {

constexpr int kSize = 20000;

void BM_BubblesOfTwentyThousandSectors(benchmark::State& state) {
  const BubbleUniverse u = RandomBubbleUniverse(kSize, 2002);
  std::unique_ptr<Platform> platform = MakeTestPlatform();
  Qelvar qv(*platform);
  qv.cfg.UniverseSize = kSize;
  // The table as the database holds it: five-digit records.
  const SectorLayout layout = SectorLayoutFor(kSize);
  qv.db.SectorTable.assign(kSize + 1, layout.UnknownRecord());
  std::vector<uint8_t> complete(kSize + 1, 1);
  std::vector<std::vector<int>> kept(kSize + 1);
  for (int s = 1; s <= kSize; ++s) {
    std::string record;
    for (int w : u.warps[s])
      if (kept[s].size() < 6 && std::find(kept[s].begin(), kept[s].end(), w) == kept[s].end()) {
        kept[s].push_back(w);
        record += layout.Key(w);
      }
    if (!kept[s].empty()) record.resize(static_cast<size_t>(layout.RecordWidth()), ' ');
    if (!kept[s].empty()) qv.db.SectorTable[s] = record;
  }
  qv.db.DatabaseLoaded = 1;
  std::vector<ModelBubble> expected = ModelBubbles(kept, complete, 25);
  std::vector<Bubble> found = DatabaseBubbles(qv, 25);
  bool same = found.size() == expected.size() && !expected.empty();
  for (size_t i = 0; same && i < found.size(); ++i)
    same = found[i].gate == expected[i].gate && found[i].sectors == expected[i].sectors &&
           found[i].deepest == expected[i].deepest && found[i].depth == expected[i].depth &&
           found[i].possible == expected[i].possible;
  if (!same) return state.SkipWithError("wrong bubbles");
  for (auto _ : state) benchmark::DoNotOptimize(DatabaseBubbles(qv, 25));
  state.counters["bubbles"] = static_cast<double>(expected.size());
}
BENCHMARK(BM_BubblesOfTwentyThousandSectors)->Unit(benchmark::kMillisecond);

}  // namespace
