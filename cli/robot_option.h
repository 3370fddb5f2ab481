// The --robot option that both programs take: one check of its command, so
// that the window and the runner refuse the same commands in the same words.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cli/options.h"

namespace cli {

// What an empty command means: the window's built-in robot, or for the
// runner, which needs a program, nothing it can run.
enum class EmptyCommand { BuiltInRobot, Refused };

// Whether a command splits into words as a shell splits them (the robot
// room's SplitCommand, which this layer does not see).
using CommandSplits = std::function<bool(std::string_view command)>;

// Keeps a command that `splits` takes, and with EmptyCommand::BuiltInRobot
// also ''; refuses one without a word with "takes a command that is not
// empty", and any other with "takes a command with its quotes closed and no
// backslash at its end".
Take RobotCommand(std::string& target, EmptyCommand empty, CommandSplits splits);

}  // namespace cli
