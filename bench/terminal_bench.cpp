// How fast the terminal takes in game text.
//
// The headline is the program's own path: a transport hands 4 KiB blocks to
// the serial link's ring, PumpLine hands them on to the terminal, and the
// terminal draws into the framebuffer. Beside it, libvterm (screen layer on)
// and libtsm read the same blocks and draw the cells they report changed
// through the same Display::DrawText, in runs of one colour, so the figures
// compare the terminals and not the drawing. Two streams of 20 MB: the real
// sessions other players captured (../shared/gametext), repeated, and a
// synthetic one that changes colour every 1-6 characters, moves the cursor and
// clears lines. Once the run is over QELVAR's screen is read back from its
// pixels and must show the text libvterm's screen holds.
//
// The byte-a-call figures stay too: TerminalFeed one byte per call (as the
// macro and mapper loops still feed it), against libvterm fed the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_support.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "platform/font.h"
#include "terminal/gametext.h"
#include "terminal/line_pump.h"
#include "terminal/terminal.h"

#ifdef QV_HAVE_VTERM
#include <vterm.h>
#endif
#ifdef QV_HAVE_TSM
#include <libtsm.h>
#endif

namespace {

constexpr int kRows = 24;  // the split layout's terminal window
constexpr int kCols = 80;
constexpr size_t kBlock = 4096;
constexpr size_t kStreamBytes = 20'000'000;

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

// 10 MB of sector displays, for the byte-a-call figures.
const std::string& GameStream() {
  static const std::string stream = [] {
    std::mt19937 r(2002);
    std::string s;
    while (s.size() < 10'000'000) s += GameScreen(r);
    return s;
  }();
  return stream;
}

// Text whose colour changes every 1-6 characters, with cursor moves, line
// clears and now and then a cleared screen. No line reaches column 80, so the
// two ways of wrapping (at once, or at the next character) never differ.
const std::string& ColourStream() {
  static const std::string stream = [] {
    std::mt19937 r(26);
    const std::string words = "Sector Warps Ports Class Fuel Ore Organics Equipment Traders Fighters Mines ";
    std::string s;
    while (s.size() < kStreamBytes) {
      int col = 1;
      const unsigned pick = r() % 40;
      if (pick == 0) {
        s += "\x1b[" + Number(r, 1, kRows) + ";" + Number(r, 1, 40) + "H";
        col = 41;  // at most: the line below stays short of column 80
      } else if (pick == 1) {
        s += "\x1b[" + Number(r, 1, 5) + "A";
      } else if (pick == 2 && s.size() % 97 == 0) {
        s += "\x1b[2J\x1b[H";
      }
      const int length = static_cast<int>(r() % 60) + 5;
      int left = std::min(length, kCols - col);
      while (left > 0) {
        const int unit = std::min(left, static_cast<int>(r() % 6) + 1);
        // Never a colour on itself: text that cannot be seen cannot be compared.
        const bool bright = r() % 2;
        const int fg = static_cast<int>(r() % 8);
        const bool back = r() % 3 == 0;
        int bg = back ? static_cast<int>(r() % 8) : 0;
        if (!bright && fg == bg) bg = (bg + 1) % 8;
        s += "\x1b[" + std::string(bright ? "1;" : "0;") + std::to_string(30 + fg);
        if (back || (!bright && bg != 0)) s += ";" + std::to_string(40 + bg);
        s += "m";
        for (int i = 0; i < unit; ++i) s += words[r() % words.size()];
        left -= unit;
      }
      if (r() % 6 == 0) s += "\x1b[K";
      s += "\r\n";
    }
    return s;
  }();
  return stream;
}

// The network reads of every capture that records them, in file-name order,
// joined and repeated to 20 MB. Empty without the folder.
const std::string& CapturedStream() {
  static const std::string stream = [] {
    std::vector<std::filesystem::path> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(QV_GAMETEXT_DIR, ignored))
      files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string once;
    for (const auto& file : files)
      for (const auto& chunk : gametext::Chunks(file.filename().string())) once += chunk;
    std::string all;
    while (!once.empty() && all.size() < kStreamBytes) all += once;
    return all;
  }();
  return stream;
}

// The network reads of the captures as they were made (a few to a few
// hundred bytes each), repeated to about 10 MB, for the byte-a-call figures.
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

std::vector<std::string> Blocks(const std::string& stream, size_t size) {
  std::vector<std::string> blocks;
  for (size_t at = 0; at < stream.size(); at += size) blocks.push_back(stream.substr(at, size));
  return blocks;
}

size_t TotalBytes(const std::vector<std::string>& reads) {
  size_t n = 0;
  for (const auto& r : reads) n += r.size();
  return n;
}

// Reading a screen back. Every glyph of the 8x8 font as the first character
// that has its picture (a blank, NUL and 255 all read as a blank).
class GlyphReader {
 public:
  GlyphReader() {
    auto add = [&](int c) {
      uint64_t bits = 0;
      for (int r = 0; r < 8; ++r) bits = bits << 8 | kFont8x8[c][r];
      byPicture_.emplace(bits, static_cast<char>(c));
      same_[c] = static_cast<char>(c);
    };
    add(' ');
    for (int c = 0; c < 256; ++c) add(c);
    for (int c = 0; c < 256; ++c) {
      uint64_t bits = 0;
      for (int r = 0; r < 8; ++r) bits = bits << 8 | kFont8x8[c][r];
      same_[c] = Picture(bits);
    }
  }
  // The character that looks like c.
  char Same(uint32_t c) const { return c < 256 ? same_[c] : '?'; }
  // The characters of text rows 1..rows of a page, as the eye reads them: a
  // cell of one colour is a blank, a cell of two the glyph with that shape;
  // anything else (a star on a blank cell) reads as a blank too.
  std::vector<std::string> Rows(const uint8_t* page, int rows) const {
    std::vector<std::string> out;
    for (int row = 0; row < rows; ++row) {
      std::string line;
      for (int col = 0; col < kCols; ++col) {
        const uint8_t* cell = page + size_t(row) * 8 * 640 + size_t(col) * 8;
        const uint8_t back = cell[0];
        uint64_t bits = 0;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) bits = bits << 1 | (cell[size_t(y) * 640 + x] != back ? 1 : 0);
        char c = Picture(bits);
        if (c == '?' && bits != 0) c = Picture(~bits);
        line += c == '?' ? ' ' : c;
      }
      out.push_back(line);
    }
    return out;
  }

 private:
  std::unordered_map<uint64_t, char> byPicture_;
  char same_[256] = {};
  char Picture(uint64_t bits) const {
    auto it = byPicture_.find(bits);
    return it == byPicture_.end() ? '?' : it->second;
  }
};

const GlyphReader& Glyphs() {
  static const GlyphReader reader;
  return reader;
}

// ANSI colour numbers in EGA colours, for the libraries' cells.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A run of cells of one colour on one row, drawn with one DrawText: the
// drawing both libraries' cells get.
class RunDrawer {
 public:
  explicit RunDrawer(Display& d) : d_(d) {}
  void Cell(int row, int col, char c, int fg, int bg) {
    if (row != row_ || col != col_ + int(text_.size()) || fg != fg_ || bg != bg_) Flush();
    if (text_.empty()) row_ = row, col_ = col, fg_ = fg, bg_ = bg;
    text_ += c;
  }
  void Flush() {
    if (!text_.empty()) d_.DrawText(text_, 8 * col_, 8 * row_, fg_, bg_);
    text_.clear();
  }

 private:
  Display& d_;
  std::string text_;
  int row_ = -1, col_ = 0, fg_ = 0, bg_ = 0;
};

// QELVAR's path from the line: a transport that hands the stream over in
// blocks, the serial link's ring, PumpLine, the terminal, the framebuffer.
class Replay : public Transport {
 public:
  void Start(const std::vector<std::string>* blocks) {
    blocks_ = blocks;
    block_ = 0;
    at_ = 0;
  }
  bool Done() const { return blocks_ == nullptr || block_ == blocks_->size(); }
  size_t Receive(uint8_t* buf, size_t max) override {
    if (Done()) return 0;
    const std::string& b = (*blocks_)[block_];
    const size_t n = std::min(max, b.size() - at_);
    std::memcpy(buf, b.data() + at_, n);
    if ((at_ += n) == b.size()) ++block_, at_ = 0;
    return n;
  }
  void Send(std::string_view) override {}
  bool Carrier() const override { return true; }

 private:
  const std::vector<std::string>* blocks_ = nullptr;
  size_t block_ = 0, at_ = 0;
};

struct Program {
  std::unique_ptr<Platform> platform = MakeTestPlatform();
  Qelvar qv{*platform};
  Replay* replay = nullptr;
  Program() {
    qv.db.BustedFlags.assign(qv.cfg.UniverseSize + 1, 0);
    auto transport = std::make_unique<Replay>();
    replay = transport.get();
    platform->line.SetTransport(std::move(transport));
    platform->line.Open(1, 0, 0, 0, 0, 0, false);
  }
  void Run(const std::vector<std::string>& blocks) {
    replay->Start(&blocks);
    while (!replay->Done() || platform->line.Buffered() > 0) PumpLine(qv);
  }
  std::vector<std::string> Rows() const { return Glyphs().Rows(platform->display.Pixels(0), kRows); }
};

// One terminal fed byte by byte, for the byte-a-call figures.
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
    for (const std::string& row : Glyphs().Rows(platform->display.Pixels(0), kRows))
      if (!Trim(row).empty()) return true;
    return false;
  }
};

// The game's last completed line is History's newest, and stands on the
// screen on the row above the cursor (the stream ends with a line feed).
std::string LastLineCheck(const Qelvar& qv, const std::string& stream) {
  const std::vector<std::string> lines = gametext::PlainLines(stream);
  if (lines.empty()) return "";
  if (HistoryLine(qv, qv.term.historyCount) != lines.back()) return "History's last line is not the game's";
  const int row = qv.platform.display.CursorRow() - 1;
  if (row < 1) return "";
  const std::string shown = Glyphs().Rows(qv.platform.display.Pixels(0), kRows)[size_t(row - 1)];
  if (RTrim(shown) != RTrim(lines.back().substr(0, kCols))) return "the screen does not show the last line";
  return "";
}

void BM_TerminalFeed(benchmark::State& state) {
  const std::string& stream = GameStream();
  Terminal t;
  for (auto _ : state) {
    t.Feed(stream);
    benchmark::DoNotOptimize(t.platform->display.Pixels(0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
  if (!t.ReadTheGame()) return state.SkipWithError("the terminal did not read the game");
  const std::string wrong = LastLineCheck(t.qv, stream);
  if (!wrong.empty()) state.SkipWithError(wrong.c_str());
}
BENCHMARK(BM_TerminalFeed)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef QV_HAVE_VTERM
int Ega(const VTermColor& c, bool foreground, bool bold) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
    return foreground ? (bold ? 15 : 7) : 0;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return foreground ? 7 : 0;
  const int i = c.indexed.idx & 15;
  const int colour = kAnsiColour[i & 7] | (i & 8);
  return foreground && bold ? colour | 8 : colour;
}

struct Libvterm {
  VTerm* vt = vterm_new(kRows, kCols);
  VTermScreen* screen = vterm_obtain_screen(vt);
  // With a display, the cells libvterm reports changed are drawn into it.
  Display* display = nullptr;
  std::unique_ptr<RunDrawer> runs;
  explicit Libvterm(Display* drawTo = nullptr) : display(drawTo) {
    vterm_set_utf8(vt, 0);
    if (display) {
      runs = std::make_unique<RunDrawer>(*display);
      static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.damage = [](VTermRect rect, void* user) { return static_cast<Libvterm*>(user)->Damage(rect); };
        c.moverect = [](VTermRect dest, VTermRect src, void* user) {
          return static_cast<Libvterm*>(user)->MoveRect(dest, src);
        };
        return c;
      }();
      vterm_screen_set_callbacks(screen, &callbacks, this);
      vterm_screen_set_damage_merge(screen, VTERM_DAMAGE_SCROLL);
    }
    vterm_screen_reset(screen, 1);
  }
  ~Libvterm() { vterm_free(vt); }
  Libvterm(const Libvterm&) = delete;
  Libvterm& operator=(const Libvterm&) = delete;

  int Damage(VTermRect rect) {
    for (int row = rect.start_row; row < rect.end_row; ++row) {
      for (int col = rect.start_col; col < rect.end_col; ++col) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
        const uint32_t ch = cell.chars[0];
        runs->Cell(row, col,
                   ch == 0    ? ' '
                   : ch < 256 ? static_cast<char>(ch)
                              : '?',
                   Ega(cell.fg, true, cell.attrs.bold), Ega(cell.bg, false, false));
      }
    }
    runs->Flush();
    return 1;
  }
  // Whole rows move as the window scrolls; anything else is redrawn instead.
  int MoveRect(VTermRect dest, VTermRect src) {
    if (src.start_col != 0 || src.end_col != kCols || dest.start_col != 0 || dest.end_col != kCols) return 0;
    const int lines = src.start_row - dest.start_row;
    const int top = std::min(src.start_row, dest.start_row) + 1;
    const int bottom = std::max(src.end_row, dest.end_row);
    display->ScrollWindow(top, 1, bottom, kCols, lines, 0);
    return 1;
  }

  void Bytes(const std::string& bytes) {
    for (char c : bytes) vterm_input_write(vt, &c, 1);
  }
  void Block(const std::string& bytes) {
    vterm_input_write(vt, bytes.data(), bytes.size());
    if (display) vterm_screen_flush_damage(screen);
  }
  void Run(const std::vector<std::string>& blocks) {
    for (const auto& b : blocks) Block(b);
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (int row = 0; row < kRows; ++row) {
      std::string line;
      for (int col = 0; col < kCols; ++col) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
        line += cell.chars[0] == 0 ? ' ' : Glyphs().Same(cell.chars[0]);
      }
      out.push_back(line);
    }
    return out;
  }
  bool ShowsText() const {
    for (const std::string& row : Rows())
      if (!Trim(row).empty()) return true;
    return false;
  }
};

void BM_LibvtermSameBytes(benchmark::State& state) {
  const std::string& stream = GameStream();
  Libvterm v;
  // The same byte-at-a-time hand-over TerminalFeed gets.
  for (auto _ : state) v.Bytes(stream);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
  if (!v.ShowsText()) state.SkipWithError("libvterm shows nothing");
}
BENCHMARK(BM_LibvtermSameBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LibvtermBlocks(benchmark::State& state) {
  const std::vector<std::string> blocks = Blocks(GameStream(), kBlock);
  Libvterm v;
  for (auto _ : state) v.Run(blocks);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(GameStream().size()));
  if (!v.ShowsText()) state.SkipWithError("libvterm shows nothing");
}
BENCHMARK(BM_LibvtermBlocks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// TerminalFeed byte by byte against libvterm byte by byte and in blocks (no
// drawing on libvterm's side), on the same reads in one run. "ratio_bytes"
// and "ratio_blocks" are QELVAR's throughput over libvterm's.
void CompareByteByByte(benchmark::State& state, const std::vector<std::string>& reads) {
  if (reads.empty()) return SkipUnavailable(state, "no real game text (../shared/gametext)");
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
  static const std::vector<std::string> blocks = Blocks(GameStream(), kBlock);
  CompareByteByByte(state, blocks);
}
BENCHMARK(BM_TerminalOverLibvterm)->Unit(benchmark::kMillisecond)->Iterations(3);

// The real sessions, in the reads the network made.
void BM_TerminalOverLibvtermRealCapture(benchmark::State& state) {
  CompareByteByByte(state, CapturedReads());
}
BENCHMARK(BM_TerminalOverLibvtermRealCapture)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

#ifdef QV_HAVE_TSM
int Ega(int code, bool foreground, bool bold) {
  if (code < 0 || code > 15) return foreground ? (bold ? 15 : 7) : 0;  // the default colours, or RGB
  const int colour = kAnsiColour[code & 7] | (code & 8);
  return foreground && bold ? colour | 8 : colour;
}

struct Libtsm {
  tsm_screen* screen = nullptr;
  tsm_vte* vte = nullptr;
  Display& display;
  RunDrawer runs;
  tsm_age_t drawn = 0;  // the age of the last drawing: older cells are on the screen already
  explicit Libtsm(Display& d) : display(d), runs(d) {
    tsm_screen_new(&screen, nullptr, nullptr);
    tsm_screen_resize(screen, kCols, kRows);
    tsm_vte_new(
        &vte, screen, [](tsm_vte*, const char*, size_t, void*) {}, nullptr, nullptr, nullptr);
  }
  ~Libtsm() {
    tsm_vte_unref(vte);
    tsm_screen_unref(screen);
  }
  Libtsm(const Libtsm&) = delete;
  Libtsm& operator=(const Libtsm&) = delete;

  void Run(const std::vector<std::string>& blocks) {
    for (const auto& b : blocks) {
      tsm_vte_input(vte, b.data(), b.size());
      drawn = tsm_screen_draw(screen, &Libtsm::DrawCell, this);
      runs.Flush();
    }
  }
  static int DrawCell(tsm_screen*, uint64_t, const uint32_t* ch, size_t len, unsigned int, unsigned int x,
                      unsigned int y, const tsm_screen_attr* attr, tsm_age_t age, void* data) {
    Libtsm& t = *static_cast<Libtsm*>(data);
    if (age != 0 && t.drawn != 0 && age <= t.drawn) return 0;
    const char c = len == 0 ? ' ' : ch[0] < 256 ? static_cast<char>(ch[0]) : '?';
    int fg = Ega(attr->fccode, true, attr->bold), bg = Ega(attr->bccode, false, false);
    if (attr->inverse) std::swap(fg, bg);
    t.runs.Cell(int(y), int(x), c, fg, bg);
    return 0;
  }
};
#endif

#if defined(QV_HAVE_VTERM) && defined(QV_HAVE_TSM)
// The first row where QELVAR's screen and libvterm's differ, "" when none does.
std::string RowsDisagree(const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
  for (size_t row = 0; row < ours.size() && row < theirs.size(); ++row) {
    if (RTrim(ours[row]) != RTrim(theirs[row]))
      return "row " + std::to_string(row + 1) + " differs from libvterm's: \"" + RTrim(ours[row]) +
             "\" against \"" + RTrim(theirs[row]) + "\"";
  }
  return "";
}

// The headline: QELVAR's path from the ring against both libraries drawing
// through the same primitive, all three on the same blocks, in turn, in one
// run. "over_libvterm" and "over_libtsm" are QELVAR's throughput over theirs.
void CompareWithLibraries(benchmark::State& state, const std::string& stream) {
  if (stream.empty()) return SkipUnavailable(state, "no real game text (../shared/gametext)");
  const std::vector<std::string> blocks = Blocks(stream, kBlock);
  Program ours;
  Display vtermDisplay, tsmDisplay;
  Libvterm vterm(&vtermDisplay);
  Libtsm tsm(tsmDisplay);
  double oursSeconds = 0, vtermSeconds = 0, tsmSeconds = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ours.Run(blocks);
    auto t1 = Clock::now();
    vterm.Run(blocks);
    auto t2 = Clock::now();
    tsm.Run(blocks);
    auto t3 = Clock::now();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    vtermSeconds += std::chrono::duration<double>(t2 - t1).count();
    tsmSeconds += std::chrono::duration<double>(t3 - t2).count();
  }
  const double mb = double(stream.size()) * double(state.iterations()) / 1e6;
  state.counters["qelvar_MBps"] = mb / oursSeconds;
  state.counters["libvterm_MBps"] = mb / vtermSeconds;
  state.counters["libtsm_MBps"] = mb / tsmSeconds;
  state.counters["over_libvterm"] = vtermSeconds / oursSeconds;
  state.counters["over_libtsm"] = tsmSeconds / oursSeconds;
  // Checked once, outside the timing: every byte went through, the last
  // line reached History, and the two screens show the same text.
  if (ours.platform->line.Buffered() != 0) return state.SkipWithError("bytes were left in the ring");
  const std::string wrong = RowsDisagree(ours.Rows(), vterm.Rows());
  if (!wrong.empty()) return state.SkipWithError(wrong.c_str());
  if (HistoryLine(ours.qv, ours.qv.term.historyCount) != gametext::PlainLines(stream).back())
    state.SkipWithError("History's last line is not the game's");
}

void BM_ProgramPathOverLibraries(benchmark::State& state) {
  CompareWithLibraries(state, state.range(0) == 0 ? CapturedStream() : ColourStream());
}
// stream 0: the real captures; 1: the colour-heavy synthetic stream.
BENCHMARK(BM_ProgramPathOverLibraries)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("stream")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
#endif

}  // namespace
