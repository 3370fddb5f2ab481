// Tests of the splitting of a robot's command into words.
#include "robot/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace robot {
namespace {

TEST(CommandTest, SplitsACommandAsAShellWould) {
  const struct {
    std::string command;
    std::vector<std::string> words;
  } cases[] = {
      {"robot", {"robot"}},
      {"  python3\trobot.py  --fast \n", {"python3", "robot.py", "--fast"}},
      {"'my robot' arg", {"my robot", "arg"}},
      {"a'b'c \"d\"e", {"abc", "de"}},
      {"'' \"\"", {"", ""}},  // empty words are words
      {"'it''s' \"it's\"", {"its", "it's"}},
      {"'no \\escapes $HOME'", {"no \\escapes $HOME"}},
      {"\"\\$ \\` \\\" \\\\ \\n\"", {"$ ` \" \\ \\n"}},  // backslash rules in double quotes
      {"a\\ b \\'c\\\" \\\\", {"a b", "'c\"", "\\"}},    // outside quotes
      {"one\\\ntwo", {"onetwo"}},                        // a line joined
      {"\"one\\\ntwo\"", {"onetwo"}},
      {"$HOME ~/r *.py a;b a|b >out #c", {"$HOME", "~/r", "*.py", "a;b", "a|b", ">out", "#c"}},
  };
  for (const auto& c : cases) {
    const CommandWords split = SplitCommand(c.command);
    EXPECT_EQ(split.error, "") << c.command;
    EXPECT_EQ(split.words, c.words) << c.command;
  }
}

TEST(CommandTest, RefusesACommandThatDoesNotSplit) {
  const struct {
    std::string command;
    std::string error;
  } cases[] = {
      {"robot 'open", "The robot's command has a single quote that is not closed."},
      {"robot \"open", "The robot's command has a double quote that is not closed."},
      {"robot \"open\\\"", "The robot's command has a double quote that is not closed."},
      {"robot \\", "The robot's command ends with a backslash."},
      {"", "The robot's command is empty."},
      {" \t\n", "The robot's command is empty."},
  };
  for (const auto& c : cases) {
    const CommandWords split = SplitCommand(c.command);
    EXPECT_EQ(split.error, c.error) << c.command;
    EXPECT_TRUE(split.words.empty()) << c.command;
  }
}

}  // namespace
}  // namespace robot
