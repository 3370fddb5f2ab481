// A robot's resource limits, and the messages of the faults they give.
#include "robot/limits.h"

#include <sys/resource.h>

namespace robot {

namespace {

constexpr std::uint64_t MIB = 1024 * 1024;

rlim_t Bytes(std::uint64_t mib) {
  return mib >= RLIM_INFINITY / MIB ? RLIM_INFINITY : static_cast<rlim_t>(mib * MIB);
}

// Never above the hard limit in force, which only a privileged process may
// raise.
bool Set(int resource, rlim_t soft, rlim_t hard) noexcept {
  rlimit now{};
  if (::getrlimit(resource, &now) == 0 && now.rlim_max != RLIM_INFINITY) {
    if (hard == RLIM_INFINITY || hard > now.rlim_max) hard = now.rlim_max;
    if (soft == RLIM_INFINITY || soft > hard) soft = hard;
  }
  const rlimit limit{soft, hard};
  return ::setrlimit(resource, &limit) == 0;
}

}  // namespace

std::string MemoryLimitMessage(std::uint64_t mib) {
  return "The robot used more than " + std::to_string(mib) + " MiB of memory.";
}

std::string ProcessLimitMessage(std::uint64_t processes) {
  return "The robot tried to run more than " + std::to_string(processes) + " processes at once.";
}

std::string CpuLimitMessage(std::uint64_t seconds) {
  return "The robot used more than " + std::to_string(seconds) + " seconds of processor time.";
}

std::string FileSizeLimitMessage(std::uint64_t mib) {
  return "The robot tried to write a file larger than " + std::to_string(mib) + " MiB.";
}

bool SetResourceLimits(const Limits& limits, bool address_space) noexcept {
  bool set = Set(RLIMIT_CORE, 0, 0);
  set = Set(RLIMIT_FSIZE, Bytes(limits.file_mib), Bytes(limits.file_mib)) && set;
  const auto files = static_cast<rlim_t>(limits.open_files);
  set = Set(RLIMIT_NOFILE, files, files) && set;
  // SIGXCPU at the limit, which a program may catch to say so; SIGKILL a
  // second later for one that does not end by it.
  const auto seconds = static_cast<rlim_t>(limits.cpu_seconds);
  set = Set(RLIMIT_CPU, seconds, seconds + 1) && set;
  if (address_space)
    set = Set(RLIMIT_AS, Bytes(limits.memory_mib), Bytes(limits.memory_mib)) && set;
  return set;
}

}  // namespace robot
