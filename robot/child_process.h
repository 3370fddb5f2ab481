// A robot program in a child process of its own group: started directly,
// talked to over non-blocking pipes, its exit seen through a pidfd, and
// ended with its process tree.
#pragma once

#include <sys/types.h>  // pid_t

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "robot/error_log.h"
#include "robot/limits.h"
#include "robot/process_tree.h"
#include "robot/sigpipe.h"

namespace robot {

// How the program ended: its exit status, or the signal that ended it.
struct ChildExit {
  int status = 0;
  int signal = 0;  // 0 when it exited
  friend bool operator==(const ChildExit&, const ChildExit&) = default;
};

// A program that cannot be started; what() is the fault's message
// ("The robot cannot be started: PROGRAM: No such file or directory.").
class StartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One robot program. The program is found as execvp finds it (a name without
// a slash on PATH) and started without a shell, in a process group of its
// own, with default signal dispositions, an empty signal mask, exactly three
// descriptors (pipes for its standard input, output and error), this
// process's environment with its tree's mark (ProcessTree), in its tree's
// cgroup where it has one, under its Limits, and with SIGKILL as the signal
// it gets when the thread that made it ends: a robot never outlives the
// program that runs it, killed or crashed.
//
// For an event loop: watch InputFd() for writing while WritePending(), and
// OutputFd(), ErrorFd() and PidFd() for reading, then call WriteReady(),
// ReadOutput(), ReadErrors() or Exit(); none of them blocks. A descriptor
// that is closed, and PidFd() once the exit has been seen, reads -1 and must
// no longer be watched. For the runner, WaitForOutput() and WaitForExit()
// block up to a deadline.
//
// Ending (see EndingSteps for the order): Terminate() sends SIGTERM, Kill()
// SIGKILL and reaps, each to the program and its whole tree; no wait is
// without a bound. The destructor kills and reaps whatever is still there.
// While an object lives, SIGPIPE is held back in the thread that made it, so
// that a robot that closed its input gives EPIPE instead of a signal that
// ends the process. Not thread-safe: one thread uses one object.
class ChildProcess {
 public:
  // Throws StartError when the program cannot be started, and
  // std::system_error when a pipe, a pidfd or the start's attributes cannot
  // be made. A `folder` is the program's working folder (a relative program
  // name is then relative to it); empty, this process's.
  explicit ChildProcess(const std::vector<std::string>& argv, const Limits& limits = {},
                        const std::string& folder = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The program's process id, which is also its process group's id.
  pid_t Pid() const { return pid_; }

  int InputFd() const { return in_; }
  int OutputFd() const { return out_; }
  int ErrorFd() const { return err_; }
  int PidFd() const { return exit_ ? -1 : pidfd_; }

  // Queues `bytes` and writes what the pipe takes now.
  void Write(std::string_view bytes);
  void WriteReady();
  bool WritePending() const { return written_ < queued_.size(); }
  // The robot closed its standard input; what was queued is dropped.
  bool InputBroken() const { return input_broken_; }
  // Looks whether the robot closed its standard input while nothing was
  // written to it; InputBroken() then says so.
  void CheckInput();
  // Closes the robot's standard input once the queued bytes are written;
  // what is written after is dropped.
  void CloseInput();

  // What the robot has written to its standard output, as far as it can be
  // read now; empty when nothing is ready.
  std::string ReadOutput();
  bool OutputClosed() const { return out_ < 0; }
  // Drains the robot's standard error into Errors().
  void ReadErrors();
  const ErrorLog& Errors() const { return errors_; }

  // The program's exit once it has ended, without reaping it: until it is
  // reaped its process group id cannot be taken by another process.
  std::optional<ChildExit> Exit();
  // The exit as far as this process has seen it already, without asking
  // the system again.
  std::optional<ChildExit> SeenExit() const { return exit_; }

  // The processor time the program itself used, once it has ended.
  std::chrono::milliseconds CpuTime() const { return cpu_time_; }

  // Blocks until the robot writes to its standard output, closes it or ends,
  // or until `deadline`, writing what is queued and draining its standard
  // error meanwhile; returns what it wrote.
  std::string WaitForOutput(std::chrono::steady_clock::time_point deadline);
  // Blocks until the program ends or `deadline`; true when it has ended.
  bool WaitForExit(std::chrono::steady_clock::time_point deadline);

  void Terminate();
  // Waits up to KILL_BOUND for the program to be reaped and for its tree to
  // be empty.
  void Kill();
  static constexpr std::chrono::milliseconds KILL_BOUND{1000};
  // Nothing of the program and its tree is left.
  bool Gone() const { return reaped_ && tree_.Empty(); }
  const ProcessTree& Tree() const { return tree_; }

 private:
  bool Poll(std::chrono::steady_clock::time_point deadline, bool until_output);
  void CloseAll();

  SigpipeHeld sigpipe_held_;
  ProcessTree tree_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string queued_;
  std::size_t written_ = 0;
  bool close_when_written_ = false;
  bool input_broken_ = false;
  std::optional<ChildExit> exit_;
  std::chrono::milliseconds cpu_time_{0};
  bool reaped_ = false;
  ErrorLog errors_;
};

}  // namespace robot
