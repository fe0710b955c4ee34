#include "platform/host.h"

#include <dirent.h>
#include <fcntl.h>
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

// Runs argv (no shell) with `input` on its standard input; returns the exit status, -1 if it did not start.
int SpawnWithInput(const std::vector<std::string>& args, std::string_view input) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[0]);
  if (rc != 0) {
    close(pipeFds[1]);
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

bool Host::WriteFileAtomic(std::string_view name, std::string_view contents, int mode, std::string* error,
                           bool keepMode) {
  std::string path = FollowLinks(Resolve(name));
  std::string dir, base;
  SplitPath(path, &dir, &base);
  struct stat st {};
  mode_t keep = static_cast<mode_t>(mode) & ~CurrentUmask() & 07777;
  if (keepMode && stat(path.c_str(), &st) == 0) keep = st.st_mode & 07777;
  std::string scratch = JoinPath(dir, "." + base + std::string(kScratchMark) + "XXXXXX");
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errno);
    return false;
  };
  // The scratch file is 0600 until it takes the file's place, and locked
  // while this rewrite owns it, so that the clean-up at start-up of another
  // run in the same folder leaves it alone.
  int fd = mkstemp(scratch.data());
  if (fd < 0) return fail("cannot write");
  flock(fd, LOCK_EX);
  auto discard = [&](const char* what) {
    int saved = errno;
    unlink(scratch.c_str());
    close(fd);
    errno = saved;
    return fail(what);
  };
  if (!WriteAll(fd, contents) || fsync(fd) != 0 || fchmod(fd, keep) != 0) return discard("cannot write");
  if (rename(scratch.c_str(), path.c_str()) != 0) return discard("cannot replace");
  if (close(fd) != 0) return fail("cannot write");
  return true;
}

bool Host::AppendFile(std::string_view name, std::string_view contents) {
  int fd = open(Resolve(name).c_str(), O_WRONLY | O_CREAT | O_APPEND, kSharedFile);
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

bool Host::PrinterReady(int which) const {
  if (which < 0 || which > 1 || printer[which].empty()) return false;
  const std::string& setting = printer[which];
  if (setting.rfind("file:", 0) == 0) {
    std::string path = setting.substr(5);
    if (path.empty()) return false;
    if (access(path.c_str(), F_OK) == 0) return access(path.c_str(), W_OK) == 0;
    std::string dir, base;
    SplitPath(path, &dir, &base);
    return access(dir.c_str(), W_OK) == 0;
  }
  // A spooler destination is ready when the spooler knows it.
  return SpawnWithInput({"lpstat", "-v", setting}, "") == 0;
}

bool Host::Print(int which, std::string_view text) {
  if (!PrinterReady(which)) return false;
  const std::string& setting = printer[which];
  if (setting.rfind("file:", 0) == 0) {
    std::string path = setting.substr(5);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text);
    if (close(fd) != 0) ok = false;
    return ok;
  }
  return SpawnWithInput({"lp", "-d", setting}, text) == 0;
}
