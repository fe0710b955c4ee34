// A whole headless session of build/qelvar over a full database, the way a
// player uses it: the database loaded (Ctrl-Y D), a path found and the dead
// ends and one-way warps saved from the data menu, the sector map drawn.
// Measured: the program's peak resident memory, at 5,000 and 20,000 sectors.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_support.h"
#include "core/sectors.h"

namespace {

std::string Pad(int n, int size) {
  const size_t width = static_cast<size_t>(SectorWidthFor(size));
  std::string s = std::to_string(n);
  return std::string(s.size() < width ? width - s.size() : 0, ' ') + s;
}

void Write(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

std::string Read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every sector known, most with six warps, every 97th a dead end with one;
// every sector but the first with a port.
void WriteDatabase(int size) {
  std::string sct, prt;
  for (int s = 1; s <= size; ++s) {
    sct += Pad(s, size);
    const int warps[6] = {s % size + 1,        (s + size - 2) % size + 1, (s * 7) % size + 1,
                          (s * 13) % size + 1, (s * 31 + 5) % size + 1,   (s * 101 + 17) % size + 1};
    for (int k = 0; k < (s % 97 == 0 ? 1 : 6); ++k) sct += " " + Pad(warps[k], size);
    sct += "\r\n";
    if (s == 1) continue;
    prt += Pad(s, size) + " ";
    for (int k = 0; k < 3; ++k) prt += std::string(((s >> k) & 1) ? "-" : " ") + " 1520  50% ";
    prt.pop_back();
    prt += "\r\n";
  }
  Write("WIDE.SCT", sct);
  Write("WIDE.PRT", prt);
  Write("WIDE.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  " + std::to_string(size) + " \r\n\r\n");
}

// The high-water mark of a running process's resident memory in kB: the
// program's own, from the moment it started. Until the forked child has
// become the program its count is the memory of the benchmark that forked
// it, so nothing is read before its name is the program's.
long PeakKb(pid_t pid) {
  std::ifstream name("/proc/" + std::to_string(pid) + "/comm");
  std::string comm;
  if (!std::getline(name, comm) || comm != "qelvar") return 0;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Runs the program with the key script; its exit status and peak memory in
// kB, read while it runs (the script ends with a pause, so the last reading
// comes after all the work).
int RunSession(const std::string& keys, long* peakKb) {
  Write("keys.txt", keys + "<wait 300>");
  pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("err.txt", "w", stderr) || !freopen("out.txt", "w", stdout)) _exit(126);
    execl(QV_BINARY_DIR "/qelvar", "qelvar", "WIDE", "--headless", "--fast-clock", "--seed", "1", "--keys",
          "keys.txt", "--text-log", "text.log", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;
  *peakKb = 0;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    *peakKb = std::max(*peakKb, PeakKb(pid));
    usleep(2000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_HeadlessSessionPeakMemory(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  ScratchDir dir("qvsession");
  if (dir.path().empty()) return state.SkipWithError("no scratch folder");
  WriteDatabase(size);
  const std::string far = std::to_string(size / 2);
  // H, a key for the standard path, the two sectors; E; out; F5.
  const std::string keys = "<Ctrl-Y>D<F4>Hs1<Enter>" + far + "<Enter>E<Enter><F5>" + far + "<Enter>L";
  long peakKb = 0;
  int status = 0;
  for (auto _ : state) status = RunSession(keys, &peakKb);
  // Checked once, outside the timing: the session ran to its end, loaded the
  // whole universe, found the path and wrote the dead ends.
  const std::string log = Read("text.log");
  if (status != 0) return state.SkipWithError(("the session ended with " + std::to_string(status)).c_str());
  if (log.find(" 100%") == std::string::npos) return state.SkipWithError("the database was not loaded whole");
  if (log.find("Number of warps:") == std::string::npos) return state.SkipWithError("no path was shown");
  if (Read("WIDE.END").empty()) return state.SkipWithError("no dead ends were written");
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
  if (size == 20000 && peakKb >= 40 * 1024) state.SkipWithError("peak memory is 40 MB or more");
}
BENCHMARK(BM_HeadlessSessionPeakMemory)->Arg(5000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
