// Runs a maze the way the window program does after Load Maze and Start,
// with the timer replaced by immediate ticks, and reports the run as JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model.h"
#include "files/maze_file.h"

namespace sim {

inline constexpr std::uint64_t DEFAULT_MAX_TICKS = 10000;

struct MazeRun {
  bool opened = false;
  std::string open_error;           // why the file could not be read
  std::vector<files::LoadError> errors;  // bad lines, in file order
  core::Model model;                // the state when the run ended
  bool completed = false;           // the second pass reached the goal
  std::uint64_t ticks = 0;
  std::optional<std::uint64_t> pass1_ticks;
  std::optional<std::uint64_t> pass2_ticks;
  std::vector<core::Cell> pass1_path;  // the robot's cell after every tick
  std::vector<core::Cell> pass2_path;
};

// Loads `path` into a freshly started model and drives it (below). A file
// that cannot be read gives a run with opened false and nothing else done.
MazeRun RunMaze(const std::string& path, std::uint64_t max_ticks);

// Presses Start on run.model as it stands and ticks until the second pass
// reaches the goal or `max_ticks` ticks have run, recording both passes.
void DriveRun(MazeRun& run, std::uint64_t max_ticks);

// One line of JSON, without its line end, describing `run` of `file`.
std::string MazeRunJson(const std::string& file, const MazeRun& run);

// JSON string literal for `text`, quotes included; bytes that are not valid
// UTF-8 become U+FFFD so the output stays valid JSON.
std::string JsonString(const std::string& text);

}  // namespace sim
