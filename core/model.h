// The maze world: the two grids with their cell codes, the fixed cells and
// the robot's run state. Plain data; the operations live beside it in core/.
#pragma once

#include <array>
#include <cstdint>

namespace core {

inline constexpr std::int32_t GRID_SIZE = 16;
inline constexpr std::int32_t CELL_OBSTACLE = 255;
inline constexpr std::int32_t CELL_OPEN = 254;
// The board starts this many client pixels from the left edge of the window.
inline constexpr std::int32_t PANEL_WIDTH = 160;

// A cell by column x (0 at the left) and row y (0 at the top). The robot's
// cell may lie off the board, so coordinates are signed.
struct Cell {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr Cell START_CELL{0, 15};
inline constexpr Cell GOAL_CELL{12, 3};

// 16 x 16 cells stored column by column: cell (x, y) is element x * 16 + y.
using Grid = std::array<std::int32_t, GRID_SIZE * GRID_SIZE>;

constexpr bool IsOnBoard(Cell c) {
  return c.x >= 0 && c.x < GRID_SIZE && c.y >= 0 && c.y < GRID_SIZE;
}

// Only for cells on the board.
constexpr std::size_t CellIndex(Cell c) {
  return static_cast<std::size_t>(c.x * GRID_SIZE + c.y);
}

enum class Mode : std::int32_t { PutObstacle = 0, RemoveObstacle = 1, Running = 2 };

// The direction of the robot's last move; rows grow downward, so Up is row - 1.
enum class Direction : std::int32_t { Up = 0, Down = 1, Right = 2, Left = 3 };

// Everything the dialog owns of the maze world, in the order it holds it.
// A value-initialised Model is all zero, as the dialog is when constructed.
struct Model {
  Grid WeightGrid{};  // the robot's map: sensed obstacles and distances
  Grid MazeGrid{};    // the user's obstacles
  Mode SavedMode = Mode::PutObstacle;
  Mode BoardMode = Mode::PutObstacle;
  std::uintptr_t TimerId = 0;
  Direction Heading = Direction::Up;
  Cell RobotCell{};
  std::int32_t RunPass = 0;  // 0 exploration, 1 optimized path
  friend bool operator==(const Model&, const Model&) = default;
};

}  // namespace core
