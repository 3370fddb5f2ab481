// The words the board gives assistive technology for the cell under its
// cursor.
#pragma once

#include <string>

#include "core/model.h"

namespace app {

// The cell and what it holds, for example "row 3, column 12: goal" or
// "row 5, column 0: obstacle"; a free cell is "empty", and the robot is
// named where it stands ("start, robot").
std::string DescribeCell(const core::Model& model, core::Cell cell);

}  // namespace app
