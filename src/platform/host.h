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
  // Whole-file read of at most `limit` bytes; false when the file cannot be
  // read or is larger (error says which, in the system's words).
  bool ReadFile(std::string_view name, std::string* contents, std::string* error, size_t limit) const;

  // Permissions of a new file, less the umask as for every file a program
  // creates: kSharedFile for the game's files, kPrivateFile for a file only
  // its owner may read (the settings, which hold the ship password).
  static constexpr int kSharedFile = 0666;
  static constexpr int kPrivateFile = 0600;
  // Atomic replacement: a scratch file (mode 0600) beside the file, then
  // renamed over it; the old file's permissions are kept (`mode` for a new
  // file). A symbolic link is written through: its target gets the new
  // contents and the link stays. On failure the old file stays. With
  // keepMode false the new file takes `mode` whatever the old one had.
  bool WriteFileAtomic(std::string_view name, std::string_view contents, int mode = kSharedFile,
                       std::string* error = nullptr, bool keepMode = true);
  bool AppendFile(std::string_view name, std::string_view contents);
  // True when the file exists and its owner may read it but not write it (the
  // player made it read-only), whoever runs the program.
  bool IsReadOnly(std::string_view name) const;
  // Removes the scratch files that rewrites cut short by a kill or a crash
  // left in the current directory; those of a rewrite still running stay.
  // Returns how many were removed.
  int RemoveScratchFiles();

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
