// The runner's exit statuses, the same for every mode, and which of them a
// batch with several causes ends with.
#pragma once

namespace runner {

enum ExitStatus : int {
  EXIT_COMPLETED = 0,     // every maze completed, the set written, the files fine
  EXIT_FAILED = 1,        // a file unread or unwritten, a bad argument, output lost
  EXIT_TICK_LIMIT = 2,    // a run reached the tick limit
  EXIT_ROBOT_FAILED = 3,  // a robot failed on some maze
};

// The status for both causes: a failure first, then a robot's failure, then
// the tick limit, so that the status names what most needs a look.
constexpr ExitStatus Worse(ExitStatus a, ExitStatus b) {
  const auto rank = [](ExitStatus status) {
    switch (status) {
      case EXIT_COMPLETED:
        return 0;
      case EXIT_TICK_LIMIT:
        return 1;
      case EXIT_ROBOT_FAILED:
        return 2;
      case EXIT_FAILED:
        return 3;
    }
    return 3;
  };
  return rank(a) >= rank(b) ? a : b;
}

}  // namespace runner
