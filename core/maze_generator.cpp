// Random mazes: a randomised depth-first carving for corridors, and scattered
// obstacles kept only when the goal can be reached.
#include "core/maze_generator.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <random>

namespace core {
namespace {

// Loops added to a corridor maze by opening walls between two passages.
constexpr int CORRIDOR_EXTRA_OPENINGS = 4;

// A number in [0, bound) from the raw output, without the bias of a plain
// remainder. The standard distributions differ between libraries, so the
// mapping is ours.
std::uint32_t UniformBelow(std::mt19937& random, std::uint32_t bound) {
  const std::uint32_t limit = static_cast<std::uint32_t>(0x100000000ull - 0x100000000ull % bound);
  for (;;) {
    const std::uint32_t draw = static_cast<std::uint32_t>(random());
    if (limit == 0 || draw < limit) return draw % bound;
  }
}

// The passages of a corridor maze run through the cells with an even column
// and an odd row, which holds both fixed cells; the cells between two such
// cells are walls until carved. Row 0 and column 15 stay obstacles.
constexpr std::int32_t PASSAGES_PER_SIDE = GRID_SIZE / 2;

constexpr Cell PassageCell(std::int32_t i, std::int32_t j) { return {2 * i, 2 * j + 1}; }

Grid CorridorMaze(std::mt19937& random) {
  Grid maze;
  maze.fill(CELL_OBSTACLE);
  std::array<bool, PASSAGES_PER_SIDE * PASSAGES_PER_SIDE> visited{};
  const auto node = [](std::int32_t i, std::int32_t j) {
    return static_cast<std::size_t>(i * PASSAGES_PER_SIDE + j);
  };
  const auto open = [&maze](Cell c) { maze[CellIndex(c)] = CELL_OPEN; };

  struct Node {
    std::int32_t i;
    std::int32_t j;
  };
  std::array<Node, PASSAGES_PER_SIDE * PASSAGES_PER_SIDE> stack{};
  std::size_t depth = 0;
  const Node first{START_CELL.x / 2, START_CELL.y / 2};
  stack[depth++] = first;
  visited[node(first.i, first.j)] = true;
  open(PassageCell(first.i, first.j));
  while (depth > 0) {
    const Node here = stack[depth - 1];
    std::array<Node, 4> choices{};
    std::uint32_t count = 0;
    const Node around[] = {
        {here.i - 1, here.j}, {here.i + 1, here.j}, {here.i, here.j - 1}, {here.i, here.j + 1}};
    for (const Node n : around) {
      if (n.i < 0 || n.i >= PASSAGES_PER_SIDE || n.j < 0 || n.j >= PASSAGES_PER_SIDE) continue;
      if (!visited[node(n.i, n.j)]) choices[count++] = n;
    }
    if (count == 0) {
      --depth;
      continue;
    }
    const Node next = choices[UniformBelow(random, count)];
    visited[node(next.i, next.j)] = true;
    const Cell from = PassageCell(here.i, here.j);
    const Cell to = PassageCell(next.i, next.j);
    open({(from.x + to.x) / 2, (from.y + to.y) / 2});
    open(to);
    stack[depth++] = next;
  }

  // Walls that still separate two neighbouring passages; opening one makes a loop.
  for (int opening = 0; opening < CORRIDOR_EXTRA_OPENINGS; ++opening) {
    std::array<Cell, 2 * PASSAGES_PER_SIDE*(PASSAGES_PER_SIDE - 1)> walls{};
    std::uint32_t count = 0;
    for (std::int32_t i = 0; i < PASSAGES_PER_SIDE; ++i) {
      for (std::int32_t j = 0; j < PASSAGES_PER_SIDE; ++j) {
        const Cell c = PassageCell(i, j);
        const Cell right{c.x + 1, c.y};
        const Cell down{c.x, c.y + 1};
        if (i + 1 < PASSAGES_PER_SIDE && maze[CellIndex(right)] == CELL_OBSTACLE)
          walls[count++] = right;
        if (j + 1 < PASSAGES_PER_SIDE && maze[CellIndex(down)] == CELL_OBSTACLE)
          walls[count++] = down;
      }
    }
    if (count == 0) break;
    open(walls[UniformBelow(random, count)]);
  }
  return maze;
}

Grid ScatterMaze(std::mt19937& random, double density) {
  // density * 2^32 scales by a power of two, so the threshold is exact.
  const std::uint64_t threshold = static_cast<std::uint64_t>(density * 4294967296.0);
  Grid maze;
  do {
    for (auto& cell : maze) cell = random() < threshold ? CELL_OBSTACLE : CELL_OPEN;
    maze[CellIndex(START_CELL)] = CELL_OPEN;
    maze[CellIndex(GOAL_CELL)] = CELL_OPEN;
  } while (!GoalReachable(maze));
  return maze;
}

}  // namespace

Grid GenerateMaze(MazeKind kind, std::uint32_t seed, double density) {
  std::mt19937 random(seed);
  if (kind == MazeKind::Corridors) return CorridorMaze(random);
  // Written so that NaN also becomes 0.
  const double bounded = density > 0.0 ? std::min(density, MAX_SCATTER_DENSITY) : 0.0;
  return ScatterMaze(random, bounded);
}

bool GoalReachable(const Grid& maze) {
  std::array<bool, GRID_SIZE * GRID_SIZE> seen{};
  std::array<Cell, GRID_SIZE * GRID_SIZE> queue{};
  std::size_t head = 0;
  std::size_t tail = 0;
  if (maze[CellIndex(START_CELL)] == CELL_OBSTACLE) return false;
  queue[tail++] = START_CELL;
  seen[CellIndex(START_CELL)] = true;
  while (head < tail) {
    const Cell c = queue[head++];
    if (c == GOAL_CELL) return true;
    const Cell around[] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y - 1}, {c.x, c.y + 1}};
    for (const Cell n : around) {
      if (!IsOnBoard(n) || seen[CellIndex(n)] || maze[CellIndex(n)] == CELL_OBSTACLE) continue;
      seen[CellIndex(n)] = true;
      queue[tail++] = n;
    }
  }
  return false;
}

}  // namespace core
