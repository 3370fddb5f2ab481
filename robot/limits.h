// The limits every robot program runs under, and the words of the faults a
// robot that reaches one of them ends with.
#pragma once

#include <cstdint>
#include <string>

namespace robot {

// What a robot may use. Memory and processes are held by a cgroup of the
// robot's own where one can be made (ProcessTree); without one, memory falls
// back to the address-space limit and processes are not bounded. The rest
// are the program's own resource limits, which its descendants inherit.
// Core dumps are always off.
struct Limits {
  std::uint64_t memory_mib = 1024;  // the tree's memory, or each process's address space
  std::uint64_t processes = 256;    // processes of the tree at once
  std::uint64_t cpu_seconds = 300;  // processor time of each process
  std::uint64_t file_mib = 64;      // the largest file it may write
  std::uint64_t open_files = 256;   // descriptors of each process
  friend bool operator==(const Limits&, const Limits&) = default;
};

std::string MemoryLimitMessage(std::uint64_t mib);
std::string ProcessLimitMessage(std::uint64_t processes);
std::string CpuLimitMessage(std::uint64_t seconds);
std::string FileSizeLimitMessage(std::uint64_t mib);

// Sets the resource limits of `limits` on the calling process; memory as its
// address space only when `address_space` (no memory cgroup holds it).
// Async-signal-safe, for a child between fork and exec; false when one
// cannot be set.
bool SetResourceLimits(const Limits& limits, bool address_space) noexcept;

}  // namespace robot
