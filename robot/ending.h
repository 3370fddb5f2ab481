// How a robot program is ended, written once for the window (on its timers)
// and the runner (blocking with bounds).
#pragma once

#include <chrono>
#include <optional>

#include "robot/child_process.h"

namespace robot {

// The steps of a program's end, once the run has written `end` and closed
// its input: GRACE for it to end by itself (none after a fault), then
// SIGTERM to it and its tree, GRACE again, then SIGKILL to the same and its
// reaping; SIGKILL comes as soon as the program itself has ended.
class EndingSteps {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds GRACE{1000};

  EndingSteps(bool failed, Clock::time_point now, std::chrono::milliseconds grace = GRACE)
      : next_(failed ? now : now + grace), grace_(grace) {}

  // Takes the step due at `now` on `process`, if one is; when the next one
  // is due, or nothing once the program is ended and reaped.
  std::optional<Clock::time_point> Advance(ChildProcess& process, Clock::time_point now);
  bool Done() const { return done_; }
  // No more time to end by itself: SIGTERM is due at once.
  void Hurry(Clock::time_point now) {
    if (!terminated_ && now < next_) next_ = now;
  }

 private:
  Clock::time_point next_;
  std::chrono::milliseconds grace_;
  bool terminated_ = false;
  bool done_ = false;
};

// Every step, waiting for each on the program's descriptors.
void EndProgram(ChildProcess& process, bool failed,
                std::chrono::milliseconds grace = EndingSteps::GRACE);

}  // namespace robot
