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

// Sweeps row by row, in place, until a sweep changes nothing; afterwards every
// free cell holds min(254, its distance to the goal around sensed obstacles).
// GOAL_CELL and the cells holding CELL_OBSTACLE are never changed. Cells hold
// 0 to 255, as WeightGrid always does.
void RelaxWeights(Grid& weights);

}  // namespace core
