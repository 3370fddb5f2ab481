// --class FILE: a class's robots, one a line, each with its name and its
// command, as a teacher writes them beside the students' folders.
//
// A line is the robot's name, a tab, then its command, split into words as
// --robot's is (robot::SplitCommand). Blank lines and lines whose first
// character is `#` are skipped; a carriage return before the line feed is
// dropped, and blanks around the name are not part of it.
//
// The commands are written from the list's folder, so that a list works from
// wherever the runner is started. Two words of a command name files, and a
// relative one is taken from that folder:
// - the first word when it holds a slash ("./alice/robot", "bin/robot"); a
//   word without one ("python3", "least_visited") is looked up on PATH as it
//   is for --robot;
// - the script of an interpreter (robot::FindProgramWord), with or without a
//   slash, as an interpreter opens its script from the working folder:
//   `python3 alice/robot.py` in lists/class.txt runs lists/alice/robot.py.
// Every other word is the robot's own and is passed as written, and a module
// or class name (python3 -m, java) is not a file; the robot runs in the
// runner's working folder whatever its list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

struct ClassRobot {
  std::string name;
  std::string command;             // as the list writes it
  std::vector<std::string> words;  // to start, its files from the list's folder
  std::size_t line = 0;
};

// The robots of a list, in its order, or the one error that refuses it:
// "FILE:LINE: ..." for a line (no tab, no name, no command, a command whose
// quotes are not closed, a name given twice, the built-in robot's name, a
// control character in a name), "FILE: ..." for the list as a whole (no
// robot in it, or it cannot be read). `robots` is empty with an error.
struct ClassList {
  std::vector<ClassRobot> robots;
  std::string error;
};

// The longest class list read; a longer file is refused.
inline constexpr std::size_t MAX_CLASS_LIST_BYTES = 1 << 20;

// Reads the class list at `path`.
ClassList ReadClassList(const std::string& path);

// The class list `text` as if read from `path`, whose folder the commands
// are taken from.
ClassList ParseClassList(std::string_view text, const std::string& path);

}  // namespace runner
