// The yardstick a run is judged by: the fewest steps from the start to the
// goal on the true maze.
#pragma once

#include <cstdint>
#include <optional>

#include "core/model.h"

namespace runner {

// The steps of a shortest way from START_CELL to GOAL_CELL through the cells
// of `maze` that are not obstacles, moving left, right, up or down; the start
// counts whatever it holds. Nothing when the goal is an obstacle or no way
// reaches it.
std::optional<std::uint32_t> ShortestSteps(const core::Grid& maze);

}  // namespace runner
