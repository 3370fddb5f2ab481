// The robot's child process: posix_spawn without a shell, non-blocking pipes,
// a pidfd for its exit, and its reaping.
#include "robot/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>  // pthread_sigmask
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>  // SYS_pidfd_open
#include <sys/wait.h>
#include <time.h>  // timespec
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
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

// The attributes of a robot's start, destroyed however the start ends; each
// call's failure is thrown.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    Check(::posix_spawn_file_actions_init(&actions));
    if (const int error = ::posix_spawnattr_init(&attributes); error != 0) {
      ::posix_spawn_file_actions_destroy(&actions);
      Fail(error, "posix_spawnattr_init");
    }
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  static void Check(int error) {
    if (error != 0) Fail(error, "posix_spawn attributes");
  }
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

// How many robots the thread has, and whether SIGPIPE was blocked in it
// before the first.
thread_local int t_robots = 0;
thread_local bool t_sigpipe_was_blocked = false;

sigset_t SigpipeSet() {
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, SIGPIPE);
  return set;
}

// Takes the SIGPIPE that a write to a closed pipe left pending in this
// thread, where it is blocked.
void TakeSigpipe() {
  const sigset_t sigpipe = SigpipeSet();
  const timespec zero{};
  while (::sigtimedwait(&sigpipe, nullptr, &zero) < 0 && errno == EINTR) {
  }
}

}  // namespace

ChildProcess::SigpipeHeld::SigpipeHeld() {
  if (t_robots++ > 0) return;
  const sigset_t sigpipe = SigpipeSet();
  sigset_t old_mask;
  ::pthread_sigmask(SIG_BLOCK, &sigpipe, &old_mask);
  t_sigpipe_was_blocked = ::sigismember(&old_mask, SIGPIPE) == 1;
}

ChildProcess::SigpipeHeld::~SigpipeHeld() {
  if (--t_robots > 0 || t_sigpipe_was_blocked) return;
  // A SIGPIPE of another write of this thread's meanwhile is delivered now.
  const sigset_t sigpipe = SigpipeSet();
  ::pthread_sigmask(SIG_UNBLOCK, &sigpipe, nullptr);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& folder) {
  if (argv.empty()) throw std::invalid_argument("a robot's command has at least one word");
  Pipe input;
  Pipe output;
  Pipe error;

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const std::vector<std::string> environment = tree_.Environment();
  std::vector<char*> env;
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);

  // This side's ends only: the robot's stay blocking, as programs expect.
  for (const int fd : {input.write, output.read, error.read}) SetNonBlocking(fd);
  SpawnSetup setup;
  SpawnSetup::Check(::posix_spawn_file_actions_adddup2(&setup.actions, input.read, STDIN_FILENO));
  SpawnSetup::Check(
      ::posix_spawn_file_actions_adddup2(&setup.actions, output.write, STDOUT_FILENO));
  SpawnSetup::Check(::posix_spawn_file_actions_adddup2(&setup.actions, error.write, STDERR_FILENO));
  // Every descriptor is close-on-exec where this process makes it; this
  // also closes those a library made without the flag.
  SpawnSetup::Check(::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1));
  if (!folder.empty())
    SpawnSetup::Check(::posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str()));
  SpawnSetup::Check(::posix_spawnattr_setflags(
      &setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  SpawnSetup::Check(::posix_spawnattr_setpgroup(&setup.attributes, 0));
  sigset_t signals;
  ::sigemptyset(&signals);
  SpawnSetup::Check(::posix_spawnattr_setsigmask(&setup.attributes, &signals));
  ::sigfillset(&signals);
  SpawnSetup::Check(::posix_spawnattr_setsigdefault(&setup.attributes, &signals));

  const int failed =
      ::posix_spawnp(&pid_, args[0], &setup.actions, &setup.attributes, args.data(), env.data());
  if (failed != 0) {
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
    tree_.Release();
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

void ChildProcess::Terminate() {
  if (!reaped_ && pid_ > 0) tree_.Signal(SIGTERM);
}

void ChildProcess::Kill() {
  if (reaped_ || pid_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + KILL_BOUND;
  tree_.Signal(SIGKILL);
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
