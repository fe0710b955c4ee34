// The host's files and programs, as DOS served them: names in the current
// directory matched without regard to case, find first / next in name order,
// whole-file replacement that never leaves half a file, the command
// interpreter, and the printers.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A UTF-8 byte-order mark, which some editors put before a text file's first
// line. The game's texts are CP437 and never begin with it: every reader of
// a text file passes over it, so a file saved by such an editor reads as the
// same lines. A file saved again by such an editor may carry the mark more
// than once: every mark before the first line is passed over, so what we write
// back from what we read reads the same again.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view WithoutByteOrderMark(std::string_view text) {
  while (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  return text;
}

// How the PC's command interpreter and printers map to this machine:
//
// - Shell and utility commands. With a window on a desktop, the desktop's
//   terminal ($TERMINAL, else x-terminal-emulator, started as TERMINAL -e
//   PROGRAM ARGS) runs the player's $SHELL, or /bin/sh -c with the entry
//   followed by "press Enter to return"; the program waits for it while its
//   window keeps drawing and its lamps turn. Without a window but with a
//   controlling terminal, that terminal runs them. With neither, the shell
//   cannot run (the caller says so) and a command runs with an empty input,
//   its output collected for the caller to show. The line stays open while
//   they run and its bytes are kept for when the program comes back. A child
//   cannot change the program's own directory, so there is nothing to change
//   back afterwards.
// - Printers. LPT1 and LPT2 are the settings printer1= and printer2=: a
//   spooler destination (printed with lp -d DEST, started without a shell)
//   or file:PATH (appended). A spooler printer is ready when the print system
//   says the destination is accepting jobs (lpstat -a); a file: printer when
//   its file can be written (it exists and is writable, or its folder is).
//   With no setting the printer is not ready.

// Where a program the player asked for runs.
enum class JobPlace {
  DesktopTerminal,      // a terminal window of the desktop
  ControllingTerminal,  // the terminal the program was started from
  Captured,             // no terminal: empty input, output collected
};

// A program the host runs for the player (a shell, a utility entry) while the
// program goes on serving its window. Ending the job object does not end
// the program it started.
class HostJob {
 public:
  HostJob() = default;
  HostJob(const HostJob&) = delete;
  HostJob& operator=(const HostJob&) = delete;
  ~HostJob();
  // False once the program has ended; Status() is then its exit status.
  bool Running();
  // Waits up to `ms` milliseconds for the program to end or to write output.
  void Wait(int ms);
  // The exit status: the program's own, 128 + the signal that stopped it.
  int Status() const { return status_; }
  // What a captured program wrote (its output and its errors) since the last call.
  std::string TakeOutput();
  // Ends the program (and whatever it started) at once.
  void Stop();

 private:
  friend class Host;
  bool Start(JobPlace place, std::vector<std::string> args, const std::string& tty, std::string* error);
  void Finished(int waitStatus);
  pid_t pid_ = -1;
  int output_ = -1;
  int status_ = -1;
  bool ownGroup_ = false;
  // While a program runs on the controlling terminal, Ctrl-C and Ctrl-\ typed
  // there are its business: the program ignores them until it ends.
  bool signalsHeld_ = false;
  struct sigaction oldInt_ {
  }, oldQuit_{};
};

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
  // Opens a file for writing (appending, or from empty) the one way every
  // file the program creates is opened: a new file gets `mode` less the
  // umask; a symbolic link is written through to the file it names, but never
  // to a file that does not exist, which would put a new file wherever the
  // link points. The file is not passed on to the programs the player runs.
  // Returns the descriptor, or -1 with the reason in `error`.
  static int OpenPathForWriting(const std::string& path, bool append, int mode = kSharedFile,
                                std::string* error = nullptr);
  // The same as a stream: OpenPath for a path as given (a log named on the
  // command line), OpenForWriting for a file of the current directory, found
  // without regard to case.
  static std::FILE* OpenPath(const std::string& path, bool append, int mode = kSharedFile,
                             std::string* error = nullptr);
  std::FILE* OpenForWriting(std::string_view name, bool append, int mode = kSharedFile,
                            std::string* error = nullptr) const;
  // Atomic replacement: a scratch file (mode 0600) beside the file, then
  // renamed over it; the old file's permissions are kept (`mode` for a new
  // file). A symbolic link is written through: its target gets the new
  // contents and the link stays; a link to a file that does not exist is
  // refused, as by OpenPathForWriting. On failure the old file stays. With
  // keepMode false the new file takes `mode` whatever the old one had.
  // `error` receives why it failed ("Permission denied"), without the file's
  // name: the caller names the file in its own message.
  bool WriteFileAtomic(std::string_view name, std::string_view contents, int mode = kSharedFile,
                       std::string* error = nullptr, bool keepMode = true);
  // The same replacement with the contents read from `source`, from where it
  // stands to its end, a piece at a time: a large file is never held whole
  // in memory.
  bool WriteFileAtomicFrom(std::string_view name, std::FILE* source, int mode = kSharedFile,
                           std::string* error = nullptr);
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
  // which 0 = LPT1, 1 = LPT2. When it is not ready, `why` says so in a few
  // words ("not accepting jobs", "no destination set", ...).
  bool PrinterReady(int which, std::string* why = nullptr) const;
  // The print queues the print system offers (lpstat -e, or lpstat -a where
  // -e is not known), in its order. A queue name is data: it is only ever
  // handed to lp and lpstat as an argument of its own, never to a shell, and
  // a name that could be read as an option is left out. False with the
  // reason when no print system answered.
  bool PrintQueues(std::vector<std::string>* queues, std::string* error = nullptr) const;
  // A name a print queue may have: printable, no blanks, not beginning with "-".
  static bool IsQueueName(std::string_view name);
  bool Print(int which, std::string_view text);

  // The controlling terminal, where programs run when there is no window.
  // Test platforms name a device that does not exist: they have none.
  std::string terminalDevice = "/dev/tty";
  // Where programs for the player run (see the notes at the top); `window`
  // says whether the program shows a window on a desktop.
  JobPlace PlaceForJobs(bool window) const;
  // Starts the player's $SHELL (else /bin/sh) there; on the controlling
  // terminal `banner` is written on it first. False with the reason when it
  // cannot start (a shell cannot run captured).
  bool StartShell(HostJob& job, JobPlace place, std::string_view banner, std::string* error = nullptr);
  // Starts a command line through /bin/sh -c there. In a terminal it is
  // followed by its exit status when that is not 0 and "press Enter to return".
  bool StartCommand(HostJob& job, JobPlace place, std::string_view commandLine, std::string* error = nullptr);
  // Takes the group and others' permissions off a file (one that holds a secret).
  bool RestrictToOwner(std::string_view name);

 private:
  std::vector<std::string> findList_;
  size_t findNext_ = 0;
};
