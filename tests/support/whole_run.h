// Whole runs of build/qelvar, headless, in a folder of their own, and the
// small file and text helpers that tests read and write their files with.
//
//   ScratchFolder dir("qv-run");
//   int status = RunQelvar(dir.path(), "GAME --connect 127.0.0.1:2002 --text-log text.log", "<Ctrl-X>y");
//   EXPECT_NE(Slurp(dir.path() / "text.log").find("NO CARRIER"), std::string::npos);
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A file's bytes, "" when it cannot be read.
std::string Slurp(const std::filesystem::path& path);
// Writes the bytes as they are (no line ends added or changed).
void WriteFile(const std::filesystem::path& path, const std::string& text);
// A number right-justified in four columns (or `width`), as the sector and
// port files write sector numbers.
std::string Pad(int64_t n, size_t width = 4);
// The lines joined, each one ended by CR LF.
std::string Crlf(const std::vector<std::string>& lines);
// The lines of a text: split at each LF, every CR left out; a last line
// without a line end counts when it is not empty.
std::vector<std::string> SplitLines(const std::string& text);
// How often `what` stands in `text` (overlapping places count too).
int Count(const std::string& text, const std::string& what);
// Runs a shell command line; its exit status, -1 when it did not exit by itself.
int Shell(const std::string& command);

// A new folder under the system's temporary folder, removed with all it
// holds when the object goes. path() is empty when it could not be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& stem);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs build/qelvar in `dir` after `args` (the game name, --connect, logs,
// a screenshot ...), headless, with the fast clock, seed 1 and the key script
// `keys` (written to dir/keys.txt). Standard output and standard error go to
// dir/out.txt and dir/err.txt. The exit status (124 when it had not ended
// after `seconds` and was stopped).
int RunQelvar(const std::filesystem::path& dir, const std::string& args, const std::string& keys,
              int seconds = 60);

// Starts build/qelvar in `dir` the same way without waiting for it (standard
// error to dir/err.txt): its process id, for signals and StopWaiting.
int StartQelvar(const std::filesystem::path& dir, const std::vector<std::string>& args,
                const std::string& keys);
// Waits for a started run to exit: its exit status; -1 when it did not end
// within `seconds` (it is killed then) or ended by a signal.
int WaitForExit(int pid, int seconds);
