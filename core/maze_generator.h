// Random mazes for the board: corridors carved between obstacle cells, or
// obstacles scattered at a chosen density. The same seed gives the same maze
// on every platform and standard library.
#pragma once

#include <cstdint>

#include "core/model.h"

namespace core {

enum class MazeKind {
  // Passages one cell wide between obstacle cells, every free cell reachable
  // from START_CELL, with a few extra openings that make loops.
  Corridors,
  // Each cell an obstacle with the chance `density`; drawn again until the
  // goal can be reached from the start.
  Scatter,
};

inline constexpr double DEFAULT_SCATTER_DENSITY = 0.25;
inline constexpr double MAX_SCATTER_DENSITY = 0.6;

// A maze grid as Load Maze leaves one: CELL_OBSTACLE or CELL_OPEN in every
// cell, START_CELL and GOAL_CELL always CELL_OPEN, and a path between them.
// `density` is used by Scatter only and is clamped to 0 to
// MAX_SCATTER_DENSITY. Draws from std::mt19937 seeded with `seed` and maps
// its 32-bit output itself, so the result does not depend on the library.
Grid GenerateMaze(MazeKind kind, std::uint32_t seed, double density = DEFAULT_SCATTER_DENSITY);

// True when START_CELL and GOAL_CELL are joined by free cells (anything but
// CELL_OBSTACLE) of `maze`.
bool GoalReachable(const Grid& maze);

}  // namespace core
