// .maze file contents for tests that load mazes through the dialog.
#pragma once

#include <initializer_list>
#include <string>

#include "core/model.h"

namespace test_support {

// The bytes Save Maze writes for a board with obstacles at `obstacles`.
inline std::string MazeBytesWith(std::initializer_list<core::Cell> obstacles) {
  std::string bytes;
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      bool obstacle = false;
      for (const core::Cell& cell : obstacles) obstacle = obstacle || cell == core::Cell{x, y};
      if (x > 0) bytes += ',';
      bytes += obstacle ? '1' : '0';
    }
    bytes += "\r\n";
  }
  return bytes;
}

// The cells of `grid` that hold CELL_OBSTACLE, row by row from the top.
inline std::string ObstaclesOf(const core::Grid& grid) {
  std::string cells;
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      if (grid[core::CellIndex({x, y})] == core::CELL_OBSTACLE)
        cells += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  }
  return cells;
}

}  // namespace test_support
