// Runs a maze the way the window program does after Load Maze and Start,
// with the timer replaced by immediate ticks, into the run's record, and
// writes the record as the runner's JSON line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "robot/program_robot.h"  // Containment
#include "robot/protocol.h"
#include "runner/run_record.h"

namespace runner {

inline constexpr std::uint64_t DEFAULT_MAX_TICKS = 10000;

// A robot program to run the mazes with instead of the built-in robot: its
// command in words, started afresh for every maze, its time limits, and the
// limits and sandbox it runs in.
struct RobotProgram {
  std::vector<std::string> argv;
  robot::TimeLimits limits;
  robot::Containment containment;
};

// Loads `path` into a freshly started model and drives it (below). A file
// that cannot be read gives a record with opened false and nothing else
// done. With `program`, the program drives it, and is ended with everything
// it started before this returns.
RunRecord RunMaze(const std::string& path, std::uint64_t max_ticks,
                  std::size_t kept_path_steps = KEPT_PATH_STEPS,
                  const RobotProgram* program = nullptr);

// Presses Start on record.model as it stands and ticks until the second
// pass reaches the goal, `max_ticks` ticks have run or the program failed,
// and fills the rest of the record: the shortest way on the maze, the
// outcome, the counts, the steps (in memory up to `kept_path_steps`) and
// the program's fault and log.
void DriveRun(RunRecord& record, std::uint64_t max_ticks,
              std::size_t kept_path_steps = KEPT_PATH_STEPS, const RobotProgram* program = nullptr);

// Writes the JSON line of `record`, without its line end. A run whose steps
// are in a file has them streamed from it, so that the memory used does not
// grow with the length of the run. A program's run ends its line with
// robot_error.
void WriteRunJson(std::ostream& out, const RunRecord& record);
// The same line as a string.
std::string RunJson(const RunRecord& record);
// The line of a run that kept its steps in memory, in place of what `line`
// held and in the room it has.
void FormatRunJson(std::string& line, const RunRecord& record);

}  // namespace runner
