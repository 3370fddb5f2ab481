// Board editing: resetting the grids, the two mouse modes and the mapping of
// a client-area point to the cell it edits.
#pragma once

#include <cstdint>

#include "core/model.h"

namespace core {

// Both grids all CELL_OPEN, then 0 at GOAL_CELL in both. Nothing else changes.
void ResetGrids(Model& model);

// The model as the dialog's start leaves it: heading Up, robot on START_CELL,
// mode PutObstacle, pass 0, grids reset; SavedMode and TimerId untouched.
void InitialiseModel(Model& model);

// A click on one of the two mode radio buttons: takes effect unless a run is
// in progress (BoardMode Running), in which case nothing changes. Only
// PutObstacle and RemoveObstacle can be chosen; any other mode is ignored.
void ChooseMode(Model& model, Mode mode);

// Applies BoardMode to the cell under client point (x, y) for a client area
// client_height pixels high. Uses the integer cell size client_height / 16
// and truncating divisions; the fixed cells and points off the board are
// never edited, and a client area under 16 pixels high edits nothing. Put
// makes a cell CELL_OBSTACLE, Remove makes it CELL_OPEN; Running, or a mode
// outside the enumeration, edits nothing.
// Returns true exactly when a cell of MazeGrid changed.
bool EditCellAt(Model& model, std::int32_t x, std::int32_t y, std::int32_t client_height);

}  // namespace core
