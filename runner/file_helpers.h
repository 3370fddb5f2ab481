// The runner's helpers for the folders it writes into.
#pragma once

#include <ostream>
#include <string>

namespace runner {

// Makes the folder `dir` and its parents where missing. False, with a
// message on `err`, when that fails or something else of that name is in
// the way.
bool MakeFolder(const std::string& dir, std::ostream& err);

}  // namespace runner
