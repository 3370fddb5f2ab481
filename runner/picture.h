// A run as a picture: the board as the window draws it, the ways of both
// passes over it and a caption, as SVG 1.1 text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model.h"
#include "runner/sim.h"

namespace runner {

// The picture's size in its own units, which a viewBox scales to any size.
inline constexpr int PICTURE_WIDTH = 656;
inline constexpr int PICTURE_HEIGHT = 742;

// What a picture tells beside the run itself.
struct PictureFacts {
  std::string file;                        // the maze as named on the command line
  std::optional<std::uint64_t> shortest;   // steps of a shortest way; none without one
  std::optional<std::string> robot_error;  // shown in place of the run's outcome
  bool show_map = false;                   // the robot's final map, as numbers in the cells
};

// A pass's way as the moves between neighbouring cells it made, each once,
// in the order first made: a robot that goes back and forth over the same
// cells a million times still draws as a few hundred lines. Moves that
// leave the board by more than one cell are left out, as the picture does
// not show them.
struct Track {
  std::vector<std::pair<core::Cell, core::Cell>> moves;
};

// The tracks of both passes, each from the start cell; a run that kept no
// paths is driven again from run.start for them.
std::pair<Track, Track> TracksOf(const MazeRun& run);

// "1.00": `steps` over `shortest` to two decimals, rounded; empty when
// either is missing or the shortest is 0.
std::string StepsOverShortest(std::optional<std::uint64_t> steps,
                              std::optional<std::uint64_t> shortest);

// The picture of `run`: the same run and facts always give the same bytes.
// The run must have opened its file.
std::string MazePicture(const MazeRun& run, const PictureFacts& facts);

// The file name of each maze's picture, in the order of `mazes`: NAME.svg
// for maze NAME.maze, and for a NAME already taken by an earlier maze (or a
// picture name already given) NAME-2.svg, NAME-3.svg and on, so that no
// picture overwrites another.
std::vector<std::string> PictureNames(const std::vector<std::string>& mazes);

}  // namespace runner
