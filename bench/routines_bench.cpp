// The pair-trading routine against the practice game over loopback telnet:
// how many passes (one port visit and the move to the other port) it makes in
// a minute, what each pass earns, and how much of a core QELVAR spends while
// it runs (the rest is waiting for the game).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "macros/macro_runner.h"
#include "macros/routines.h"
#include "platform/platform.h"
#include "platform/telnet.h"
#include "practice/practice_client.h"
#include "support/practice_truth.h"
#include "terminal/line_pump.h"

namespace {

constexpr int kSeconds = 20;

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The game's text without its escape sequences, as the player reads it.
class PlainText {
 public:
  void Feed(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      char c = static_cast<char>(bytes[i]);
      if (escape_) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) escape_ = false;
      } else if (c == '\x1b') {
        escape_ = true;
      } else if (c != '\r') {
        text_ += c;
      }
    }
  }
  const std::string& text() const { return text_; }

 private:
  bool escape_ = false;
  std::string text_;
};

void BM_PairTradingAgainstThePracticeGame(benchmark::State& state) {
  char pattern[] = "/tmp/qvroutinebenchXXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  practice_test::PracticeServer game({"--seed", "1", "--truth", (dir / "TRUTH").string()});
  if (game.port() == 0) {
    state.SkipWithError("the practice game did not start");
    return;
  }
  PracticeTruth truth;
  truth.Load(dir / "TRUTH");
  // The nearest pair of neighbouring ports that trade Equipment and
  // Organics with each other (classes 2/4 against 1/5).
  const auto pair = truth.NearestPair({2, 4}, {1, 5});
  if (!pair) {
    state.SkipWithError("no matched pair of ports in the practice universe");
    return;
  }
  const auto [a, b] = *pair;

  double cpu = 0, wall = 0;
  int passes = 0;
  long firstCredits = -1, lastCredits = -1;
  for (auto _ : state) {
    auto platform = MakeTestPlatform();
    Qelvar qv(*platform);
    qv.db.BustedFlags.assign(qv.cfg.UniverseSize + 1, 0);
    std::string error;
    auto telnet = ConnectTelnet("127.0.0.1", game.port(), TelnetOptions{}, &error);
    if (!telnet) {
      state.SkipWithError(error.c_str());
      return;
    }
    PlainText seen;
    platform->line.SetReceiveTap([&](const uint8_t* bytes, size_t n) { seen.Feed(bytes, n); });
    platform->line.SetTransport(std::move(telnet));
    platform->line.Open(1, 0, 0, 0, 0, 0, false);
    // Into the game and to the first port, a warp at a time.
    MacroRunner(qv, "{send ;}{%0}");
    const std::vector<int> route = truth.Route(1, a);
    for (size_t i = 1; i < route.size(); ++i) {
      qv.macro.ResponderMode = 24;
      MacroRunner(qv, "{send m}{sector?}{sector " + std::to_string(route[i]) + "}{%0}");
    }
    MacroRunner(qv, "{send d}{%0}");
    const size_t from = seen.text().size();
    // Trade type 1, the other port's sector, and ESC after the measured time.
    TestKeys(*platform).PushScript("1" + std::to_string(b) + "<Enter><wait " +
                                   std::to_string(kSeconds * 1000) + "><Esc>");
    const double start = ThreadCpuSeconds();
    const auto began = std::chrono::steady_clock::now();
    PairedPortTrading(qv);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    cpu += ThreadCpuSeconds() - start;
    platform->line.Close();

    // Passes are port visits; the credits are read after each purchase, when
    // the holds are full again.
    const std::string text = seen.text().substr(from);
    for (size_t at = text.find("Docking..."); at != std::string::npos; at = text.find("Docking...", at + 1))
      ++passes;
    const std::string tail = " credits and 0 empty cargo holds.";
    for (size_t at = text.find(tail); at != std::string::npos; at = text.find(tail, at + 1)) {
      size_t begin = text.rfind("You have ", at);
      if (begin == std::string::npos) continue;
      std::string digits;
      for (char c : text.substr(begin, at - begin))
        if (c >= '0' && c <= '9') digits += c;
      if (digits.empty()) continue;
      if (firstCredits < 0) firstCredits = std::stol(digits);
      lastCredits = std::stol(digits);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  // Checked once, outside the timing: the routine traded, and the pair paid.
  if (passes < 4 || lastCredits <= firstCredits) {
    state.SkipWithError("the routine did not trade at a profit");
    return;
  }
  state.counters["passes_per_min"] = passes * 60.0 / wall;
  state.counters["credits_per_pass"] = double(lastCredits - firstCredits) / passes;
  state.counters["cpu_percent"] = cpu * 100 / wall;
}
BENCHMARK(BM_PairTradingAgainstThePracticeGame)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
