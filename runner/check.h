// kestrune-sim --check: loads maze files and runs nothing, so that hand-made
// mazes can be put right before a run.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "runner/exit_status.h"

namespace runner {

// Loads each of `mazes` as a run would and writes to `out`, in their order,
// "FILE: fine" or one "FILE: line N: MESSAGE" for each line that did not
// convert; a file that cannot be read is said on `err`, as a run says it.
// Returns EXIT_FAILED when a file has a bad line or cannot be read, else
// EXIT_COMPLETED.
ExitStatus CheckMazes(const std::vector<std::string>& mazes, std::ostream& out, std::ostream& err);

}  // namespace runner
