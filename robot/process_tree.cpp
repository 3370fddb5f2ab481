// A robot's tree of processes through /proc and its mark, and the table of
// living robots that the ending signals' handler reads.
#include "robot/process_tree.h"

#include <dirent.h>  // opendir
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>  // PR_SET_CHILD_SUBREAPER
#include <sys/resource.h>
#include <sys/syscall.h>  // SYS_pidfd_open, SYS_pidfd_send_signal
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>  // snprintf
#include <cstring>
#include <string_view>

namespace robot {

namespace {

// The robots alive in this process, by pid (their group id too), for the
// ending signals' handler: a fixed table of atomics, which a handler may read.
std::array<std::atomic<pid_t>, ProcessTree::MAX_ROBOTS> g_robots{};
static_assert(std::atomic<pid_t>::is_always_lock_free, "a signal handler reads the table");

std::atomic<bool> g_keeps_orphans{false};
// Tells the trees of this process apart; the pid tells this process's apart
// from those of another Kestrune that a robot started.
std::atomic<std::uint64_t> g_next_tree{1};

// Through syscall(): glibc's own declarations are not in every version.
int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
int PidfdSignal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// The whole of a small file under /proc, or empty when it cannot be read.
std::string ReadProcFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  return text;
}

// The numbers in `text`, each a pid or below; larger ones, which no pid is,
// stop growing instead of overflowing.
std::vector<pid_t> Numbers(std::string_view text) {
  constexpr pid_t CAP = 100000000;
  std::vector<pid_t> numbers;
  pid_t n = 0;
  bool in_number = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (n < CAP) n = n * 10 + (c - '0');
      in_number = true;
      continue;
    }
    if (in_number) numbers.push_back(n);
    n = 0;
    in_number = false;
  }
  if (in_number) numbers.push_back(n);
  return numbers;
}

// The children of every thread of `pid`, as the kernel lists them.
std::vector<pid_t> Children(pid_t pid) {
  const std::string task = "/proc/" + std::to_string(pid) + "/task/";
  std::vector<pid_t> threads;
  if (DIR* listing = ::opendir(task.c_str()); listing != nullptr) {
    while (const dirent* entry = ::readdir(listing)) {
      for (const pid_t tid : Numbers(entry->d_name)) threads.push_back(tid);
    }
    ::closedir(listing);
  }
  std::vector<pid_t> children;
  for (const pid_t tid : threads) {
    for (const pid_t child : Numbers(ReadProcFile(task + std::to_string(tid) + "/children"))) {
      children.push_back(child);
    }
  }
  return children;
}

// Every descendant of `pid` whose parent is still alive, whatever its group
// or session, up to a bound that no robot reaches by fair means.
void AddDescendants(pid_t pid, std::vector<pid_t>& found) {
  constexpr std::size_t BOUND = 4096;
  std::size_t next = found.size();
  for (const pid_t child : Children(pid)) found.push_back(child);
  for (; next < found.size() && found.size() < BOUND; ++next) {
    for (const pid_t child : Children(found[next])) found.push_back(child);
  }
}

// The process group of `pid` from /proc/PID/stat, or 0 when it is gone.
pid_t GroupOf(pid_t pid) {
  const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may hold anything, so the fields are
  // counted from the last parenthesis: state, parent, group.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  const std::vector<pid_t> fields = Numbers(std::string_view(stat).substr(close + 1));
  return fields.size() >= 2 ? fields[1] : 0;
}

// Whether the environment `pid` was started with holds `mark` as an entry.
bool HasMark(pid_t pid, std::string_view mark) {
  const std::string environment = ReadProcFile("/proc/" + std::to_string(pid) + "/environ");
  std::string_view rest = environment;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\0'), rest.size());
    if (rest.substr(0, end) == mark) return true;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return false;
}

// Reaps `pid`, a child of this process sent SIGKILL, waiting up to
// `deadline` for it to end.
void ReapBy(pid_t pid, ProcessTree::Clock::time_point deadline) {
  const int pidfd = PidfdOpen(pid);
  if (pidfd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ProcessTree::Clock::now());
    pollfd watch{pidfd, POLLIN, 0};
    while (::poll(&watch, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) < 0 &&
           errno == EINTR) {
    }
    ::close(pidfd);
  }
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG) != 0 && errno == EINTR) {
  }
}

// Whether the environment of `pid` holds an entry that starts with
// `prefix`, read in pieces: async-signal-safe, for the handler.
bool EnvironmentHas(pid_t pid, const char* prefix, std::size_t length) noexcept {
  char path[64] = "/proc/";
  std::size_t at = 6;
  char digits[16];
  std::size_t count = 0;
  for (unsigned n = static_cast<unsigned>(pid); count == 0 || n > 0; n /= 10) {
    digits[count++] = static_cast<char>('0' + n % 10);
  }
  while (count > 0) path[at++] = digits[--count];
  for (const char c : std::string_view("/environ")) path[at++] = c;
  path[at] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // `matched` bytes of the prefix seen since the last entry's start, or
  // more than `length` once the entry can no longer match.
  std::size_t matched = 0;
  bool found = false;
  char buffer[4096];
  for (ssize_t n; !found && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t i = 0; i < n && !found; ++i) {
      if (buffer[i] == '\0') {
        matched = 0;
      } else if (matched < length && buffer[i] == prefix[matched]) {
        found = ++matched == length;
      } else {
        matched = length + 1;
      }
    }
  }
  ::close(fd);
  return found;
}

// This process's own trees' prefix, "KESTRUNE_ROBOT=PID.", made before the
// handler may run.
char g_mark_prefix[64];
std::size_t g_mark_prefix_length = 0;
char g_children_path[64];  // of the main thread, where orphans come back

void EndRobotsAndDie(int signal) {
  const int saved = errno;
  KillEveryRobot();
  // SA_RESETHAND has put the default action back; the signal is delivered
  // again once the handler returns.
  ::raise(signal);
  errno = saved;
}

}  // namespace

void ProcessTree::KeepOrphans() {
  // Asked of the kernel every time: a child made by fork() inherits the
  // flag below but not the kernel's.
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0) g_keeps_orphans = true;
}

bool ProcessTree::KeepsOrphans() { return g_keeps_orphans; }

ProcessTree::ProcessTree(const Limits& limits)
    : cgroup_(RobotCgroup::Make(limits)),
      mark_(std::string(MARK_VARIABLE) + "=" + std::to_string(::getpid()) + "." +
            std::to_string(g_next_tree++)) {}

ProcessTree::~ProcessTree() { Release(); }

std::vector<std::string> ProcessTree::Environment() const {
  const std::string prefix = std::string(MARK_VARIABLE) + "=";
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with(prefix)) entries.emplace_back(*entry);
  }
  entries.push_back(mark_);
  return entries;
}

bool ProcessTree::TakeIn(pid_t robot, int pidfd) {
  robot_ = robot;
  pidfd_ = pidfd;
  for (std::atomic<pid_t>& slot : g_robots) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, robot)) {
      released_ = false;
      return true;
    }
  }
  return false;
}

void ProcessTree::Release() {
  if (released_) return;
  released_ = true;
  for (std::atomic<pid_t>& slot : g_robots) {
    pid_t expected = robot_;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

std::vector<pid_t> ProcessTree::Orphans() const {
  std::vector<pid_t> orphans;
  if (!g_keeps_orphans || robot_ <= 0) return orphans;
  // Orphans come back to the first live thread of the process, the main one
  // while it lives: only its list of children is read. One that has ended
  // shows no environment, but still its group.
  const std::string children = "/proc/self/task/" + std::to_string(::getpid()) + "/children";
  for (const pid_t child : Numbers(ReadProcFile(children))) {
    if (child == robot_) continue;
    if (std::find(seen_.begin(), seen_.end(), child) != seen_.end() || GroupOf(child) == robot_ ||
        HasMark(child, mark_)) {
      orphans.push_back(child);
    }
  }
  return orphans;
}

void ProcessTree::Signal(int signal, bool ended) {
  if (robot_ <= 0) return;
  // Listed before the signal, while the parents still live to name them. A
  // pid read here could be taken by a new process before the signal only
  // after the system handed out every other.
  std::vector<pid_t> known;
  if (!released_ && !ended) AddDescendants(robot_, known);
  for (const pid_t orphan : Orphans()) {
    known.push_back(orphan);
    AddDescendants(orphan, known);
  }
  if (!released_) {
    // The robot itself, wherever it has moved, and the group it started in.
    PidfdSignal(pidfd_, signal);
    ::kill(-robot_, signal);
  }
  // What the cgroup holds, wherever it went; seen, so that it is known
  // again when it comes back orphaned.
  if (cgroup_) {
    for (const pid_t pid : cgroup_->Pids()) known.push_back(pid);
  }
  for (const pid_t pid : known) {
    ::kill(pid, signal);
    if (std::find(seen_.begin(), seen_.end(), pid) == seen_.end()) seen_.push_back(pid);
  }
}

bool ProcessTree::EndBy(Clock::time_point deadline) {
  // Repeated while orphans are found, as an orphan's own children come back
  // once it is killed.
  for (int round = 0; round < 64; ++round) {
    // An empty cgroup stays so: only its own processes fork into it.
    bool emptied = true;
    if (cgroup_) {
      const std::vector<pid_t> pids = cgroup_->Pids();
      for (const pid_t pid : pids) {
        if (std::find(seen_.begin(), seen_.end(), pid) == seen_.end()) seen_.push_back(pid);
      }
      emptied = pids.empty() || cgroup_->KillAll();
    }
    const std::vector<pid_t> orphans = Orphans();
    if (orphans.empty()) {
      if (emptied || cgroup_->Empty() || Clock::now() >= deadline) break;
      ::usleep(1000);  // killed, and leaving the cgroup
      continue;
    }
    std::vector<pid_t> known;
    for (const pid_t orphan : orphans) AddDescendants(orphan, known);
    for (const pid_t pid : orphans) ::kill(pid, SIGKILL);
    for (const pid_t pid : known) ::kill(pid, SIGKILL);
    seen_.insert(seen_.end(), known.begin(), known.end());
    for (const pid_t pid : orphans) ReapBy(pid, deadline);
    if (Clock::now() >= deadline) break;
  }
  return Empty();
}

bool ProcessTree::Empty() const {
  if (!released_) return false;
  if (cgroup_ && !cgroup_->Empty()) return false;
  const bool group_gone = robot_ <= 0 || (::kill(-robot_, 0) == -1 && errno == ESRCH);
  return group_gone && Orphans().empty();
}

void KillEveryRobot() noexcept {
  KillEveryCgroup();
  for (const std::atomic<pid_t>& slot : g_robots) {
    if (const pid_t pid = slot.load(); pid > 0) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);  // a robot that left its group
    }
  }
  if (!g_keeps_orphans || g_mark_prefix_length == 0) return;
  // The orphans that came back, with their groups: this process's end would
  // hand them to init.
  const int fd = ::open(g_children_path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[4096];
  pid_t child = 0;
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] >= '0' && buffer[i] <= '9') {
        child = child * 10 + (buffer[i] - '0');
      } else if (child > 0) {
        if (EnvironmentHas(child, g_mark_prefix, g_mark_prefix_length)) {
          ::kill(-child, SIGKILL);
          ::kill(child, SIGKILL);
        }
        child = 0;
      }
    }
  }
  if (child > 0 && EnvironmentHas(child, g_mark_prefix, g_mark_prefix_length)) {
    ::kill(-child, SIGKILL);
    ::kill(child, SIGKILL);
  }
  ::close(fd);
}

void InstallRobotEndingHandlers() {
  const int pid = static_cast<int>(::getpid());
  std::snprintf(g_children_path, sizeof g_children_path, "/proc/self/task/%d/children", pid);
  const int length =
      std::snprintf(g_mark_prefix, sizeof g_mark_prefix, "%s=%d.", ProcessTree::MARK_VARIABLE, pid);
  g_mark_prefix_length = length > 0 ? static_cast<std::size_t>(length) : 0;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    // A signal ignored from the start (nohup) stays ignored.
    if (action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = EndRobotsAndDie;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

std::size_t RaiseDescriptorLimit() {
  // Four descriptors stay open for each robot (three pipe ends and the
  // pidfd) and seven while one is started; some are kept for everything else.
  constexpr rlim_t PER_ROBOT = 8;
  constexpr rlim_t RESERVED = 64;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur <= RESERVED + PER_ROBOT) return 1;
  return static_cast<std::size_t>(
      std::min<rlim_t>((limit.rlim_cur - RESERVED) / PER_ROBOT, ProcessTree::MAX_ROBOTS));
}

}  // namespace robot
