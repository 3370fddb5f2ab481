// Board editing: resetting the grids, the two edit modes and the edit of a
// cell.
#pragma once

#include "core/model.h"

namespace core {

// Both grids all CELL_OPEN, then 0 at GOAL_CELL in both. Nothing else changes.
void ResetGrids(Model& model);

// The model as the window starts: heading Up, robot on START_CELL, mode
// PutObstacle, no run, pass 0, grids reset.
void InitialiseModel(Model& model);

// A click on one of the two mode radio buttons: no effect while a run is in
// progress, so the mode in force at Start is back when the run ends.
void ChooseMode(Model& model, Mode mode);

// Applies BoardMode to one cell of MazeGrid, as a click or the keyboard
// does: Put makes it CELL_OBSTACLE, Remove CELL_OPEN. Nothing changes off
// the board, on START_CELL or GOAL_CELL, during a run or for a mode outside
// the enumeration. Returns true exactly when the cell changed.
bool EditCell(Model& model, Cell cell);

// Whether the two grids have obstacles (CELL_OBSTACLE) in the same cells;
// the other values do not count, as no reader tells them apart.
bool SameObstacles(const Grid& a, const Grid& b);

}  // namespace core
