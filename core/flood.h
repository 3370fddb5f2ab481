// The robot's map: sensing its four neighbours and flooding distances to the
// goal through every cell it has not sensed as an obstacle.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "core/model.h"

namespace core {

// Copies the obstacles among the on-board neighbours of `robot` from `maze`
// into `map` (the model's MazeGrid, RobotCell and WeightGrid). Nothing else
// is written. `robot` may lie off the board; its coordinates must not be the
// extremes of the int range.
void SenseNeighbours(const Grid& maze, Cell robot, Grid& map);

// The cells one sensing turned into CELL_OBSTACLE, in the order left, right,
// up, down.
struct SensedObstacles {
  std::array<Cell, 4> cells{};
  std::size_t count = 0;
  std::span<const Cell> Cells() const { return {cells.data(), count}; }
};

// SenseNeighbours, telling which cells of `map` it changed.
SensedObstacles SenseNewObstacles(const Grid& maze, Cell robot, Grid& map);

// Every cell that is not CELL_OBSTACLE becomes CELL_OPEN; then GOAL_CELL is 0.
void ClearDistances(Grid& weights);

// Floods distances outward from the goal. Each free cell (neither GOAL_CELL
// nor CELL_OBSTACLE) ends at the smallest of its own value and v + s over
// every cell holding v, the goal included, from which it is s steps away
// through free cells. After ClearDistances that is min(254, its distance to
// the goal around the sensed obstacles). GOAL_CELL and the obstacles are never
// changed. Cells hold 0 to 255, as WeightGrid always does.
void RelaxWeights(Grid& weights);

// Gives `weights` what ClearDistances then RelaxWeights would, when it holds
// what they gave, changed since only by setting the cells of `new_obstacles`
// to CELL_OBSTACLE. Listing a cell that already held CELL_OBSTACLE, the goal
// or a cell twice does no harm; cells off the board are ignored. It visits
// only the cells whose every shortest way to the goal went through a new
// obstacle, and their neighbours, unless there are so many of them or of the
// new obstacles that flooding the whole board costs less.
void RelaxAroundNewObstacles(Grid& weights, std::span<const Cell> new_obstacles);

}  // namespace core
