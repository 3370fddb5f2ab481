// The robot programs that `--new-robot` prints for a student to start from,
// one per language, built into the runner from examples/robots/templates/.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runner {

// Each language as `--new-robot` takes it ("python", "c", "cpp") with its
// program's text, byte for byte the file it was made from.
std::vector<std::pair<std::string, std::string_view>> RobotTemplates();

}  // namespace runner
