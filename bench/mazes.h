// Mazes shared by the benchmarks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

#include "core/model.h"

namespace bench {

// Walls in the odd columns 1 to 13 with one gap each, alternately at the top
// and at the bottom: the distances must wind left and up through every
// column, the longest winding path, and the worst case for the row sweeps the
// relaxation once was.
inline core::Grid SerpentineMaze() {
  core::Grid maze;
  maze.fill(core::CELL_OPEN);
  for (std::int32_t x = 1; x <= 13; x += 2) {
    const std::int32_t gap = (x / 2) % 2 == 0 ? 0 : core::GRID_SIZE - 1;
    for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
      if (y != gap) maze[core::CellIndex({x, y})] = core::CELL_OBSTACLE;
    }
  }
  return maze;
}

// Each cell an obstacle with the given chance, the start and goal left free.
inline core::Grid RandomMaze(std::mt19937& random, double density) {
  std::bernoulli_distribution obstacle(density);
  core::Grid maze;
  for (auto& cell : maze) cell = obstacle(random) ? core::CELL_OBSTACLE : core::CELL_OPEN;
  maze[core::CellIndex(core::START_CELL)] = core::CELL_OPEN;
  maze[core::CellIndex(core::GOAL_CELL)] = core::CELL_OPEN;
  return maze;
}

// True when the goal can be reached from the start around the obstacles.
inline bool Solvable(const core::Grid& maze) {
  std::array<bool, 256> seen{};
  std::array<core::Cell, 256> queue{};
  std::size_t head = 0;
  std::size_t tail = 0;
  queue[tail++] = core::START_CELL;
  seen[core::CellIndex(core::START_CELL)] = true;
  while (head < tail) {
    const core::Cell c = queue[head++];
    if (c == core::GOAL_CELL) return true;
    const core::Cell around[] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y - 1}, {c.x, c.y + 1}};
    for (const core::Cell n : around) {
      if (!core::IsOnBoard(n) || seen[core::CellIndex(n)] ||
          maze[core::CellIndex(n)] == core::CELL_OBSTACLE)
        continue;
      seen[core::CellIndex(n)] = true;
      queue[tail++] = n;
    }
  }
  return false;
}

// A random maze in which the goal can be reached.
inline core::Grid RandomSolvableMaze(std::mt19937& random, double density) {
  core::Grid maze = RandomMaze(random, density);
  while (!Solvable(maze)) maze = RandomMaze(random, density);
  return maze;
}

}  // namespace bench
