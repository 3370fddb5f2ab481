// The program word of commands for the usual interpreters, and the names of
// robots side by side: taken as written, learnt, by file, or numbered.
#include "robot/robot_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "robot/command.h"

namespace {

using Kind = robot::NameEntry::Kind;

std::vector<std::string> WordsOf(const std::string& command) {
  return robot::SplitCommand(command).words;
}

TEST(RobotNameTest, FindsTheProgramWordPastTheInterpreterAndItsOptions) {
  const struct {
    const char* command;
    std::size_t index;
    bool file;
  } cases[] = {
      {"./robot --fast", 0, true},
      {"least_visited", 0, true},
      {"python3 dfs.py", 1, true},
      // The version after the name, a path to the interpreter, and options
      // whose value is a word of its own.
      {"python3.12 -u -X dev alice/robot.py --fast", 4, true},
      {"/usr/bin/python3 -W ignore r.py", 3, true},
      {"python3 -Wignore r.py", 2, true},
      {"python3 -m robots.dfs", 2, false},
      {"python3 -- -odd.py", 2, true},
      {"perl -w robot.pl", 2, true},
      {"ruby -I lib robot.rb", 3, true},
      {"node --require ./hook.js robot.js", 3, true},
      {"node --max-old-space-size=64 robot.js", 2, true},
      {"bash -e -o pipefail robot.sh", 4, true},
      {"sh +x robot.sh", 2, true},
      {"lua5.4 -e 'x = 1' robot.lua", 3, true},
      {"php -d memory_limit=64M -f robot.php", 4, true},
      {"java -cp lib Robot", 3, false},
      {"java -jar robot.jar", 2, true},
      // A program given inline, or none after the options: the interpreter.
      {"python3 -c 'import robot'", 0, true},
      {"perl -e 'print 1' robot.pl", 0, true},
      {"python3 -u", 0, true},
      {"python3", 0, true},
      // Names that only look like an interpreter's.
      {"pythonista robot.py", 0, true},
      {"./python3-robot robot.py", 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(robot::FindProgramWord(WordsOf(c.command)), (robot::ProgramWord{c.index, c.file}))
        << c.command;
  }
}

TEST(RobotNameTest, NamesTheProgramFileAsTheWindowsTitleShowsIt) {
  const struct {
    const char* command;
    const char* name;
  } cases[] = {
      {"python3 dfs.py", "dfs.py"},
      {"python3 /home/class/alice/robot.py", "robot.py"},
      {"./robot", "robot"},
      {"'./my robot' --fast", "my robot"},
      {"java -cp lib Robot", "Robot"},
      {"python3 -m robots.dfs", "robots.dfs"},
      // Nothing to name for a command that does not split.
      {"python3 'dfs.py", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(robot::ProgramFileName(c.command), c.name) << c.command;
}

robot::NameEntry Listed(const std::string& name, const std::string& origin) {
  return {.kind = Kind::Listed, .name = name, .origin = origin};
}

robot::NameEntry Program(const std::string& ready, const std::string& command) {
  return {.kind = Kind::Program, .name = ready, .command = command, .words = WordsOf(command)};
}

const robot::NameEntry BUILT_IN{.kind = Kind::BuiltIn};

TEST(RobotNameTest, NamesRobotsInOneNamespaceInTheirOrder) {
  const struct {
    const char* what;
    std::vector<robot::NameEntry> entries;
    std::vector<std::string> names;
    std::size_t renamed;  // how many programs took a number
  } cases[] = {
      {"ready names as given",
       {Program("Flood fill", "python3 flood_fill.py"), Program("Wall", "./wall")},
       {"Flood fill", "Wall"},
       0},
      {"no ready name: the script's file, not the interpreter's",
       {Program("", "python3 alice/robot.py"), Program("", "python3 -u dfs.py")},
       {"robot.py", "dfs.py"},
       0},
      {"two programs of one file name: each with its folder",
       {Program("", "python3 alice/robot.py"), Program("", "python3 /class/bob/robot.py"),
        Program("", "python3 dfs.py")},
       {"alice/robot.py", "bob/robot.py", "dfs.py"},
       0},
      {"one file name and no folder to tell them apart",
       {Program("", "python3 ./robot.py"), Program("", "python3 robot.py")},
       {"robot.py", "robot.py-2"},
       1},
      {"a ready name beside a file name of the same text",
       {Program("", "./dfs"), Program("dfs", "python3 other.py")},
       {"dfs", "dfs-2"},
       1},
      {"the list's name wins, before or after the program",
       {Program("alice", "./a"), Listed("alice", "class.txt:1"), Program("alice", "./b")},
       {"alice-2", "alice", "alice-3"},
       2},
      {"a number the list has taken is passed over",
       {Listed("x-2", "class.txt:1"), Program("x", "./a"), Program("x", "./b")},
       {"x-2", "x", "x-3"},
       1},
      {"built-in is kept for the built-in robot, given or not",
       {Program("built-in", "./a"), BUILT_IN, Program("built-in", "./b")},
       {"built-in-2", "built-in", "built-in-3"},
       2},
  };
  for (const auto& c : cases) {
    const robot::Names named = robot::NameRobots(c.entries);
    EXPECT_EQ(named.error, "") << c.what;
    EXPECT_EQ(named.names, c.names) << c.what;
    EXPECT_EQ(named.messages.size(), c.renamed) << c.what;
  }
}

TEST(RobotNameTest, SaysWhichRobotWasRenamedAndWhy) {
  const robot::Names named = robot::NameRobots(
      {Listed("Flood fill", "class.txt:4"), Program("Flood fill", "python3 b/flood.py")});
  EXPECT_EQ(named.messages,
            std::vector<std::string>{"the robot 'python3 b/flood.py' is named \"Flood fill-2\", "
                                     "as \"Flood fill\" is taken"});
}

TEST(RobotNameTest, RefusesListedNamesThatCannotBeTakenAsWritten) {
  const struct {
    std::vector<robot::NameEntry> entries;
    const char* error;
  } cases[] = {
      {{Listed("alice", "a.txt:2"), Program("", "./x"), Listed("alice", "b.txt:7")},
       "b.txt:7: alice is named twice, first at a.txt:2"},
      {{BUILT_IN, Listed("built-in", "a.txt:3")}, "a.txt:3: built-in is the built-in robot's name"},
  };
  for (const auto& c : cases) {
    const robot::Names named = robot::NameRobots(c.entries);
    EXPECT_EQ(named.error, c.error);
    EXPECT_TRUE(named.names.empty()) << c.error;
  }
}

}  // namespace
