// The robot's map: sensing its four neighbours and flooding distances to the
// goal through every cell it has not sensed as an obstacle.
#pragma once

#include "core/model.h"

namespace core {

// Copies the obstacles among the on-board neighbours of RobotCell from
// MazeGrid into WeightGrid. Nothing else is written. RobotCell may lie off the
// board; its coordinates must not be the extremes of the int range.
void SenseNeighbours(Model& model);

// Every cell that is not CELL_OBSTACLE becomes CELL_OPEN; then GOAL_CELL is 0.
void ClearDistances(Grid& weights);

// Floods distances outward from the goal until they are stable; after
// ClearDistances every free cell then holds min(254, its distance to the goal
// around sensed obstacles). A value below 254 already in a free cell spreads
// as the goal's does: each free cell ends at the smallest of its own value
// and v + s for every cell holding v, the goal included, that it reaches in
// s steps through free cells: what sweeping the rows until nothing changes
// leaves.
// GOAL_CELL and the cells holding CELL_OBSTACLE are never changed. Cells hold
// 0 to 255, as WeightGrid always does.
void RelaxWeights(Grid& weights);

}  // namespace core
