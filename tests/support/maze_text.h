// Boards as text for the tests: 16 rows of 16 characters, '1' for an
// obstacle, row 0 first; the .maze bytes of such a board; and the grid of a
// cleared board.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/board.h"
#include "core/model.h"

namespace test_support {

using Rows = std::array<std::string, core::GRID_SIZE>;

// Every cell `cell`.
inline Rows Uniform(char cell) {
  Rows rows;
  rows.fill(std::string(core::GRID_SIZE, cell));
  return rows;
}

// The rows one per line, so that a difference shows as a picture.
inline std::string Picture(const Rows& rows) {
  std::string picture;
  for (const std::string& row : rows) picture += row + '\n';
  return picture;
}

// The obstacles of `grid` in the same form.
inline std::string Picture(const core::Grid& grid) {
  Rows rows = Uniform('0');
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      if (grid[core::CellIndex({x, y})] == core::CELL_OBSTACLE)
        rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '1';
    }
  }
  return Picture(rows);
}

// "1001" -> "1,0,0,1".
inline std::string Fields(const std::string& row) {
  std::string line;
  for (const char cell : row) {
    if (!line.empty()) line += ',';
    line += cell;
  }
  return line;
}

// The bytes of a .maze file as the program writes it.
inline std::string MazeBytes(const Rows& rows) {
  std::string bytes;
  for (const std::string& row : rows) bytes += Fields(row) + "\r\n";
  return bytes;
}

// A grid as ResetGrids leaves both grids: every cell open, the goal 0.
inline core::Grid OpenGrid() {
  core::Model model;
  core::ResetGrids(model);
  return model.MazeGrid;
}

}  // namespace test_support
