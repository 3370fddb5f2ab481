// What a composed board shows, as the inputs it was drawn from, and the cells
// whose drawing differs between two such pictures: the damage a change of
// the model does to the kept off-screen board.
#pragma once

#include <optional>
#include <vector>

#include "core/model.h"

namespace render {

// The inputs of one composition of the board.
struct BoardPicture {
  core::Grid MazeGrid{};
  core::Grid WeightGrid{};  // drawn only while ShowMap is set
  core::Cell RobotCell{};
  core::Trail RobotTrail;  // drawn only while ShowMap is set
  core::Marks RobotMarks;  // their texts drawn only while ShowMap is set
  std::int32_t RunPass = 0;
  bool ShowMap = false;
  std::optional<core::Cell> CursorCell;
  friend bool operator==(const BoardPicture&, const BoardPicture&) = default;
};

BoardPicture PictureOf(const core::Model& model, bool showMap,
                       std::optional<core::Cell> cursorCell);

// The cells to draw again to turn picture `was` into `now`. `all`: every
// cell, as for a change of pass or of what is shown. Cells are listed once
// each; the robot's and the cursor's may lie off the board.
struct BoardDamage {
  bool all = false;
  std::vector<core::Cell> cells;
  bool Empty() const { return !all && cells.empty(); }
};
BoardDamage DamageBetween(const BoardPicture& was, const BoardPicture& now);

}  // namespace render
