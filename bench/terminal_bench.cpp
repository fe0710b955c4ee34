// How fast the terminal takes in game text: 10 MB of coloured sector
// displays, prompts and port reports fed one byte at a time, as the main loop
// does, with the drawing into the framebuffer included. libvterm reads the
// same bytes into its own screen model beside it, for comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>

#include "core/qelvar.h"
#include "terminal/terminal.h"

#ifdef QV_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

std::string Number(std::mt19937& r, int lo, int hi) {
  return std::to_string(lo + static_cast<int>(r() % (hi - lo + 1)));
}

// One move of the ship as the game shows it: the command prompt with the
// player's keys, the sector display, now and then the port's commerce report.
std::string GameScreen(std::mt19937& r) {
  const std::string sector = Number(r, 1, 5000);
  std::string s;
  s += "\x1b[35mCommand [\x1b[1;33mTL\x1b[0;33m=\x1b[1m00:00:00\x1b[0;35m]\x1b[1;37m:\x1b[0;35m[\x1b[1;36m" +
       sector + "\x1b[0;35m] (\x1b[1;33m?=Help\x1b[0;35m)? : M\r\n";
  s += "\x1b[0m\r\n\x1b[1;32mSector  \x1b[33m: \x1b[36m" + sector +
       " \x1b[0;32min \x1b[34muncharted space.\r\x1b[0m\n";
  s += "\x1b[35mBeacon  \x1b[1;33m: \x1b[0;31mFedSpace, FedLaw Enforced\r\x1b[0m\n";
  s += "\x1b[35mPorts   \x1b[1;33m: \x1b[36mRanger Annex\x1b[33m, \x1b[0;35mClass \x1b[1;36m" +
       Number(r, 1, 8) + " \x1b[0;35m(\x1b[32mBB\x1b[1;36mS\x1b[0;35m)\r\x1b[0m\n";
  if (r() % 3 == 0) s += "\x1b[35mPlanets \x1b[1;33m: \x1b[0;32m(M) \x1b[1mFerrengal\r\x1b[0m\n";
  s += "\x1b[35mTraders \x1b[1;33m: \x1b[36mCaptain Zyrain\x1b[0;32m, w/ \x1b[1;33m" + Number(r, 10, 9000) +
       " \x1b[0;32mftrs,\r\x1b[0m\n";
  s += "\x1b[1;32mWarps to Sector(s) \x1b[33m:  \x1b[36m" + Number(r, 1, 5000) + " \x1b[0;32m- \x1b[36m" +
       Number(r, 1, 5000) + " \x1b[0;32m- \x1b[1;30m(\x1b[0;36m" + Number(r, 1, 5000) +
       "\x1b[1;30m)\r\x1b[0m\n\r\n";
  if (r() % 2 == 0) {
    s += "\x1b[32mDocking...\r\x1b[0m\n\r\n";
    s += "\x1b[1;32mCommerce report for \x1b[36mRanger Annex\x1b[32m: \x1b[0;32m12:04:32 PM Sat Jan 02, "
         "2027\r\n\r\n";
    s += "\x1b[0;32m-=-=-        Docking Log        -=-=-\r\n\x1b[0;32mNo current ship docking log on "
         "file.\r\n\r\n";
    s += "\x1b[1;35m Items     Status  Trading % of max OnBoard\r\n";
    s += "\x1b[0;32m -----     ------  ------- -------- -------\r\n";
    for (const char* item : {"Fuel Ore ", "Organics ", "Equipment"}) {
      s += std::string("\x1b[36m") + item + " \x1b[32m Buying   \x1b[36m" + Number(r, 100, 3000) +
           "   \x1b[0;32m" + Number(r, 10, 100) + "\x1b[1;31m%\x1b[0;32m       0\r\n";
    }
    s += "\r\n\x1b[35mYou have \x1b[1;33m" + Number(r, 1000, 900000) +
         "\x1b[0;35m credits and \x1b[1;33m20\x1b[0;35m empty cargo holds.\r\n";
  }
  return s;
}

const std::string& GameStream() {
  static const std::string stream = [] {
    std::mt19937 r(2002);
    std::string s;
    while (s.size() < 10'000'000) s += GameScreen(r);
    return s;
  }();
  return stream;
}

void BM_TerminalFeed(benchmark::State& state) {
  const std::string& stream = GameStream();
  auto platform = MakeTestPlatform();
  Qelvar qv(*platform);
  qv.db.BustedFlags.assign(qv.cfg.UniverseSize + 1, 0);
  for (auto _ : state) {
    for (char c : stream) TerminalFeed(qv, std::string_view(&c, 1));
    benchmark::DoNotOptimize(platform->display.Pixels(0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_TerminalFeed)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef QV_HAVE_VTERM
void BM_LibvtermSameBytes(benchmark::State& state) {
  const std::string& stream = GameStream();
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  for (auto _ : state) {
    // The same byte-at-a-time hand-over the program's main loop makes.
    for (char c : stream) vterm_input_write(vt, &c, 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
  vterm_free(vt);
}
BENCHMARK(BM_LibvtermSameBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both on the same bytes in one run; "ratio" is QELVAR's throughput over libvterm's.
void BM_TerminalOverLibvterm(benchmark::State& state) {
  const std::string& stream = GameStream();
  auto platform = MakeTestPlatform();
  Qelvar qv(*platform);
  qv.db.BustedFlags.assign(qv.cfg.UniverseSize + 1, 0);
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  vterm_screen_reset(vterm_obtain_screen(vt), 1);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (char c : stream) TerminalFeed(qv, std::string_view(&c, 1));
    auto t1 = std::chrono::steady_clock::now();
    for (char c : stream) vterm_input_write(vt, &c, 1);
    auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
  }
  const double mb = static_cast<double>(stream.size()) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["qelvar_MBps"] = mb / ours;
  state.counters["libvterm_MBps"] = mb / theirs;
  state.counters["ratio"] = theirs / ours;
  vterm_free(vt);
}
BENCHMARK(BM_TerminalOverLibvterm)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
