// The robot's child process: fork and exec without a shell, non-blocking pipes,
// a pidfd for its exit, and its reaping.
#include "robot/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>  // pthread_sigmask
#include <sched.h>    // clone
#include <signal.h>
#include <sys/prctl.h>    // PR_SET_PDEATHSIG
#include <sys/syscall.h>  // SYS_pidfd_open
#include <sys/wait.h>
#include <time.h>  // timespec
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>  // PATH_MAX
#include <cstdlib>  // getenv
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "robot/protocol.h"

namespace robot {

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

[[noreturn]] void Fail(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

// A pipe whose ends are close-on-exec and above the standard descriptors, so
// that a runner started with one of those closed still gives its robot three
// distinct ones.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) Fail(errno, "pipe2");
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
        Fail(error, "fcntl");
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

void SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) Fail(errno, "fcntl");
}

ChildExit ExitOf(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return {info.si_status, 0};
  return {0, info.si_status};
}

// The child's code runs on a stack of its own, which AddressSanitizer does
// not know: uninstrumented, so that it neither checks nor warns there.
#define KESTRUNE_CHILD_CODE __attribute__((no_sanitize_address))

// What the robot's process does between its clone and exec: only
// async-signal-safe calls that write nothing but its own stack, as it
// shares the parent's memory and the parent may have other threads. A
// failure is written to `report` as its errno and the child exits.
struct ChildSetup {
  const ProcessTree* tree;
  const Limits* limits;
  pid_t parent;
  int input, output, error, report;
  char* const* argv;
  char* const* envp;
  const char* path;      // PATH, for a program's name without a slash
  const char* start_in;  // the folder it starts in; null: this process's

  // As execvp, but a file that is neither a program nor a script is
  // refused (ENOEXEC) rather than handed to a shell.
  KESTRUNE_CHILD_CODE void Exec() const noexcept {
    const char* name = argv[0];
    if (std::strchr(name, '/') != nullptr) {
      ::execve(name, argv, envp);
      return;
    }
    const std::size_t length = std::strlen(name);
    char file[PATH_MAX];
    int reason = ENOENT;
    for (const char* folder = path;; ++folder) {
      const char* end = std::strchr(folder, ':');
      if (end == nullptr) end = folder + std::strlen(folder);
      const auto size = static_cast<std::size_t>(end - folder);
      if (size + length + 2 <= sizeof file) {
        std::size_t at = 0;
        if (size == 0) {
          file[at++] = '.';
        } else {
          std::memcpy(file, folder, size);
          at = size;
        }
        file[at++] = '/';
        std::memcpy(file + at, name, length + 1);
        ::execve(file, argv, envp);
        if (errno == EACCES) {
          reason = EACCES;
        } else if (errno != ENOENT && errno != ENOTDIR) {
          return;
        }
      }
      if (*end == '\0') break;
      folder = end;
    }
    errno = reason;
  }

  [[noreturn]] KESTRUNE_CHILD_CODE void Fail(int code) const noexcept {
    (void)!::write(report, &code, sizeof code);
    ::_exit(127);
  }

  [[noreturn]] KESTRUNE_CHILD_CODE void Run() const noexcept {
    // Every signal at its default before any is let through: a handler of
    // the parent's must never run here.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &default_action, nullptr);
    // Ended by the kernel when the thread that started it ends (with the
    // whole of Kestrune, killed or crashed); one that ended already is seen.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) Fail(errno);
    if (::getppid() != parent) ::_exit(127);
    if (::setpgid(0, 0) != 0) Fail(errno);
    if (!tree->JoinSelf()) Fail(errno);
    if (!SetResourceLimits(*limits, !tree->HoldsMemory())) Fail(errno);
    if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
        ::dup2(error, STDERR_FILENO) < 0) {
      Fail(errno);
    }
    // Every descriptor is close-on-exec where this process makes it; this
    // also closes those a library made without the flag. The report stays
    // until the exec closes it.
    if (report > STDERR_FILENO + 1)
      ::close_range(STDERR_FILENO + 1, static_cast<unsigned>(report - 1), 0);
    ::close_range(static_cast<unsigned>(report + 1), ~0U, 0);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (start_in != nullptr && ::chdir(start_in) != 0) Fail(errno);
    Exec();
    Fail(errno);
  }
};

constexpr std::size_t CHILD_STACK_BYTES = 256 * 1024;

// Every signal held back in this thread while it forks, so that none comes
// to the child before it has put the default actions back.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &saved_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Limits& limits,
                           const std::string& folder)
    : tree_(limits) {
  if (argv.empty()) throw std::invalid_argument("a robot's command has at least one word");
  Pipe input;
  Pipe output;
  Pipe error;
  Pipe report;

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const std::vector<std::string> environment = tree_.Environment();
  std::vector<char*> env;
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);

  // This side's ends only: the robot's stay blocking, as programs expect.
  for (const int fd : {input.write, output.read, error.read}) SetNonBlocking(fd);
  const char* path = std::getenv("PATH");
  const ChildSetup setup{&tree_,
                         &limits,
                         ::getpid(),
                         input.read,
                         output.write,
                         error.write,
                         report.write,
                         args.data(),
                         env.data(),
                         path != nullptr ? path : "/bin:/usr/bin",
                         folder.empty() ? nullptr : folder.c_str()};
  {
    // As posix_spawn does: the child shares this memory, on a stack of its
    // own, and this thread waits until it has exec'd or failed, so that
    // nothing of a large parent's memory is copied for a start. The stack
    // is the thread's, kept for its next start: as this thread waits, no
    // two children use it at once, and mapping, clearing and unmapping one
    // for every start costs more than the rest of the clone in a process
    // of many threads.
    thread_local const std::unique_ptr<char[]> stack(new char[CHILD_STACK_BYTES]);
    const SignalsHeld held;
    pid_ = ::clone([](void* arg)
                       KESTRUNE_CHILD_CODE -> int { static_cast<const ChildSetup*>(arg)->Run(); },
                   stack.get() + CHILD_STACK_BYTES, CLONE_VM | CLONE_VFORK | SIGCHLD,
                   const_cast<ChildSetup*>(&setup));
  }
  if (pid_ < 0) {
    pid_ = -1;
    Fail(errno, "clone");
  }
  CloseFd(report.write);
  int failed = 0;
  ssize_t got = 0;
  while ((got = ::read(report.read, &failed, sizeof failed)) < 0 && errno == EINTR) {
  }
  if (got > 0) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED) != 0 && errno == EINTR) {
    }
    pid_ = -1;
    throw StartError(CannotStartMessage(argv.front(), failed));
  }
  pidfd_ = PidfdOpen(pid_);
  const int reason = pidfd_ < 0 ? errno : EAGAIN;
  if (pidfd_ < 0 || !tree_.TakeIn(pid_, pidfd_)) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    tree_.Release();
    siginfo_t info{};
    // Killed while still in its own group: it cannot have held the signal off.
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED) != 0 && errno == EINTR) {
    }
    CloseFd(pidfd_);
    pid_ = -1;
    throw std::system_error(reason, std::generic_category(), "a robot cannot be watched");
  }
  in_ = input.TakeWrite();
  out_ = output.TakeRead();
  err_ = error.TakeRead();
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
    const ssize_t n = ::write(in_, queued_.data() + written_, queued_.size() - written_);
    if (n > 0) {
      written_ += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      break;
    } else {
      if (n < 0 && errno == EPIPE) TakeSigpipe();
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

void ChildProcess::CheckInput() {
  if (in_ < 0) return;
  pollfd watch{in_, 0, 0};
  if (::poll(&watch, 1, 0) == 1 && (watch.revents & (POLLERR | POLLHUP)) != 0) {
    input_broken_ = true;
    queued_.clear();
    written_ = 0;
    CloseFd(in_);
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
    if (info.si_pid == pid_) {
      exit_ = ExitOf(info);
      const long ticks = ::sysconf(_SC_CLK_TCK);
      if (ticks > 0) {
        cpu_time_ = std::chrono::milliseconds((info.si_utime + info.si_stime) * 1000 / ticks);
      }
    }
  } else if (errno == ECHILD) {
    // Reaped by someone else in this process, who took its status with it.
    exit_ = ChildExit{-1, 0};
    reaped_ = true;
    tree_.Release();
  }
  return exit_;
}

bool ChildProcess::Poll(std::chrono::steady_clock::time_point deadline, bool until_output) {
  bool output = false;
  // Ended, but its end is told to a tracer first: it is waited for by
  // asking again now and then rather than by its pidfd, readable already.
  bool held = false;
  for (;;) {
    if (held) Exit();
    if ((until_output && (output || out_ < 0)) || exit_) return output;
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return output;
    if (held)
      left = std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(10));
    std::array<pollfd, 4> fds{};
    nfds_t count = 0;
    const auto watch = [&](int fd, short events) {
      if (fd >= 0) fds[count++] = {fd, events, 0};
    };
    watch(out_, POLLIN);
    watch(err_, POLLIN);
    // Watched even with nothing to write: a closed read end shows as POLLERR.
    watch(in_, WritePending() ? POLLOUT : 0);
    watch(held ? -1 : PidFd(), POLLIN);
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
        if ((fds[i].revents & POLLOUT) != 0) WriteReady();
        if ((fds[i].revents & (POLLERR | POLLHUP)) != 0) CheckInput();
      } else if (fds[i].fd == pidfd_) {
        held = !Exit();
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

void ChildProcess::Terminate() {
  if (!reaped_ && pid_ > 0) tree_.Signal(SIGTERM);
}

void ChildProcess::Kill() {
  if (reaped_ || pid_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + KILL_BOUND;
  tree_.Signal(SIGKILL, exit_.has_value());
  // A robot whose end is held (a tracer of its own) is not waited for past
  // the bound; the destructor tries once more.
  if (!exit_) Poll(deadline, false);
  if (exit_) {
    // Released before it is reaped, so that the ending signals' handler
    // never signals a group id that is free again.
    tree_.Release();
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG) != 0 &&
           errno == EINTR) {
    }
    reaped_ = true;
  }
  tree_.EndBy(deadline);
  ReadErrors();
  if (reaped_) CloseAll();
}

void ChildProcess::CloseAll() {
  for (int* fd : {&in_, &out_, &err_, &pidfd_}) CloseFd(*fd);
  queued_.clear();
  written_ = 0;
}

}  // namespace robot
