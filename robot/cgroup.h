// A cgroup of a robot's own: every process the robot starts is in it however
// it leaves its group, session or parent, and its memory and its number of
// processes are bounded there.
#pragma once

#include <sys/types.h>  // pid_t

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "robot/limits.h"

namespace robot {

// One robot's cgroup, made under this process's own: in the unified tree
// (cgroup v2) where its memory and pids controllers are delegated to this
// process, else in the v1 memory and pids hierarchies, each where it is
// mounted and writable. Emptied by the destructor, and kept for the next
// robot of this process or removed.
class RobotCgroup {
 public:
  // The test seam: with this variable set to anything but empty, no cgroup
  // is made, so that the fallbacks (the orphan sweep, the address-space
  // limit) are tested on a machine that has cgroups.
  static constexpr const char* NO_CGROUP_SEAM = "KESTRUNE_TESTING_NO_CGROUP";

  // A cgroup bounded by `limits`, or nullptr when none can be made here
  // (no controller, no right to write, or the seam).
  static std::unique_ptr<RobotCgroup> Make(const Limits& limits);
  ~RobotCgroup();
  RobotCgroup(const RobotCgroup&) = delete;
  RobotCgroup& operator=(const RobotCgroup&) = delete;

  bool HoldsMemory() const { return !memory_.empty(); }
  bool HoldsProcesses() const { return !pids_.empty(); }

  // Joins the calling process to the cgroup. Async-signal-safe, for a child
  // between fork and exec; false when it could not.
  bool JoinSelf() const noexcept;

  // The processes in it now.
  std::vector<pid_t> Pids() const;
  bool Empty() const { return Pids().empty(); }
  // Sends SIGKILL to every process in it, again while new ones appear (a
  // fork bomb, bounded by the process limit), a few rounds at most; true
  // when it saw the cgroup empty.
  bool KillAll() const;

  // The memory limit was reached and a process was killed for it.
  bool MemoryLimitReached() const;
  // A fork was refused for the process limit.
  bool ProcessLimitReached() const;

 private:
  RobotCgroup() = default;
  std::uint64_t OomKills() const;
  std::uint64_t RefusedForks() const;

  // Folders of the cgroup, one per hierarchy it is in (v2: one for both).
  std::string memory_;
  std::string pids_;
  bool unified_ = false;
  std::vector<int> join_fds_;  // cgroup.procs of each folder, opened for writing
  int slot_ = -1;              // in the table the ending signals' handler reads
  // The counters as the robot found them in a cgroup kept from another.
  std::uint64_t oom_kills_before_ = 0;
  std::uint64_t refused_forks_before_ = 0;
  std::optional<Limits> limits_;  // those written into it, once they all were
};

// Sends SIGKILL to every process in every robot cgroup of this process.
// Async-signal-safe, for a handler of the program's own ending.
void KillEveryCgroup() noexcept;

}  // namespace robot
