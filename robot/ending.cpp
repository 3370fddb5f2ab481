// The steps of a robot program's end.
#include "robot/ending.h"

namespace robot {

std::optional<EndingSteps::Clock::time_point> EndingSteps::Advance(ChildProcess& process,
                                                                   Clock::time_point now) {
  if (done_) return std::nullopt;
  const bool ended = process.Exit().has_value();
  if (!ended && now < next_) return next_;
  if (!ended && !terminated_) {
    process.Terminate();
    terminated_ = true;
    next_ = now + grace_;
    return next_;
  }
  process.Kill();
  done_ = true;
  return std::nullopt;
}

void EndProgram(ChildProcess& process, bool failed, std::chrono::milliseconds grace) {
  EndingSteps steps(failed, EndingSteps::Clock::now(), grace);
  while (const auto next = steps.Advance(process, EndingSteps::Clock::now())) {
    process.WaitForExit(*next);
  }
}

}  // namespace robot
