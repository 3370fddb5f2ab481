// Runs a maze the way the window program does after Load Maze and Start,
// with the timer replaced by immediate ticks, and reports the run as JSON.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/drive.h"
#include "core/fault.h"
#include "core/model.h"
#include "files/maze_file.h"
#include "robot/protocol.h"

namespace robot {
class ProgramRobot;
}

namespace runner {

inline constexpr std::uint64_t DEFAULT_MAX_TICKS = 10000;
// A run whose two passes together take more steps than this keeps no path in
// memory; its JSON is written by running it again and streaming the steps.
inline constexpr std::size_t KEPT_PATH_STEPS = 16384;

// A robot program to run the mazes with instead of the built-in robot: its
// command in words, started afresh for every maze, and its time limits.
struct RobotProgram {
  std::vector<std::string> argv;
  robot::TimeLimits limits;
};

struct MazeRun {
  bool opened = false;
  std::string open_error;                // why the file could not be read
  std::vector<files::LoadError> errors;  // bad lines, in file order
  core::Model start;                     // the state Start was pressed on
  core::Model model;                     // the state when the run ended
  bool completed = false;                // the second pass reached the goal
  std::uint64_t max_ticks = 0;           // the bound the run was driven with
  std::uint64_t ticks = 0;
  std::optional<std::uint64_t> pass1_ticks;
  std::optional<std::uint64_t> pass2_ticks;
  // The robot's cell after every tick of each pass, while paths_kept.
  bool paths_kept = true;
  std::vector<core::Cell> pass1_path;
  std::vector<core::Cell> pass2_path;
  // Driven by a robot program: what it did wrong, if it did (the JSON's
  // robot_error), and its standard error, the last part kept with the count
  // of the bytes before it.
  bool program = false;
  std::optional<std::string> robot_error;
  std::string robot_log;
  std::uint64_t robot_log_left_out = 0;
  // A program's run cannot be driven again: the steps of one too long to
  // keep wait in a file, a byte a cell (its cells are all on the board).
  std::shared_ptr<std::FILE> step_file;
};

// Loads `path` into a freshly started model and drives it (below). A file
// that cannot be read gives a run with opened false and nothing else done.
// With `program`, the program drives it, and is ended with everything it
// started before this returns.
MazeRun RunMaze(const std::string& path, std::uint64_t max_ticks,
                std::size_t kept_path_steps = KEPT_PATH_STEPS,
                const RobotProgram* program = nullptr);

// Presses Start on run.model as it stands and ticks until the second pass
// reaches the goal or `max_ticks` ticks have run, recording both passes
// unless together they take more than `kept_path_steps` steps.
void DriveRun(MazeRun& run, std::uint64_t max_ticks, std::size_t kept_path_steps = KEPT_PATH_STEPS,
              const RobotProgram* program = nullptr);

// Called after every move with the pass (0 or 1) and the robot's new cell,
// the newest step of the model's trail.
using StepSink = core::StepSink;

struct RunEnd {
  bool completed = false;
  std::uint64_t ticks = 0;
  std::optional<std::uint64_t> pass1_ticks;
  std::optional<std::uint64_t> pass2_ticks;
  std::optional<core::Fault> fault;  // the robot program's, when it failed
};

// The run itself: Start on `model`, then one tick at a time until the second
// pass is over, `max_ticks` ticks have run or the program failed. The
// built-in robot's run is the same for the same model and bound, which is
// what lets a long one be replayed.
RunEnd Drive(core::Model& model, std::uint64_t max_ticks, const StepSink& on_step,
             robot::ProgramRobot* program = nullptr);

// Writes the JSON line of `run` of `file`, without its line end. A run that
// kept no paths is driven again from run.start (a program's is read from its
// file) and its steps are streamed, so the memory used does not grow with
// the length of the run. A program's run ends its line with robot_error.
void WriteMazeRunJson(std::ostream& out, const std::string& file, const MazeRun& run);

// The same line as a string.
std::string MazeRunJson(const std::string& file, const MazeRun& run);
// The line of a run that kept its paths, in place of what `line` held and in
// the room it has.
void FormatMazeRunJson(std::string& line, const std::string& file, const MazeRun& run);

// JSON string literal for `text`, quotes included; bytes that are not valid
// UTF-8 become U+FFFD so the output stays valid JSON.
std::string JsonString(const std::string& text);

}  // namespace runner
