// Which word of a robot's command is its program, the name a robot goes by
// until it gives its own with `ready`, and the names of many robots side by
// side.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace robot {

// The word of a command that is the robot's program. It is the first word,
// unless that word's file name, with any version after it ("python3.12",
// "lua5.4"), is one of the usual interpreters: python, pypy, perl, ruby,
// node, nodejs, sh, bash, dash, zsh, ksh, lua, luajit, php, Rscript, tclsh,
// java. Then it is the first word after the interpreter's options, the
// values of the options that take one in a word of their own skipped
// ("python3 -X dev robot.py", "java -cp lib Robot"), or the word after `--`.
// The word that names a file the interpreter opens is a `file`; a module
// (python -m), a class (java without -jar) or the interpreter itself, when the
// program is given inline (-c, -e, or no word after the options), is not.
struct ProgramWord {
  std::size_t index = 0;  // into the command's words
  bool file = true;
  friend bool operator==(const ProgramWord&, const ProgramWord&) = default;
};
// `words` is not empty.
ProgramWord FindProgramWord(const std::vector<std::string>& words);

// The program word's file name, the part after its last slash: "dfs.py" for
// `python3 dfs.py`, "robot" for `./robot`. `words` is not empty.
std::string ProgramFileName(const std::vector<std::string>& words);
// The same for a command as the user typed it; empty when it does not split
// into words (robot::SplitCommand).
std::string ProgramFileName(std::string_view command);

// The name kept for the built-in robot in a list of robots.
inline constexpr std::string_view BUILT_IN_NAME = "built-in";

// One robot of a list of robots, in the order of the command line.
struct NameEntry {
  enum class Kind {
    Listed,   // a class list's robot, named by the list
    Program,  // a program given by itself, named by `ready` or its file
    BuiltIn,  // the built-in robot, at most once
  };
  Kind kind = Kind::Program;
  // Listed: the list's name. Program: the name given with `ready`, empty
  // when it gave none.
  std::string name = {};
  // Listed: where the list names it ("FILE:LINE"), for the error.
  std::string origin = {};
  // Program: its command as given, for the messages, and in words (at least
  // one), for its program file.
  std::string command = {};
  std::vector<std::string> words = {};
};

// The names of `entries`, one namespace in their order. A listed robot's
// name is taken as written and BUILT_IN_NAME is the built-in robot's, both
// before any program is named; a program is named by `ready`, or else by its
// program file's name, with the name of the file's folder before it
// ("alice/robot.py") when another program named by its file has the same
// file name. A program whose name is already taken gets "-2" after it, or
// "-3" and on, whichever is free first, and one message (without the
// program's name, for standard error) says so. Two listed robots of one
// name, or a listed robot named BUILT_IN_NAME, are an error: `names` is
// then empty and `error` says where.
struct Names {
  std::vector<std::string> names;  // one per entry, in their order
  std::vector<std::string> messages;
  std::string error;
};
Names NameRobots(const std::vector<NameEntry>& entries);

}  // namespace robot
