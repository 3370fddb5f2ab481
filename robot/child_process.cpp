// The robot's child process: posix_spawn without a shell, non-blocking pipes,
// a pidfd for its exit, and the ending of its group and its descendants.
#include "robot/child_process.h"

#include <dirent.h>  // opendir
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>  // pthread_sigmask
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>  // PR_SET_CHILD_SUBREAPER
#include <sys/resource.h>
#include <sys/syscall.h>  // SYS_pidfd_open
#include <sys/wait.h>
#include <time.h>  // timespec
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <utility>

#include "robot/protocol.h"

namespace robot {

namespace {

// The robots alive in this process, by process id (their group id too), for
// the ending signals' handler: a fixed table of atomics, which a handler may
// read.
constexpr std::size_t MAX_ROBOTS = 1024;
std::array<std::atomic<pid_t>, MAX_ROBOTS> g_robots{};
static_assert(std::atomic<pid_t>::is_always_lock_free, "a signal handler reads the table");

// Held while a robot is started and registered, while one is reaped and
// unregistered, and while orphans are looked for, so that a robot just
// started or being reaped is never taken for an orphan.
std::mutex g_registry_mutex;

bool Register(pid_t pid) {
  for (std::atomic<pid_t>& slot : g_robots) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, pid)) return true;
  }
  return false;
}

void Unregister(pid_t pid) {
  for (std::atomic<pid_t>& slot : g_robots) {
    pid_t expected = pid;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

bool IsRobot(pid_t pid) {
  return std::any_of(g_robots.begin(), g_robots.end(),
                     [pid](const std::atomic<pid_t>& slot) { return slot.load() == pid; });
}

// Descendants that leave their robot's group and lose their parent come back
// to this process instead of to init, so that they can still be ended.
void BecomeSubreaper() {
  static std::once_flag once;
  std::call_once(once, [] { ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); });
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A pipe whose ends are close-on-exec and above the standard descriptors, so
// that a runner started with one of those closed still gives its robot three
// distinct ones.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      throw std::system_error(errno, std::generic_category(), "pipe2");
    read = fds[0];
    write = fds[1];
    for (int* end : {&read, &write}) {
      if (*end > STDERR_FILENO) continue;
      const int moved = ::fcntl(*end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      const int error = errno;
      ::close(*end);
      *end = moved;
      if (moved < 0) {
        CloseFd(read);
        CloseFd(write);
        throw std::system_error(error, std::generic_category(), "fcntl");
      }
    }
  }
  ~Pipe() {
    CloseFd(read);
    CloseFd(write);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int TakeRead() { return std::exchange(read, -1); }
  int TakeWrite() { return std::exchange(write, -1); }
};

// Through syscall(): glibc's own declaration is not C++-ready in every version.
int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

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

// The first `limit` numbers in `text`, each a pid or below; larger ones,
// which no pid is, stop growing instead of overflowing.
std::vector<pid_t> Numbers(std::string_view text, std::size_t limit = std::string_view::npos) {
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
    if (numbers.size() == limit) return numbers;
    n = 0;
    in_number = false;
  }
  if (in_number) numbers.push_back(n);
  return numbers;
}

// The children of every thread of `pid`, as the kernel lists them.
std::vector<pid_t> Children(pid_t pid) {
  const std::string task = "/proc/" + std::to_string(pid) + "/task/";
  std::vector<pid_t> children;
  // The thread ids, from the names in the folder.
  std::vector<pid_t> threads;
  if (DIR* listing = ::opendir(task.c_str()); listing != nullptr) {
    while (const dirent* entry = ::readdir(listing)) {
      for (const pid_t tid : Numbers(entry->d_name)) threads.push_back(tid);
    }
    ::closedir(listing);
  }
  for (const pid_t tid : threads) {
    for (const pid_t child : Numbers(ReadProcFile(task + std::to_string(tid) + "/children"))) {
      children.push_back(child);
    }
  }
  return children;
}

// Every descendant of `pid` whose parent is still alive, whatever its group
// or session, up to a bound that no robot reaches by fair means.
std::vector<pid_t> Descendants(pid_t pid) {
  constexpr std::size_t BOUND = 4096;
  std::vector<pid_t> found = Children(pid);
  for (std::size_t i = 0; i < found.size() && found.size() < BOUND; ++i) {
    for (const pid_t child : Children(found[i])) found.push_back(child);
  }
  return found;
}

// The process group of `pid` from /proc/PID/stat, or 0 when it is gone.
pid_t GroupOf(pid_t pid) {
  const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may hold anything, so the fields are
  // counted from the last parenthesis: state, parent, group.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  const std::vector<pid_t> fields = Numbers(std::string_view(stat).substr(close + 1), 2);
  return fields.size() >= 2 ? fields[1] : 0;
}

// Kills and reaps the orphans that came back to this process: its children
// that are no robot and belong to no living robot's group nor to this
// process's own group (where its other children live). Repeated while it
// finds some, as an orphan's own children come back once it is killed.
void EndOrphans() {
  const std::lock_guard lock(g_registry_mutex);
  const pid_t own_group = ::getpgrp();
  // Orphans come back to the first live thread of the process, the main one
  // while it lives: only its list of children is read.
  const std::string children = "/proc/self/task/" + std::to_string(::getpid()) + "/children";
  for (int round = 0; round < 64; ++round) {
    bool found = false;
    for (const pid_t child : Numbers(ReadProcFile(children))) {
      if (IsRobot(child)) continue;
      const pid_t group = GroupOf(child);
      if (group == 0 || group == own_group || IsRobot(group)) continue;
      ::kill(child, SIGKILL);
      siginfo_t info{};
      while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED) != 0 && errno == EINTR) {
      }
      found = true;
    }
    if (!found) return;
  }
}

ChildExit ExitOf(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return {info.si_status, 0};
  return {0, info.si_status};
}

// write() with SIGPIPE held back in this thread only, so that a robot that
// closed its input gives EPIPE instead of a signal that ends the process; a
// SIGPIPE that the write raised is taken off again, one already pending
// before it left alone.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
  sigset_t sigpipe;
  ::sigemptyset(&sigpipe);
  ::sigaddset(&sigpipe, SIGPIPE);
  sigset_t pending;
  ::sigpending(&pending);
  const bool was_pending = ::sigismember(&pending, SIGPIPE) == 1;
  sigset_t old_mask;
  ::pthread_sigmask(SIG_BLOCK, &sigpipe, &old_mask);
  const ssize_t n = ::write(fd, data, size);
  const int error = errno;
  if (n < 0 && error == EPIPE && !was_pending) {
    const timespec zero{};
    while (::sigtimedwait(&sigpipe, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  errno = error;
  return n;
}

void EndRobotsAndDie(int signal) {
  const int saved = errno;
  KillEveryRobot();
  // SA_RESETHAND has put the default action back; the signal is delivered
  // again once the handler returns.
  ::raise(signal);
  errno = saved;
}

}  // namespace

void ErrorLog::Append(std::string_view bytes) {
  text_.append(bytes);
  if (text_.size() > 2 * KEPT_BYTES) {
    const std::size_t drop = text_.size() - KEPT_BYTES;
    text_.erase(0, drop);
    trimmed_ += drop;
  }
}

std::string_view ErrorLog::Kept() const {
  std::string_view kept = text_;
  if (kept.size() > KEPT_BYTES) kept.remove_prefix(kept.size() - KEPT_BYTES);
  return kept;
}

std::uint64_t ErrorLog::LeftOut() const {
  return trimmed_ + (text_.size() > KEPT_BYTES ? text_.size() - KEPT_BYTES : 0);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  if (argv.empty()) throw std::invalid_argument("a robot's command has at least one word");
  BecomeSubreaper();
  Pipe input;
  Pipe output;
  Pipe error;

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, error.write, STDERR_FILENO);
  // Every descriptor is close-on-exec where this process makes it; this
  // also closes those a library made without the flag.
  ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setflags(
      &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t signals;
  ::sigemptyset(&signals);
  ::posix_spawnattr_setsigmask(&attributes, &signals);
  ::sigfillset(&signals);
  ::posix_spawnattr_setsigdefault(&attributes, &signals);

  int failed;
  bool registered = false;
  {
    const std::lock_guard lock(g_registry_mutex);
    failed = ::posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), environ);
    if (failed == 0) registered = Register(pid_);
  }
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    pid_ = -1;
    throw StartError(CannotStartMessage(argv.front(), failed));
  }
  if (!registered || (pidfd_ = PidfdOpen(pid_)) < 0) {
    const int reason = registered ? errno : EAGAIN;
    ::kill(-pid_, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED);
    Unregister(pid_);
    throw std::system_error(reason, std::generic_category(), "a robot cannot be watched");
  }
  in_ = input.TakeWrite();
  out_ = output.TakeRead();
  err_ = error.TakeRead();
  for (const int fd : {in_, out_, err_}) SetNonBlocking(fd);
}

ChildProcess::~ChildProcess() {
  Kill();
  CloseAll();
}

void ChildProcess::Write(std::string_view bytes) {
  if (in_ < 0 || close_when_written_) return;
  queued_.append(bytes);
  WriteReady();
}

void ChildProcess::WriteReady() {
  while (in_ >= 0 && WritePending()) {
    const ssize_t n =
        WriteWithoutSigpipe(in_, queued_.data() + written_, queued_.size() - written_);
    if (n > 0) {
      written_ += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      break;
    } else {
      input_broken_ = true;
      CloseFd(in_);
    }
  }
  if (!WritePending() || in_ < 0) {
    queued_.clear();
    written_ = 0;
    if (close_when_written_) CloseFd(in_);
  } else if (written_ > queued_.size() / 2) {
    queued_.erase(0, written_);
    written_ = 0;
  }
}

void ChildProcess::CloseInput() {
  close_when_written_ = true;
  WriteReady();
}

std::string ChildProcess::ReadOutput() {
  std::string got;
  char buffer[16384];
  while (out_ >= 0 && got.size() < 4 * sizeof buffer) {
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
      // A short read took all there was; the next poll says when there is more.
      if (static_cast<std::size_t>(n) < sizeof buffer) break;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      break;
    } else {
      CloseFd(out_);
    }
  }
  return got;
}

void ChildProcess::ReadErrors() {
  char buffer[16384];
  // Bounded, so that a robot writing without end cannot keep the caller here.
  for (int reads = 0; err_ >= 0 && reads < 64; ++reads) {
    const ssize_t n = ::read(err_, buffer, sizeof buffer);
    if (n > 0) {
      errors_.Append({buffer, static_cast<std::size_t>(n)});
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      break;
    } else {
      CloseFd(err_);
    }
  }
}

std::optional<ChildExit> ChildProcess::Exit() {
  if (exit_ || reaped_ || pid_ < 0) return exit_;
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
    if (info.si_pid == pid_) exit_ = ExitOf(info);
  } else if (errno == ECHILD) {
    // Reaped by someone else in this process, who took its status with it.
    exit_ = ChildExit{-1, 0};
    reaped_ = true;
    Unregister(pid_);
  }
  return exit_;
}

bool ChildProcess::Poll(std::chrono::steady_clock::time_point deadline, bool until_output) {
  bool output = false;
  for (;;) {
    if ((until_output && (output || out_ < 0)) || exit_) return output;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return output;
    std::array<pollfd, 4> fds{};
    nfds_t count = 0;
    const auto watch = [&](int fd, short events) {
      if (fd >= 0) fds[count++] = {fd, events, 0};
    };
    watch(out_, POLLIN);
    watch(err_, POLLIN);
    watch(WritePending() ? in_ : -1, POLLOUT);
    watch(PidFd(), POLLIN);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1000000000),
                           static_cast<long>(ns % 1000000000)};
    if (::ppoll(fds.data(), count, &timeout, nullptr) < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "ppoll");
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == out_) {
        output = true;
      } else if (fds[i].fd == err_) {
        ReadErrors();
      } else if (fds[i].fd == in_) {
        WriteReady();
      } else if (fds[i].fd == pidfd_) {
        Exit();
      }
    }
    if (!until_output && output) {
      ReadOutput();  // dropped: the caller waits for the end alone
      output = false;
    }
  }
}

std::string ChildProcess::WaitForOutput(std::chrono::steady_clock::time_point deadline) {
  return Poll(deadline, true) || exit_ ? ReadOutput() : std::string();
}

bool ChildProcess::WaitForExit(std::chrono::steady_clock::time_point deadline) {
  Poll(deadline, false);
  return exit_.has_value();
}

void ChildProcess::Signal(int signal) {
  // The descendants are listed before the group is signalled, while their
  // parents still live to name them; a program that has ended has none, its
  // children came back to this process. A pid read here could be taken by a
  // new process before the signal only after the system handed out every
  // other.
  const std::vector<pid_t> descendants = exit_ ? std::vector<pid_t>() : Descendants(pid_);
  ::kill(-pid_, signal);
  for (const pid_t pid : descendants) ::kill(pid, signal);
}

void ChildProcess::Terminate() {
  if (!reaped_ && pid_ > 0) Signal(SIGTERM);
}

void ChildProcess::Kill() {
  if (reaped_ || pid_ < 0) return;
  {
    // Unregistered and reaped under the lock, so that EndOrphans() in
    // another thread never takes the program for an orphan; unregistered
    // before it is reaped, so that the ending signals' handler never
    // signals a group id that is free again.
    const std::lock_guard lock(g_registry_mutex);
    Signal(SIGKILL);
    Unregister(pid_);
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED) != 0 && errno == EINTR) {
    }
    if (!exit_ && info.si_pid == pid_) exit_ = ExitOf(info);
    reaped_ = true;
  }
  EndOrphans();
  ReadErrors();
  CloseAll();
}

void ChildProcess::End(std::chrono::milliseconds grace) {
  Terminate();
  WaitForExit(std::chrono::steady_clock::now() + grace);
  Kill();
}

void ChildProcess::CloseAll() {
  for (int* fd : {&in_, &out_, &err_, &pidfd_}) CloseFd(*fd);
  queued_.clear();
  written_ = 0;
}

void KillEveryRobot() noexcept {
  for (const std::atomic<pid_t>& slot : g_robots) {
    if (const pid_t pid = slot.load(); pid > 0) ::kill(-pid, SIGKILL);
  }
}

void InstallRobotEndingHandlers() {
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
      std::min<rlim_t>((limit.rlim_cur - RESERVED) / PER_ROBOT, MAX_ROBOTS));
}

}  // namespace robot
