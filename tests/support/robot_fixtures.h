// The path of a robot program among the tests' fixtures; a test target that
// includes this defines KESTRUNE_ROBOT_FIXTURES as their folder.
#pragma once

#include <string>

namespace test_support {

inline std::string Fixture(const std::string& name) { return KESTRUNE_ROBOT_FIXTURES "/" + name; }

}  // namespace test_support
