// A breadth-first search over the maze from the start.
#include "runner/shortest.h"

#include <array>

namespace runner {

std::optional<std::uint32_t> ShortestSteps(const core::Grid& maze) {
  if (maze[core::CellIndex(core::GOAL_CELL)] == core::CELL_OBSTACLE) return std::nullopt;
  constexpr std::uint32_t UNSEEN = UINT32_MAX;
  std::array<std::uint32_t, core::GRID_SIZE * core::GRID_SIZE> steps;
  steps.fill(UNSEEN);
  std::array<core::Cell, core::GRID_SIZE * core::GRID_SIZE> queue;
  std::size_t head = 0;
  std::size_t tail = 0;
  steps[core::CellIndex(core::START_CELL)] = 0;
  queue[tail++] = core::START_CELL;
  while (head < tail) {
    const core::Cell cell = queue[head++];
    const std::uint32_t next = steps[core::CellIndex(cell)] + 1;
    for (const core::Cell step :
         {core::Cell{-1, 0}, core::Cell{1, 0}, core::Cell{0, -1}, core::Cell{0, 1}}) {
      const core::Cell to{cell.x + step.x, cell.y + step.y};
      if (to.x < 0 || to.y < 0 || to.x >= core::GRID_SIZE || to.y >= core::GRID_SIZE) continue;
      const std::size_t index = core::CellIndex(to);
      if (steps[index] != UNSEEN || maze[index] == core::CELL_OBSTACLE) continue;
      if (to == core::GOAL_CELL) return next;
      steps[index] = next;
      queue[tail++] = to;
    }
  }
  return std::nullopt;
}

}  // namespace runner
