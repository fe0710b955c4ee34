// How fast the terminal takes in game text: 10 MB of coloured sector
// displays, prompts and port reports fed one byte at a time, as the main loop
// does, with the drawing into the framebuffer included; and the same over
// real game sessions captured by other players (../shared/gametext), read by
// read as the network handed them over. libvterm reads the same bytes into
// its own screen model beside it, for comparison, both one byte per call (as
// we are fed) and in the blocks it would be given by a program that can.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "core/text.h"
#include "terminal/gametext.h"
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

// The same text cut into 4 KB blocks, the size of one socket read.
std::vector<std::string> Blocks(const std::string& stream, size_t size) {
  std::vector<std::string> blocks;
  for (size_t at = 0; at < stream.size(); at += size) blocks.push_back(stream.substr(at, size));
  return blocks;
}

// The network reads of every capture that records them ("OnData chunk
// (N bytes):" and the next line, or a script's "<< " lines), in file-name
// order, repeated until there are about 10 MB. Empty without the folder.
const std::vector<std::string>& CapturedReads() {
  static const std::vector<std::string> reads = [] {
    std::vector<std::string> once;
    std::vector<std::filesystem::path> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(QV_GAMETEXT_DIR, ignored))
      files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      const std::vector<std::string> chunks = gametext::Chunks(file.filename().string());
      once.insert(once.end(), chunks.begin(), chunks.end());
    }
    std::vector<std::string> all;
    size_t bytes = 0;
    while (!once.empty() && bytes < 10'000'000) {
      for (const auto& read : once) {
        all.push_back(read);
        bytes += read.size();
      }
    }
    return all;
  }();
  return reads;
}

size_t TotalBytes(const std::vector<std::string>& reads) {
  size_t n = 0;
  for (const auto& r : reads) n += r.size();
  return n;
}

// One terminal for a benchmark: the database a game has, the screen blank.
struct Terminal {
  std::unique_ptr<Platform> platform = MakeTestPlatform();
  Qelvar qv{*platform};
  Terminal() { qv.db.BustedFlags.assign(qv.cfg.UniverseSize + 1, 0); }
  void Feed(const std::string& bytes) {
    for (char c : bytes) TerminalFeed(qv, std::string_view(&c, 1));
  }
  // The check made once a benchmark has run: the game's sector display was
  // read (the current sector known) and the screen shows text.
  bool ReadTheGame() const {
    if (Trim(qv.term.PromptTable[18]).empty()) return false;
    const Display& d = platform->display;
    const uint8_t* page = d.Pixels(0);
    for (int i = 0; i < Display::kWidth * 192; ++i)
      if (page[i]) return true;
    return false;
  }
};

void BM_TerminalFeed(benchmark::State& state) {
  const std::string& stream = GameStream();
  Terminal t;
  for (auto _ : state) {
    t.Feed(stream);
    benchmark::DoNotOptimize(t.platform->display.Pixels(0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
  if (!t.ReadTheGame()) state.SkipWithError("the terminal did not read the game");
}
BENCHMARK(BM_TerminalFeed)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef QV_HAVE_VTERM
struct Libvterm {
  VTerm* vt = vterm_new(25, 80);
  Libvterm() {
    vterm_set_utf8(vt, 0);
    vterm_screen_reset(vterm_obtain_screen(vt), 1);
  }
  ~Libvterm() { vterm_free(vt); }
  void Bytes(const std::string& bytes) {
    for (char c : bytes) vterm_input_write(vt, &c, 1);
  }
  void Block(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
  // The check made once a benchmark has run: some cell of its screen holds text.
  bool ShowsText() {
    VTermScreen* screen = vterm_obtain_screen(vt);
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        VTermScreenCell cell;
        if (vterm_screen_get_cell(screen, VTermPos{row, col}, &cell) && cell.chars[0] > ' ') return true;
      }
    }
    return false;
  }
};

void BM_LibvtermSameBytes(benchmark::State& state) {
  const std::string& stream = GameStream();
  Libvterm v;
  // The same byte-at-a-time hand-over the program's main loop makes.
  for (auto _ : state) v.Bytes(stream);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
  if (!v.ShowsText()) state.SkipWithError("libvterm shows nothing");
}
BENCHMARK(BM_LibvtermSameBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LibvtermBlocks(benchmark::State& state) {
  const std::vector<std::string> blocks = Blocks(GameStream(), 4096);
  Libvterm v;
  for (auto _ : state)
    for (const auto& b : blocks) v.Block(b);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(GameStream().size()));
  if (!v.ShowsText()) state.SkipWithError("libvterm shows nothing");
}
BENCHMARK(BM_LibvtermBlocks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Ours byte by byte, against libvterm byte by byte and in blocks, on the same
// reads in one run. "ratio_bytes" and "ratio_blocks" are QELVAR's throughput
// over libvterm's (above 1: we are faster).
void CompareWithLibvterm(benchmark::State& state, const std::vector<std::string>& reads) {
  if (reads.empty()) {
    state.SkipWithError("no real game text here (../shared/gametext)");
    return;
  }
  Terminal t;
  Libvterm bytes, blocks;
  double ours = 0, theirsBytes = 0, theirsBlocks = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const auto& r : reads) t.Feed(r);
    auto t1 = Clock::now();
    for (const auto& r : reads) bytes.Bytes(r);
    auto t2 = Clock::now();
    for (const auto& r : reads) blocks.Block(r);
    auto t3 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirsBytes += std::chrono::duration<double>(t2 - t1).count();
    theirsBlocks += std::chrono::duration<double>(t3 - t2).count();
  }
  const double mb = static_cast<double>(TotalBytes(reads)) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["qelvar_MBps"] = mb / ours;
  state.counters["libvterm_bytes_MBps"] = mb / theirsBytes;
  state.counters["libvterm_blocks_MBps"] = mb / theirsBlocks;
  state.counters["ratio_bytes"] = theirsBytes / ours;
  state.counters["ratio_blocks"] = theirsBlocks / ours;
  if (!t.ReadTheGame() || !bytes.ShowsText() || !blocks.ShowsText())
    state.SkipWithError("a terminal did not read the game");
}

void BM_TerminalOverLibvterm(benchmark::State& state) {
  static const std::vector<std::string> blocks = Blocks(GameStream(), 4096);
  CompareWithLibvterm(state, blocks);
}
BENCHMARK(BM_TerminalOverLibvterm)->Unit(benchmark::kMillisecond)->Iterations(3);

// The real sessions, in the reads the network made (a few to a few hundred bytes).
void BM_TerminalOverLibvtermRealCapture(benchmark::State& state) {
  CompareWithLibvterm(state, CapturedReads());
}
BENCHMARK(BM_TerminalOverLibvtermRealCapture)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
