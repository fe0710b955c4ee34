#include "platform/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

extern char** environ;

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  int c = strcasecmp(a.c_str(), b.c_str());
  return c != 0 ? c < 0 : a < b;
}

// DOS wildcards without regard to case: "?" one character, "*" any run.
// "*.*" matches every name, with or without a dot, as DOS matched it.
bool WildMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || std::tolower(static_cast<unsigned char>(pattern[p])) ==
                                                        std::tolower(static_cast<unsigned char>(name[n])))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "NAME.*" also matches "NAME" with no extension.
  if (p + 2 == pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*') return true;
  return p == pattern.size();
}

// Splits "dir/name" into its folder ("." when none) and its last part.
void SplitPath(std::string_view path, std::string* dir, std::string* base) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    dir->assign(".");
    base->assign(path.data(), path.size());
  } else {
    dir->assign(path.data(), slash == 0 ? 1 : slash);
    base->assign(path.data() + slash + 1, path.size() - slash - 1);
  }
}

std::string JoinPath(const std::string& dir, const std::string& base) {
  if (dir == ".") return base;
  if (!dir.empty() && dir.back() == '/') return dir + base;
  return dir + "/" + base;
}

// Normal files of a folder: no directories, nothing beginning with ".".
std::vector<std::string> NormalFiles(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* entry = readdir(d)) {
    if (entry->d_name[0] == '.') continue;
    std::string full = JoinPath(dir, entry->d_name);
    struct stat st {};
    if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.emplace_back(entry->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end(), LessNoCase);
  return names;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The process's umask, read without changing it (umask() can only be read by
// setting it, which another thread could see half-done).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// The file a path finally names, following symbolic links (a link to a link,
// a relative target); a link whose target does not exist yet names that target.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(4096, '\0');
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return path;
    target.resize(static_cast<size_t>(n));
    if (target[0] != '/') {
      std::string dir, base;
      SplitPath(path, &dir, &base);
      target = JoinPath(dir, target);
    }
    path = target;
  }
  return path;
}

// A symbolic link that names no file (a link to a link counts by where it
// ends; a ring of links names none).
bool IsDanglingLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0;
}

constexpr const char* kDanglingLink = "it is a link to a file that does not exist";

// Scratch files of a rewrite: "." + the file's name + this mark + six
// characters of mkstemp, so that nothing else is ever taken for one.
constexpr std::string_view kScratchMark = ".qelvar-";

bool IsScratchName(std::string_view name) {
  if (name.size() < 2 + kScratchMark.size() + 6 || name[0] != '.') return false;
  size_t mark = name.size() - 6 - kScratchMark.size();
  return name.substr(mark, kScratchMark.size()) == kScratchMark;
}

// Earlier builds named the scratch file "." + the file's name + "." + six
// characters; such a name counts as ours only beside the file it was for
// (and, below, only with the scratch file's own mode 0600).
bool IsEarlierScratchName(std::string_view name) {
  if (name.size() < 2 + 1 + 6 || name[0] != '.' || name[name.size() - 7] != '.') return false;
  std::string file(name.substr(1, name.size() - 8));
  struct stat st {};
  return !file.empty() && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Runs argv (no shell) with `input` on its standard input; returns the exit
// status, -1 if it did not start. With `output` given, what it writes on its
// standard output is kept there (it should write little: it is read once the
// input is delivered).
int SpawnWithInput(const std::vector<std::string>& args, std::string_view input,
                   std::string* output = nullptr) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  int outFds[2] = {-1, -1};
  if (output && pipe(outFds) != 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  if (output) {
    posix_spawn_file_actions_adddup2(&actions, outFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, outFds[0]);
    posix_spawn_file_actions_addclose(&actions, outFds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // An answer that is read is asked for in the C locale, whatever language
  // the player's desktop speaks.
  std::vector<std::string> plainEnv;
  std::vector<char*> envp;
  char** env = environ;
  if (output) {
    for (char** e = environ; *e; ++e) {
      std::string_view entry(*e);
      if (entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("LANG=", 0) == 0 || entry.rfind("LANGUAGE=", 0) == 0)
        continue;
      plainEnv.emplace_back(entry);
    }
    plainEnv.emplace_back("LC_ALL=C");
    for (std::string& e : plainEnv) envp.push_back(e.data());
    envp.push_back(nullptr);
    env = envp.data();
  }
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[0]);
  if (outFds[1] >= 0) close(outFds[1]);
  if (rc != 0) {
    close(pipeFds[1]);
    if (outFds[0] >= 0) close(outFds[0]);
    return -1;
  }
  // A spooler that gives up before taking the whole text must not take the
  // program down with it: the write then fails instead of raising SIGPIPE.
  struct sigaction ignore, previous;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  bool delivered = WriteAll(pipeFds[1], input);
  close(pipeFds[1]);
  sigaction(SIGPIPE, &previous, nullptr);
  if (output) {
    char buf[4096];
    ssize_t n;
    while ((n = read(outFds[0], buf, sizeof buf)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (output->size() < 65536) output->append(buf, static_cast<size_t>(n));
    }
    close(outFds[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!delivered) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program on the controlling terminal, when there is one, and waits for it.
// While it runs, Ctrl-C and Ctrl-\ typed on that terminal are the child's
// business: the program ignores them, as a shell does for the command it
// waits on, instead of taking them as a request to shut down.
int RunOnTerminal(const char* path, char* const argv[]) {
  struct sigaction ignore, oldInt, oldQuit;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  auto restore = [&] {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
  };
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  pid_t pid = fork();
  if (pid < 0) {
    if (tty >= 0) close(tty);
    restore();
    return -1;
  }
  if (pid == 0) {
    restore();  // the child answers the keys as it always would
    if (tty >= 0) {
      dup2(tty, 0);
      dup2(tty, 1);
      dup2(tty, 2);
      close(tty);
    }
    execv(path, argv);
    _exit(127);
  }
  if (tty >= 0) close(tty);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  restore();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string Host::Resolve(std::string_view name) const {
  std::string dir, base;
  SplitPath(name, &dir, &base);
  if (base.empty()) return std::string(name);
  struct stat st {};
  std::string exact = JoinPath(dir, base);
  if (stat(exact.c_str(), &st) == 0) return exact;
  DIR* d = opendir(dir.c_str());
  if (!d) return exact;
  std::vector<std::string> matches;
  while (dirent* entry = readdir(d))
    if (EqualNoCase(entry->d_name, base)) matches.emplace_back(entry->d_name);
  closedir(d);
  if (matches.empty()) return exact;
  std::sort(matches.begin(), matches.end());  // several spellings: always the same one
  return JoinPath(dir, matches.front());
}

std::vector<std::string> Host::List(std::string_view pattern) const {
  std::string dir, base;
  SplitPath(pattern, &dir, &base);
  std::vector<std::string> out;
  for (const std::string& name : NormalFiles(dir))
    if (WildMatch(base, name)) out.push_back(name);
  return out;
}

bool Host::FileExists(std::string_view nameOrPattern) const {
  if (nameOrPattern.empty()) return false;
  if (HasWildcard(nameOrPattern)) return !List(nameOrPattern).empty();
  struct stat st {};
  std::string path = Resolve(nameOrPattern);
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Host::FindFile(std::string_view pattern) {
  if (!pattern.empty()) {
    findList_ = List(pattern);
    findNext_ = 0;
  }
  if (findNext_ >= findList_.size()) return {};
  return findList_[findNext_++];
}

std::string Host::CurrentDirectory() const {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return "C:\\";
  std::string path = buf;
  std::replace(path.begin(), path.end(), '/', '\\');
  if (!path.empty() && path[0] == '\\') path.erase(0, 1);
  return "C:\\" + path;
}

// The host has one drive: C.
bool Host::SelectDrive(char letter) { return letter == 'C' || letter == 'c'; }

bool Host::Remove(std::string_view name) { return unlink(Resolve(name).c_str()) == 0; }

bool Host::Rename(std::string_view from, std::string_view to) {
  std::string source = Resolve(from);
  std::string target = Resolve(to);
  // A target spelt differently from the existing file takes the new spelling.
  std::string wanted(to);
  if (rename(source.c_str(), wanted.c_str()) != 0) return false;
  if (target != wanted && target != source) unlink(target.c_str());
  return true;
}

bool Host::ReadFile(std::string_view name, std::string* contents) const {
  return ReadFile(name, contents, nullptr, static_cast<size_t>(-1));
}

bool Host::ReadFile(std::string_view name, std::string* contents, std::string* error, size_t limit) const {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  std::FILE* f = std::fopen(Resolve(name).c_str(), "rb");
  if (!f) return fail(std::strerror(errno));
  contents->clear();
  char buf[65536];
  size_t n;
  bool tooLarge = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (contents->size() + n > limit) {
      tooLarge = true;
      break;
    }
    contents->append(buf, n);
  }
  bool readError = std::ferror(f) != 0;
  int saved = errno;
  std::fclose(f);
  if (tooLarge) {
    contents->clear();
    return fail("too large");
  }
  if (readError) return fail(std::strerror(saved));
  return true;
}

int Host::OpenPathForWriting(const std::string& path, bool append, int mode, std::string* error) {
  const int flags = O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  for (int attempt = 0; attempt < 3; ++attempt) {
    // An existing file, through its links.
    int fd = open(path.c_str(), flags);
    if (fd >= 0) return fd;
    if (errno != ENOENT) break;
    // A new file. O_EXCL never follows a link, so a link whose file does not
    // exist is refused here instead of creating that file.
    fd = open(path.c_str(), flags | O_CREAT | O_EXCL, static_cast<mode_t>(mode));
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
    if (IsDanglingLink(path)) {
      if (error) *error = "cannot write " + path + ": " + kDanglingLink;
      errno = ENOENT;
      return -1;
    }
    // Made by someone else in between: open it as it now is.
  }
  if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
  return -1;
}

std::FILE* Host::OpenPath(const std::string& path, bool append, int mode, std::string* error) {
  int fd = OpenPathForWriting(path, append, mode, error);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, append ? "ab" : "wb");
  if (!f) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    close(fd);
  }
  return f;
}

std::FILE* Host::OpenForWriting(std::string_view name, bool append, int mode, std::string* error) const {
  return OpenPath(Resolve(name), append, mode, error);
}

namespace {

// The atomic replacement both writers share: `fill` writes the new contents
// into the scratch file's descriptor.
bool ReplaceAtomically(std::string_view resolved, int mode, std::string* error, bool keepMode,
                       const std::function<bool(int fd)>& fill) {
  const std::string named(resolved);
  if (IsDanglingLink(named)) {
    if (error) *error = kDanglingLink;
    return false;
  }
  std::string path = FollowLinks(named);
  std::string dir, base;
  SplitPath(path, &dir, &base);
  struct stat st {};
  mode_t keep = static_cast<mode_t>(mode) & ~CurrentUmask() & 07777;
  if (keepMode && stat(path.c_str(), &st) == 0) keep = st.st_mode & 07777;
  std::string scratch = JoinPath(dir, "." + base + std::string(kScratchMark) + "XXXXXX");
  // The caller names the file: the error says only why.
  auto fail = [&] {
    if (error) *error = std::strerror(errno);
    return false;
  };
  // The scratch file is 0600 until it takes the file's place, and locked
  // while this rewrite owns it, so that the clean-up at start-up of another
  // run in the same folder leaves it alone.
  int fd = mkstemp(scratch.data());
  if (fd < 0) return fail();
  flock(fd, LOCK_EX);
  auto discard = [&] {
    int saved = errno;
    unlink(scratch.c_str());
    close(fd);
    errno = saved;
    return fail();
  };
  if (!fill(fd) || fsync(fd) != 0 || fchmod(fd, keep) != 0) return discard();
  if (rename(scratch.c_str(), path.c_str()) != 0) return discard();
  if (close(fd) != 0) return fail();
  return true;
}

}  // namespace

bool Host::WriteFileAtomic(std::string_view name, std::string_view contents, int mode, std::string* error,
                           bool keepMode) {
  return ReplaceAtomically(Resolve(name), mode, error, keepMode,
                           [&](int fd) { return WriteAll(fd, contents); });
}

bool Host::WriteFileAtomicFrom(std::string_view name, std::FILE* source, int mode, std::string* error) {
  bool readFailed = false;
  bool ok = ReplaceAtomically(Resolve(name), mode, error, true, [&](int fd) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, source)) > 0)
      if (!WriteAll(fd, std::string_view(buf, n))) return false;
    if (std::ferror(source)) {
      readFailed = true;
      return false;
    }
    return true;
  });
  if (readFailed && error) *error = "cannot read its scratch file";
  return ok;
}

bool Host::AppendFile(std::string_view name, std::string_view contents) {
  int fd = OpenPathForWriting(Resolve(name), true);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, contents);
  if (close(fd) != 0) ok = false;
  return ok;
}

bool Host::IsReadOnly(std::string_view name) const {
  struct stat st {};
  return stat(Resolve(name).c_str(), &st) == 0 && (st.st_mode & (S_IRUSR | S_IWUSR)) == S_IRUSR;
}

int Host::RemoveScratchFiles() {
  int removed = 0;
  DIR* d = opendir(".");
  if (!d) return 0;
  std::vector<std::string> names;
  while (dirent* entry = readdir(d))
    if (IsScratchName(entry->d_name) || IsEarlierScratchName(entry->d_name))
      names.emplace_back(entry->d_name);
  closedir(d);
  for (const std::string& name : names) {
    int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    bool earlier = !IsScratchName(name);
    // A rewrite still running holds its lock; one cut short holds none.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        (!earlier || (st.st_mode & 07777) == 0600) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        unlink(name.c_str()) == 0)
      ++removed;
    close(fd);
  }
  return removed;
}

int Host::RunCommand(std::string_view commandLine) {
  std::string command(commandLine);
  char sh[] = "/bin/sh", dashC[] = "-c";
  char* const argv[] = {sh, dashC, command.data(), nullptr};
  return RunOnTerminal("/bin/sh", argv);
}

bool Host::RunShell() {
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty < 0) return false;
  close(tty);
  const char* shell = std::getenv("SHELL");
  std::string path = shell && *shell ? shell : "/bin/sh";
  char* const argv[] = {path.data(), nullptr};
  return RunOnTerminal(path.c_str(), argv) >= 0;
}

bool Host::PrinterReady(int which, std::string* why) const {
  auto notReady = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (which < 0 || which > 1 || printer[which].empty()) return notReady("no destination set");
  const std::string& setting = printer[which];
  if (setting.rfind("file:", 0) == 0) {
    std::string path = setting.substr(5);
    if (path.empty()) return notReady("no file named");
    if (access(path.c_str(), F_OK) == 0)
      return access(path.c_str(), W_OK) == 0 || notReady("cannot be written");
    std::string dir, base;
    SplitPath(path, &dir, &base);
    return access(dir.c_str(), W_OK) == 0 || notReady("its folder cannot be written");
  }
  // A spooler destination is ready when the print system says it is
  // accepting jobs. A name that looks like an option is no destination.
  if (!IsQueueName(setting)) return notReady("not a print queue name");
  std::string answer;
  const int rc = SpawnWithInput({"lpstat", "-a", setting}, "", &answer);
  if (rc < 0) return notReady("no print system (lpstat did not run)");
  if (rc != 0) return notReady("no such print queue");
  if (answer.find(" accepting") == std::string::npos || answer.find("not accepting") != std::string::npos)
    return notReady("not accepting jobs");
  return true;
}

bool Host::IsQueueName(std::string_view name) {
  if (name.empty() || name.size() > 127 || name[0] == '-') return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return c > 32 && c < 127; });
}

bool Host::PrintQueues(std::vector<std::string>* queues, std::string* error) const {
  queues->clear();
  // lpstat -e names one destination a line; a print system too old for it
  // is asked with -a, whose lines begin with the name.
  std::string answer;
  int rc = SpawnWithInput({"lpstat", "-e"}, "", &answer);
  if (rc != 0) {
    answer.clear();
    rc = SpawnWithInput({"lpstat", "-a"}, "", &answer);
  }
  if (rc != 0) {
    if (error) *error = rc < 0 ? "lpstat did not run" : "lpstat found no print system";
    return false;
  }
  size_t at = 0;
  while (at < answer.size()) {
    size_t end = answer.find('\n', at);
    if (end == std::string::npos) end = answer.size();
    std::string_view line(answer.data() + at, end - at);
    at = end + 1;
    // Continuation lines (a tab or blank first) describe the queue above.
    if (line.empty() || line[0] == ' ' || line[0] == '\t') continue;
    std::string_view name = line.substr(0, line.find_first_of(" \t\r"));
    if (!IsQueueName(name)) continue;
    if (std::find(queues->begin(), queues->end(), name) == queues->end()) queues->emplace_back(name);
  }
  return true;
}

bool Host::Print(int which, std::string_view text) {
  if (!PrinterReady(which)) return false;
  const std::string& setting = printer[which];
  if (setting.rfind("file:", 0) == 0) {
    std::string path = setting.substr(5);
    int fd = OpenPathForWriting(path, true);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text);
    if (close(fd) != 0) ok = false;
    return ok;
  }
  return SpawnWithInput({"lp", "-d", setting}, text) == 0;
}

// --- Programs for the player ------------------------------------------------

namespace {

// The first executable `name` on $PATH; "" when there is none.
std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string dir = dirs.substr(start, colon - start);
    std::string full = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
    start = colon + 1;
  }
  return "";
}

// The desktop's terminal program and its own arguments: $TERMINAL (split at
// blanks), else x-terminal-emulator when it is installed; empty when neither.
std::vector<std::string> DesktopTerminal() {
  std::vector<std::string> words;
  const char* chosen = std::getenv("TERMINAL");
  std::string text = chosen ? chosen : "";
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  if (words.empty() && !FindOnPath("x-terminal-emulator").empty()) words.push_back("x-terminal-emulator");
  return words;
}

bool HaveControllingTerminal(const std::string& device) {
  int tty = open(device.c_str(), O_RDWR | O_NOCTTY);
  if (tty < 0) return false;
  close(tty);
  return true;
}

// What a shell says of a program that ended: its status, or 128 + the signal.
int ExitStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

// The script that runs a utility entry in a terminal: the entry through a
// shell of its own (so that an "exit" in it ends only the entry), its status
// when it failed, then the pause that lets the player read what it wrote.
constexpr const char* kEntryScript =
    "/bin/sh -c \"$1\"; s=$?; echo; "
    "if [ \"$s\" -ne 0 ]; then echo \"The command ended with status $s.\"; fi; "
    "printf 'press Enter to return'; read reply";

bool Spawn(JobPlace place, const std::vector<std::string>& args, const std::string& tty, pid_t* pid,
           int* output, std::string* error) {
  int pipeFds[2] = {-1, -1};
  if (place == JobPlace::Captured && pipe(pipeFds) != 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (place) {
    case JobPlace::ControllingTerminal:
      posix_spawn_file_actions_addopen(&actions, 0, tty.c_str(), O_RDWR, 0);
      posix_spawn_file_actions_adddup2(&actions, 0, 1);
      posix_spawn_file_actions_adddup2(&actions, 0, 2);
      break;
    case JobPlace::DesktopTerminal:
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      break;
    case JobPlace::Captured:
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
      posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
      posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
      posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
      break;
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with every signal as a new program expects it, whatever
  // the program holds or ignores; away from the controlling terminal it gets
  // a process group of its own, so the terminal's Ctrl-C does not reach it
  // and Stop() ends everything it started.
  sigset_t defaults, none;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (place != JobPlace::ControllingTerminal) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attr, 0);
  }
  posix_spawnattr_setflags(&attr, flags);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int rc = posix_spawnp(pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  if (rc != 0) {
    if (pipeFds[0] >= 0) close(pipeFds[0]);
    if (error) *error = args[0] + ": " + std::strerror(rc);
    return false;
  }
  if (pipeFds[0] >= 0) fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
  *output = pipeFds[0];
  return true;
}

}  // namespace

HostJob::~HostJob() {
  if (output_ >= 0) close(output_);
  if (signalsHeld_) {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGQUIT, &oldQuit_, nullptr);
  }
}

void HostJob::Finished(int waitStatus) {
  pid_ = -1;
  status_ = ExitStatus(waitStatus);
  if (signalsHeld_) {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGQUIT, &oldQuit_, nullptr);
    signalsHeld_ = false;
  }
}

bool HostJob::Running() {
  if (pid_ < 0) return false;
  int waitStatus = 0;
  pid_t done = waitpid(pid_, &waitStatus, WNOHANG);
  if (done == pid_) {
    Finished(waitStatus);
    return false;
  }
  if (done < 0 && errno != EINTR) {
    Finished(0xff00);  // lost track of it: as a failure
    return false;
  }
  return true;
}

void HostJob::Wait(int ms) {
  if (output_ >= 0) {
    pollfd p{output_, POLLIN, 0};
    poll(&p, 1, ms);
  } else if (ms > 0) {
    usleep(static_cast<useconds_t>(ms) * 1000);
  }
}

std::string HostJob::TakeOutput() {
  std::string out;
  if (output_ < 0) return out;
  char buf[4096];
  // A program that writes without pause is read a bounded amount per call.
  for (int i = 0; i < 16; ++i) {
    ssize_t n = read(output_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) {
      close(output_);
      output_ = -1;
    }
    break;
  }
  return out;
}

void HostJob::Stop() {
  if (pid_ < 0) return;
  if (ownGroup_)
    kill(-pid_, SIGKILL);
  else
    kill(pid_, SIGKILL);
  int waitStatus = 0;
  while (waitpid(pid_, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  Finished(waitStatus);
}

JobPlace Host::PlaceForJobs(bool window) const {
  if (window && !DesktopTerminal().empty()) return JobPlace::DesktopTerminal;
  if (HaveControllingTerminal(terminalDevice)) return JobPlace::ControllingTerminal;
  return JobPlace::Captured;
}

bool HostJob::Start(JobPlace place, std::vector<std::string> args, const std::string& tty,
                    std::string* error) {
  if (place == JobPlace::DesktopTerminal) {
    std::vector<std::string> terminal = DesktopTerminal();
    if (terminal.empty()) {
      if (error) *error = "no terminal program";
      return false;
    }
    terminal.push_back("-e");
    args.insert(args.begin(), terminal.begin(), terminal.end());
  }
  if (place == JobPlace::ControllingTerminal) {
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt_);
    sigaction(SIGQUIT, &ignore, &oldQuit_);
    signalsHeld_ = true;
  }
  pid_t pid = -1;
  int output = -1;
  if (!Spawn(place, args, tty, &pid, &output, error)) {
    Finished(0xff00);
    return false;
  }
  pid_ = pid;
  output_ = output;
  ownGroup_ = place != JobPlace::ControllingTerminal;
  status_ = -1;
  return true;
}

bool Host::StartShell(HostJob& job, JobPlace place, std::string_view banner, std::string* error) {
  if (place == JobPlace::Captured) {
    if (error) *error = "no terminal";
    return false;
  }
  const char* shell = std::getenv("SHELL");
  std::string path = shell && *shell ? shell : "/bin/sh";
  if (place == JobPlace::ControllingTerminal && !banner.empty()) {
    int tty = open(terminalDevice.c_str(), O_WRONLY | O_NOCTTY);
    if (tty >= 0) {
      WriteAll(tty, std::string(banner) + "\r\n");
      close(tty);
    }
  }
  return job.Start(place, {path}, terminalDevice, error);
}

bool Host::StartCommand(HostJob& job, JobPlace place, std::string_view commandLine, std::string* error) {
  std::string command(commandLine);
  if (place == JobPlace::Captured) return job.Start(place, {"/bin/sh", "-c", command}, terminalDevice, error);
  return job.Start(place, {"/bin/sh", "-c", kEntryScript, "qelvar", command}, terminalDevice, error);
}

bool Host::RestrictToOwner(std::string_view name) {
  std::string path = Resolve(name);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if ((st.st_mode & 077) == 0) return true;
  return chmod(path.c_str(), st.st_mode & 07700) == 0;
}
