// The database files at full universe size: loading, merging, log scanning.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_common.h"
#include "bench_support.h"
#include "core/qelvar.h"
#include "core/sectors.h"
#include "database/log_scanner.h"
#include "database/merge.h"
#include "database/universe.h"
#include "platform/platform.h"

namespace {

// A sector number as the files of a universe of `size` sectors write it:
// right-justified in 4 columns, in 5 above 9,999 sectors.
std::string Pad(int n, int size = 5000) {
  const size_t width = static_cast<size_t>(SectorWidthFor(size));
  std::string s = std::to_string(n);
  return std::string(s.size() < width ? width - s.size() : 0, ' ') + s;
}

std::string SectorFile(int size, int salt) {
  std::string out;
  for (int s = 1; s <= size; ++s) {
    out += Pad(s, size);
    for (int k = 1; k <= 6; ++k) out += " " + Pad((s * (k + salt) * 7919) % size + 1, size);
    out += "\r\n";
  }
  return out;
}

// Warp k of sector s: (s + 37k) mod size + 1, distinct for k = 1..6. Every
// `skip`-th sector is left out (unexplored), when skip is not 0.
std::string WarpFile(int size, int firstWarp, int lastWarp, int skip) {
  std::string out;
  for (int s = 1; s <= size; ++s) {
    if (skip && s % skip == 0) continue;
    out += Pad(s);
    for (int k = firstWarp; k <= lastWarp; ++k) out += " " + Pad((s + 37 * k) % size + 1);
    out += "\r\n";
  }
  return out;
}

// The sector lines of a sector file and the warps on them.
void CountSectorFile(const std::string& name, long* lines, long* warps) {
  std::ifstream in(name, std::ios::binary);
  std::string line;
  *lines = *warps = 0;
  while (std::getline(in, line)) {
    if (line.size() < 4 || std::atoi(line.substr(0, 4).c_str()) <= 0) continue;
    ++*lines;
    for (size_t at = 5; at + 4 <= line.size(); at += 5)
      if (std::atoi(line.substr(at, 4).c_str()) > 0) ++*warps;
  }
}

std::string PortFile(int size) {
  std::string out;
  for (int s = 1; s <= size; ++s) {
    out += Pad(s, size) + " ";
    for (int k = 0; k < 3; ++k) out += std::string(((s >> k) & 1) ? "-" : " ") + " 1520  50% ";
    out.pop_back();
    out += "\r\n";
  }
  return out;
}

// A capture log of sector displays, bust messages, scans and chatter.
std::string CaptureLog(size_t bytes) {
  std::string out;
  for (int i = 0; out.size() < bytes; ++i) {
    int s = i % 5000 + 1;
    out += "Command [TL=00:00:00]:[" + std::to_string(s) + "] (?=Help)? : M\r\n";
    out += "Sector  : " + std::to_string(s) + " in uncharted space.\r\n";
    out += "Beacon  : FedSpace, FedLaw Enforced\r\n";
    if (i % 50 == 0) out += "Ports   : Outpost, Class 0 (Special)\r\n";
    if (i % 7 == 0) out += "Planets : (M) World " + std::to_string(i % 40) + "\r\n";
    out += "Warps to Sector(s) :  " + std::to_string(s % 5000 + 1) + " - " +
           std::to_string((s * 3) % 5000 + 1) + "\r\n\r\n";
    if (i % 500 == 0) out += "The port Guards arrest you!\r\n";
    if (i % 300 == 0) {
      out += std::string(9, ' ') + "  Fighters  Deployed\r\n";
      // The scanner's columns: the sector in 1-6, "rson" of "Personal" or
      // "Corp" in 28-31, "Total" in 20-24.
      for (int k = 0; k < 20; ++k) {
        out += "  " + Pad(k + 1) + "        1500" +
               (k % 4 ? "       Personal Defensive\r\n" : "         Corp Toll\r\n");
      }
      out += std::string(19, ' ') + "Total     30000\r\n";
    }
  }
  return out;
}

class Scratch {
 public:
  Scratch() {
    platform_ = MakeTestPlatform();
    qv = std::make_unique<Qelvar>(*platform_);
    qv->cfg.UniverseSize = 5000;
  }
  static void Write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  ScratchDir dir_{"qvbench"};
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Qelvar> qv;
};

void BM_LoadUniverseDatabase(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  Scratch s;
  s.qv->cfg.UniverseSize = size;
  s.Write("BENCH.SCT", SectorFile(size, 0));
  s.Write("BENCH.PRT", PortFile(size));
  s.qv->screen.TerminalBottomRow = 24;  // with the progress bar, as in the split layout
  int percent = 0;
  for (auto _ : state) {
    LoadUniverseDatabase(*s.qv, "BENCH", percent);
    benchmark::DoNotOptimize(s.qv->db.SectorTable.data());
  }
  // Checked once, outside the timing: every sector and every warp of the file is in the table.
  if (percent != 100) return state.SkipWithError("load did not read the whole file");
  for (int sector = 1; sector <= size; ++sector) {
    std::vector<int> expected;
    for (int k = 1; k <= 6; ++k) expected.push_back((sector * k * 7919) % size + 1);
    if (RecordWarps(*s.qv, s.qv->db.SectorTable[size_t(sector)]) != expected)
      return state.SkipWithError(("sector " + std::to_string(sector) + " lost warps").c_str());
  }
  // Every port's class came from its signs.
  for (int sector = 2; sector <= size; ++sector)
    if (s.qv->db.SectorTable[size_t(sector)].back() == ' ')
      return state.SkipWithError(("sector " + std::to_string(sector) + " lost its class").c_str());
}
BENCHMARK(BM_LoadUniverseDatabase)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_MergeSectorFiles(benchmark::State& state) {
  Scratch s;
  // The game knows three warps of three sectors in four; the mapper's warp
  // file (course plots: partial lists, which extend what is known) knows
  // warps 3 to 6 of every sector.
  std::string game = WarpFile(5000, 1, 3, 4);
  s.Write("OTHER.WRP", WarpFile(5000, 3, 6, 0));
  for (auto _ : state) {
    state.PauseTiming();
    s.Write("BENCH.SCT", game);
    s.qv->db.DatabaseLoaded = 0;
    state.ResumeTiming();
    MergeDatabase(*s.qv, "OTHER.WRP", "BENCH");  // loads, merges, rewrites the sector file
  }
  // Every sector now; six warps where the game knew three (warp 3 once), four where it knew none.
  long lines = 0, warps = 0;
  CountSectorFile("BENCH.SCT", &lines, &warps);
  if (lines != 5000 || warps != 3750 * 6 + 1250 * 4) state.SkipWithError("the merge did not merge");
}
BENCHMARK(BM_MergeSectorFiles)->Unit(benchmark::kMillisecond);

void BM_ScanCaptureLog(benchmark::State& state) {
  Scratch s;
  std::string log = CaptureLog(5 << 20);
  s.Write("BENCH.LOG", log);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove("BENCH.DAT");
    state.ResumeTiming();
    ScanCaptureLog(*s.qv, "BENCH");  // the statistics file and the asset listing included
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
  // The log's fighter scans fill the list to its 300 lines (the last for the
  // scan's Total line), and its planets are found.
  std::ifstream dat("BENCH.DAT", std::ios::binary);
  std::string line;
  int fighters = -1, personal = 0, corp = 0;
  bool planets = false;
  while (std::getline(dat, line)) {
    if (line.find("World 7") != std::string::npos) planets = true;
    if (line.rfind("** You Have These Deployed Fighters:", 0) == 0) {
      fighters = 0;
      std::getline(dat, line);  // the blank line under the header
      while (std::getline(dat, line) && line != "\r" && line.rfind("---", 0) != 0) {
        ++fighters;
        personal += line.find("Personal") != std::string::npos;
        corp += line.find("Corp") != std::string::npos;
      }
    }
  }
  if (fighters != 300 || personal == 0 || corp == 0 || !planets)
    state.SkipWithError("the scan did not store what the log holds");
}
BENCHMARK(BM_ScanCaptureLog)->Unit(benchmark::kMillisecond);

}  // namespace
