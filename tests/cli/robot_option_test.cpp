// The --robot option's one check, as the window and the runner take it: the
// same commands refused in the same words, and '' the window's alone.
#include "cli/robot_option.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "robot/command.h"

namespace {

bool Splits(std::string_view command) { return robot::SplitCommand(command).error.empty(); }

TEST(RobotOptionTest, TakesWhatAShellSplitsAndEmptyOnlyForTheWindow) {
  const struct {
    const char* value;
    bool window;  // the window takes it
    bool runner;  // the runner takes it
  } cases[] = {
      {"python3 robot.py", true, true},
      {"'my robot'", true, true},
      {"", true, false},      // the window's built-in robot
      {"   ", false, false},  // no word at all
      {"'open", false, false},
      {"robot\\", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    for (const bool window : {true, false}) {
      std::string kept = "unset";
      std::vector<cli::Option> options{
          {.name = "robot",
           .value = "COMMAND",
           .take = cli::RobotCommand(
               kept, window ? cli::EmptyCommand::BuiltInRobot : cli::EmptyCommand::Refused,
               Splits)}};
      const cli::Parsed parsed = cli::Parse(options, {"--robot", c.value});
      if (window ? c.window : c.runner) {
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(kept, c.value);
      } else {
        const bool blank =
            std::string_view(c.value).find_first_not_of(' ') == std::string_view::npos;
        EXPECT_EQ(parsed.error,
                  std::string(blank ? "--robot takes a command that is not empty, not '"
                                    : "--robot takes a command with its quotes closed and "
                                      "no backslash at its end, not '") +
                      c.value + "'");
        EXPECT_EQ(kept, "unset");
      }
    }
  }
}

}  // namespace
