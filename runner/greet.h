// The robots of --robot greeted before the mazes run, all at once, to learn
// the names they give with `ready`, and which of them cannot be started.
#pragma once

#include <string>
#include <vector>

#include "robot/program_robot.h"  // Containment
#include "robot/protocol.h"

namespace runner {

struct Greeting {
  std::string name;         // given with `ready`; empty when it gave none
  std::string start_error;  // not empty: it cannot be started, and why
};

// Starts every command of `commands` (each its words, at least one) at
// once, greets it, waits for its `ready` within limits.ready and ends it and
// everything it started; the greetings in the order of `commands`. A robot
// that does not answer, or answers wrongly, has no name and can be started.
// Each runs as `containment` says, as it will on the mazes.
std::vector<Greeting> GreetAll(const std::vector<std::vector<std::string>>& commands,
                               const robot::TimeLimits& limits,
                               const robot::Containment& containment = {});

}  // namespace runner
