// The yardstick: the fewest steps from the start to the goal on mazes whose
// answer is known, and none where the goal cannot be reached.
#include "runner/shortest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

core::Grid MazeWith(const std::vector<core::Cell>& obstacles) {
  core::Grid maze;
  maze.fill(core::CELL_OPEN);
  for (const core::Cell c : obstacles) maze[core::CellIndex(c)] = core::CELL_OBSTACLE;
  return maze;
}

// Row `y` blocked from column `from` to column `to`.
std::vector<core::Cell> Row(std::int32_t y, std::int32_t from, std::int32_t to) {
  std::vector<core::Cell> cells;
  for (std::int32_t x = from; x <= to; ++x) cells.push_back({x, y});
  return cells;
}

std::vector<core::Cell> Joined(std::vector<std::vector<core::Cell>> parts) {
  std::vector<core::Cell> cells;
  for (const auto& part : parts) cells.insert(cells.end(), part.begin(), part.end());
  return cells;
}

TEST(ShortestTest, CountsTheStepsOfAShortestWayOrNone) {
  // Each row: the obstacles, then the answer.
  const struct {
    const char* name;
    std::vector<core::Cell> obstacles;
    std::optional<std::uint32_t> steps;
  } cases[] = {
      {"the empty board: 12 right and 12 up", {}, 24},
      // A wall across row 8 but for column 15: over to it, up, back to 12.
      {"a wall with its gap at the far end", Row(8, 0, 14), 15 + 12 + 3},
      // Row 8 open only at column 15 and row 5 only at column 0: right to
      // 15, left to 0, right to 12, and 12 up on the way.
      {"two walls, gaps at opposite ends", Joined({Row(8, 0, 14), Row(5, 1, 15)}),
       15 + 15 + 12 + 12},
      {"an obstacle on the start counts for nothing", {core::START_CELL}, 24},
      {"the start shut in", {{1, 15}, {0, 14}}, std::nullopt},
      {"the start shut in and an obstacle itself",
       {core::START_CELL, {1, 15}, {0, 14}},
       std::nullopt},
      {"the goal an obstacle", {core::GOAL_CELL}, std::nullopt},
      {"the goal walled off", {{11, 3}, {13, 3}, {12, 2}, {12, 4}}, std::nullopt},
      {"the board cut in two", Row(8, 0, 15), std::nullopt},
      {"the goal's one open side, from above", {{11, 3}, {13, 3}, {12, 4}}, 24 + 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runner::ShortestSteps(MazeWith(c.obstacles)), c.steps) << c.name;
  }
}

}  // namespace
