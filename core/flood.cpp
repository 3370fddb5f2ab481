// Sensing and flood relaxation of the robot's map.
#include "core/flood.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace core {

namespace {

// The map copied row by row into a frame one cell wide that holds 255, so
// the sweep reads every neighbour, on the board or off it, without a bounds
// test, and the cells of a board row lie side by side in memory.
constexpr std::size_t FRAMED_SIZE = GRID_SIZE + 2;
using FramedGrid = std::array<std::int32_t, FRAMED_SIZE * FRAMED_SIZE>;

constexpr std::size_t FramedIndex(std::int32_t x, std::int32_t y) {
  return static_cast<std::size_t>(y + 1) * FRAMED_SIZE + static_cast<std::size_t>(x + 1);
}

// What a cell adds to the smallest of its neighbours when it is lowered. The
// goal and the obstacles add more than any cell holds, so they are never
// lowered; a free cell next to nothing but 255 gets 256 and is not lowered
// either. Obstacles are fixed while the map is relaxed, so the steps are too.
constexpr std::int32_t FREE_STEP = 1;
constexpr std::int32_t FIXED_STEP = 1 << 16;
using Steps = std::array<std::int32_t, FRAMED_SIZE * FRAMED_SIZE>;

// Visits one row in place, columns left to right, each cell lowered at once
// so that the cell after it sees the new value. Returns whether any changed.
bool SweepRow(FramedGrid& framed, const Steps& steps, std::int32_t y) {
  bool changed = false;
  for (std::size_t i = FramedIndex(0, y), end = i + GRID_SIZE; i != end; ++i) {
    const std::int32_t value = framed[i];
    const std::int32_t m = std::min(std::min(framed[i - 1], framed[i + 1]),
                                    std::min(framed[i + FRAMED_SIZE], framed[i - FRAMED_SIZE]));
    const std::int32_t lowered = std::min(value, m + steps[i]);
    framed[i] = lowered;
    changed |= lowered != value;
  }
  return changed;
}

// Sweeps rows top to bottom until a sweep changes nothing. A row's visit
// reads only the row itself, the row above as this sweep left it and the row
// below as the last sweep left it. When the row and the row below did not
// change in the last sweep and the row above has not changed in this one,
// the visit would read what the last one read and change nothing, so it is
// passed over: every sweep ends as a visit of every cell would leave it.
void SweepUntilStable(FramedGrid& framed, const Steps& steps) {
  std::array<bool, GRID_SIZE + 1> changed_last;  // one spare for the frame below row 15
  changed_last.fill(true);
  changed_last[GRID_SIZE] = false;
  bool any_changed = true;
  while (any_changed) {
    any_changed = false;
    bool above_changed = false;
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      const auto row = static_cast<std::size_t>(y);
      const bool visit = above_changed || changed_last[row] || changed_last[row + 1];
      above_changed = visit && SweepRow(framed, steps, y);
      changed_last[row] = above_changed;
      any_changed = any_changed || above_changed;
    }
  }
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
  Steps steps;
  framed.fill(CELL_OBSTACLE);
  steps.fill(FIXED_STEP);
  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      const std::int32_t value = weights[CellIndex({x, y})];
      const bool fixed = value == CELL_OBSTACLE || Cell{x, y} == GOAL_CELL;
      framed[FramedIndex(x, y)] = value;
      steps[FramedIndex(x, y)] = fixed ? FIXED_STEP : FREE_STEP;
    }
  }
  // A distance travels against the sweep's direction by only one cell per
  // sweep, so a winding maze needs many sweeps; only a sweep that changes
  // nothing shows that the map is stable.
  SweepUntilStable(framed, steps);
  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      weights[CellIndex({x, y})] = framed[FramedIndex(x, y)];
    }
  }
}

}  // namespace core
