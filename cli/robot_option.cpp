// The check of a --robot command.
#include "cli/robot_option.h"

#include <optional>
#include <utility>

namespace cli {

Take RobotCommand(std::string& target, EmptyCommand empty, CommandSplits splits) {
  return [&target, empty,
          splits = std::move(splits)](const std::string& value) -> std::optional<std::string> {
    const bool built_in = value.empty() && empty == EmptyCommand::BuiltInRobot;
    if (!built_in && value.find_first_not_of(" \t\n") == std::string::npos) {
      return "takes a command that is not empty";
    }
    if (!built_in && !splits(value)) {
      return "takes a command with its quotes closed and no backslash at its end";
    }
    target = value;
    return std::nullopt;
  };
}

}  // namespace cli
