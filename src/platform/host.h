// The host's files and programs, as DOS served them: names in the current
// directory matched without regard to case, find first / next in name order,
// whole-file replacement that never leaves half a file, the command
// interpreter, and the printers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Host {
 public:
  // The existing file in the current directory whose name matches `name`
  // without regard to case; otherwise `name` as spelt (for creating it).
  std::string Resolve(std::string_view name) const;
  bool FileExists(std::string_view nameOrPattern) const;
  // DOS find first (pattern given) / find next (empty pattern): the next
  // matching normal file in name order, "" when there are no more.
  std::string FindFile(std::string_view pattern);
  std::vector<std::string> List(std::string_view pattern) const;
  std::string CurrentDirectory() const;  // "C:\..." in DOS form
  bool SelectDrive(char letter);
  bool Remove(std::string_view name);
  bool Rename(std::string_view from, std::string_view to);
  // Whole-file read; false when the file cannot be read.
  bool ReadFile(std::string_view name, std::string* contents) const;
  // Atomic replacement: scratch file, then rename over the old one (keeping its
  // permissions; `mode` for a new file). On failure the old file stays.
  bool WriteFileAtomic(std::string_view name, std::string_view contents, int mode = 0644,
                       std::string* error = nullptr);
  bool AppendFile(std::string_view name, std::string_view contents);

  // The command interpreter: a player's command line through /bin/sh -c, on
  // the controlling terminal when there is one. Returns its exit status.
  int RunCommand(std::string_view commandLine);
  // The interactive shell ($SHELL); false when there is no terminal for it.
  bool RunShell();

  // Printers LPT1 / LPT2 from the settings printer1= / printer2=:
  // "file:PATH" (appended) or a spooler destination (lp -d DEST).
  std::string printer[2];
  bool PrinterReady(int which) const;  // which 0 = LPT1, 1 = LPT2
  bool Print(int which, std::string_view text);

 private:
  std::vector<std::string> findList_;
  size_t findNext_ = 0;
};
