// Step selection: the nearest neighbour, ties broken by the current heading.
#pragma once

#include "core/model.h"

namespace core {

// Returns the neighbour of `from` to move to and turns `heading` to the
// direction taken. Off-board neighbours count as 255; `from` may be off the
// board (but not at the extremes of the int range), and no element outside
// the grid is read. A heading outside the four directions is taken as Up.
Cell SelectStep(const Grid& weights, Direction& heading, Cell from);

}  // namespace core
