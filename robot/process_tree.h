// The processes that descend from one robot program, and their ending: known
// by their parentage while their parents live and by a mark they inherit in
// their environment once they come back orphaned; nothing else is signalled.
#pragma once

#include <sys/types.h>  // pid_t

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "robot/cgroup.h"
#include "robot/limits.h"

namespace robot {

// One robot's tree of processes. Found through /proc: the robot's
// descendants whose parents live, and this process's children (orphans that
// came back, once KeepOrphans is on) that carry the robot's mark, were seen
// as its descendants before or are in its group. A descendant that drops the
// mark from its environment, leaves the group and loses its parent before it
// is seen is no longer known; a cgroup or a process namespace behind this
// same interface holds those too.
//
// Where a cgroup of the robot's own can be made (RobotCgroup), the tree is
// what that cgroup holds, whatever left the group, the session or its
// parent, and its memory and processes are bounded there; the parentage,
// the mark and the group are then only how orphans that came back are
// known to be reaped.
//
// The robot itself stays its parent's to reap (ChildProcess); the tree
// reaps the orphans it ends. Each tree is used by one thread, and no tree
// waits on another.
class ProcessTree {
 public:
  using Clock = std::chrono::steady_clock;

  // The environment variable that marks a robot's processes.
  static constexpr const char* MARK_VARIABLE = "KESTRUNE_ROBOT";
  // Robots that may be alive at once in one process.
  static constexpr std::size_t MAX_ROBOTS = 1024;

  // Makes this process the reaper of its robots' orphans, so that a
  // descendant whose parent ended can still be found and ended. For a
  // program that runs robots (the window, the runner), before the first.
  static void KeepOrphans();
  static bool KeepsOrphans();

  // A tree with a mark of its own, for a robot about to start, in a cgroup
  // bounded by `limits` where one can be made.
  explicit ProcessTree(const Limits& limits = {});
  ProcessTree(const ProcessTree&) = delete;
  ProcessTree& operator=(const ProcessTree&) = delete;
  ~ProcessTree();

  // "KESTRUNE_ROBOT=VALUE": the entry the robot's environment is given.
  const std::string& Mark() const { return mark_; }
  // `environ` without any mark of another tree, and this tree's mark.
  std::vector<std::string> Environment() const;

  // The robot's cgroup holds its memory and its processes.
  bool HoldsMemory() const { return cgroup_ && cgroup_->HoldsMemory(); }
  bool HoldsProcesses() const { return cgroup_ && cgroup_->HoldsProcesses(); }
  // Puts the calling process in the tree's cgroup, if it has one.
  // Async-signal-safe, for the robot between fork and exec.
  bool JoinSelf() const noexcept { return !cgroup_ || cgroup_->JoinSelf(); }
  // A limit of the cgroup was reached: a process killed for memory, a fork
  // refused for the process count.
  bool MemoryLimitReached() const { return cgroup_ && cgroup_->MemoryLimitReached(); }
  bool ProcessLimitReached() const { return cgroup_ && cgroup_->ProcessLimitReached(); }

  // Takes in the robot once it runs: its pid, also its group's id, and a
  // pidfd on it that stays the caller's. False when too many robots live
  // to be ended by the ending signals' handler.
  bool TakeIn(pid_t robot, int pidfd);
  // The robot is about to be reaped: its pid and group id may then be
  // another's, so neither is signalled again.
  void Release();

  // Sends `signal` to the robot itself and its group while it is not
  // released, and to every process known to descend from it. A robot that
  // `ended` (seen by a wait, not yet reaped) has no children left to list:
  // the kernel handed them on at its end.
  void Signal(int signal, bool ended = false);
  // Kills what is left of the tree but the robot, and reaps the orphans of
  // it, until nothing is left or `deadline`; true when nothing is left.
  bool EndBy(Clock::time_point deadline);
  // Nothing of the tree is left that this process can see.
  bool Empty() const;

 private:
  // This process's children that are known to be of the tree, the robot
  // aside: marked, seen as its descendants, or in its group.
  std::vector<pid_t> Orphans() const;

  std::unique_ptr<RobotCgroup> cgroup_;
  std::string mark_;
  std::vector<pid_t> seen_;  // descendants signalled while their parents lived
  pid_t robot_ = -1;
  int pidfd_ = -1;
  bool released_ = true;
};

// Sends SIGKILL to every robot, robot group and robot cgroup that is alive
// in this process and, once InstallRobotEndingHandlers has run, to the robots'
// orphans that came back and their groups. Async-signal-safe, for a handler
// of the program's own ending.
void KillEveryRobot() noexcept;

// Installs handlers for SIGINT, SIGTERM, SIGHUP and SIGPIPE that kill every
// robot (KillEveryRobot) and then end the process by the same signal, as it would have ended
// without them: output read by a command that stops early (`| head`) ends
// the process as ever, and its robots with it. A robot's own closed pipe
// raises no signal here (see ChildProcess::Write).
void InstallRobotEndingHandlers();

// Raises this process's soft limit on open descriptors to its hard limit and
// returns how many robots can then live at once.
std::size_t RaiseDescriptorLimit();

}  // namespace robot
