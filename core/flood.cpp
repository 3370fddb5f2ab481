// Sensing and flood relaxation of the robot's map.
#include "core/flood.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace core {

namespace {

// The map copied row by row into a frame one cell wide that holds 255, so
// that the sweep reads every neighbour, on the board or off it, without a
// bounds test, and each board row lies contiguous in memory.
constexpr std::size_t FRAMED_SIZE = GRID_SIZE + 2;
using FramedGrid = std::array<std::int32_t, FRAMED_SIZE * FRAMED_SIZE>;

constexpr std::size_t FramedIndex(std::int32_t x, std::int32_t y) {
  return static_cast<std::size_t>(y + 1) * FRAMED_SIZE + static_cast<std::size_t>(x + 1);
}

constexpr std::size_t FRAMED_GOAL = FramedIndex(GOAL_CELL.x, GOAL_CELL.y);

// One sweep: rows top to bottom, columns left to right, each change made in
// place so that later cells of the same sweep already see it.
bool Sweep(FramedGrid& framed) {
  bool changed = false;
  for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
    const std::size_t row_start = FramedIndex(0, y);
    for (std::size_t i = row_start; i < row_start + GRID_SIZE; ++i) {
      const std::int32_t value = framed[i];
      if (i == FRAMED_GOAL || value == CELL_OBSTACLE) {
        continue;
      }
      const std::int32_t m = std::min(std::min(framed[i - 1], framed[i + 1]),
                                      std::min(framed[i + FRAMED_SIZE], framed[i - FRAMED_SIZE]));
      // m < value first: then m + 1 cannot overflow.
      if (m != CELL_OBSTACLE && m < value && m + 1 < value) {
        framed[i] = m + 1;
        changed = true;
      }
    }
  }
  return changed;
}

}  // namespace

void SenseNeighbours(Model& model) {
  const Cell robot = model.RobotCell;
  const std::array<Cell, 4> neighbours{{{robot.x - 1, robot.y},
                                        {robot.x + 1, robot.y},
                                        {robot.x, robot.y - 1},
                                        {robot.x, robot.y + 1}}};
  for (const Cell n : neighbours) {
    if (IsOnBoard(n) && model.MazeGrid[CellIndex(n)] == CELL_OBSTACLE) {
      model.WeightGrid[CellIndex(n)] = CELL_OBSTACLE;
    }
  }
}

void ClearDistances(Grid& weights) {
  for (std::int32_t& value : weights) {
    if (value != CELL_OBSTACLE) {
      value = CELL_OPEN;
    }
  }
  weights[CellIndex(GOAL_CELL)] = 0;
}

void RelaxWeights(Grid& weights) {
  FramedGrid framed;
  framed.fill(CELL_OBSTACLE);
  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      framed[FramedIndex(x, y)] = weights[CellIndex({x, y})];
    }
  }
  // A distance can travel against the sweep's direction by only one cell per
  // sweep, so a winding maze needs many sweeps; only a sweep that changes
  // nothing shows that the map is stable.
  while (Sweep(framed)) {
  }
  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      weights[CellIndex({x, y})] = framed[FramedIndex(x, y)];
    }
  }
}

}  // namespace core
