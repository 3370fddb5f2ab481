// Mazes that tests of several rooms run: the goal walled off on its four
// sides, a wall down column 6, and a fresh model holding such obstacles.
#pragma once

#include <cstdint>
#include <vector>

#include "core/board.h"
#include "core/model.h"

namespace test_support {

// The robot can never reach the goal: a run goes on until its bound.
inline const std::vector<core::Cell> WALLED_OFF_GOAL{{11, 3}, {13, 3}, {12, 2}, {12, 4}};

// Column 6 from row 0 to row 12: the first pass learns it, the second goes
// round it.
inline std::vector<core::Cell> WallInColumn6() {
  std::vector<core::Cell> wall;
  for (std::int32_t y = 0; y <= 12; ++y) wall.push_back({6, y});
  return wall;
}

// The model as the window starts, with `obstacles` in its maze.
inline core::Model ModelWith(const std::vector<core::Cell>& obstacles) {
  core::Model model{};
  core::InitialiseModel(model);
  for (const core::Cell c : obstacles) model.MazeGrid[core::CellIndex(c)] = core::CELL_OBSTACLE;
  return model;
}

}  // namespace test_support
