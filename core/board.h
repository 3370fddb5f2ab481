// Board editing: resetting the grids, the two mouse modes and the mapping of
// a client-area point to the cell it edits.
#pragma once

#include <cstdint>
#include <string>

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

// The rule of EditCellAt for one cell, as the keyboard applies it: nothing
// off the board, on the fixed cells or outside the two editing modes.
// Returns true exactly when the cell of MazeGrid changed.
bool EditCell(Model& model, Cell cell);

// Whether the two grids have obstacles (CELL_OBSTACLE) in the same cells;
// the other values do not count, as no reader tells them apart.
bool SameObstacles(const Grid& a, const Grid& b);

// The cell and what it holds, in words for assistive technology, for example
// "row 3, column 12: goal" or "row 5, column 0: obstacle"; a free cell is
// "empty", and the robot is named where it stands ("start, robot").
std::string DescribeCell(const Model& model, Cell cell);

}  // namespace core
