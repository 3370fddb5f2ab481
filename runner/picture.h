// A run as a picture: the board as the window draws it, the ways of both
// passes over it and a caption, as SVG 1.1 text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model.h"
#include "runner/run_record.h"

namespace runner {

// The picture's size in its own units, which a viewBox scales to any size.
inline constexpr int PICTURE_WIDTH = 656;
inline constexpr int PICTURE_HEIGHT = 742;

// A pass's way as the moves between neighbouring cells it made, each once,
// in the order first made: a robot that goes back and forth over the same
// cells a million times still draws as a few hundred lines. Moves that
// leave the board by more than one cell are left out, as the picture does
// not show them.
struct Track {
  std::vector<std::pair<core::Cell, core::Cell>> moves;
};

// The tracks of both passes, each from the start cell, from the run's steps.
std::pair<Track, Track> TracksOf(const RunRecord& record);

// The picture of `record`, with the robot's final map as numbers in the
// cells when `show_map`: the same record always gives the same bytes. The
// run must have opened its file.
std::string MazePicture(const RunRecord& record, bool show_map = false);

// The file name of each maze's picture, in the order of `mazes`: NAME.svg
// for maze NAME.maze, and for a NAME already taken by an earlier maze (or a
// picture name already given) NAME-2.svg, NAME-3.svg and on, so that no
// picture overwrites another.
std::vector<std::string> PictureNames(const std::vector<std::string>& mazes);

}  // namespace runner
