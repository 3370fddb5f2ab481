// The random maze generator: the same bytes for a seed everywhere, corridor
// mazes whose every free cell is reachable, scatter mazes that can be solved.
#include "core/maze_generator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>

namespace {

using core::Cell;
using core::MazeKind;

// The maze as the 256 characters of its .maze fields, row 0 first.
std::string Fields(const core::Grid& maze) {
  std::string out;
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      out += maze[core::CellIndex({x, y})] == core::CELL_OBSTACLE ? '1' : '0';
    }
  }
  return out;
}

std::uint32_t Fnv1a(const std::string& text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// Free cells reachable from the start, counted by a flood over the board.
int ReachableFromStart(const core::Grid& maze) {
  std::array<bool, 256> seen{};
  std::array<Cell, 256> queue{};
  std::size_t head = 0;
  std::size_t tail = 0;
  queue[tail++] = core::START_CELL;
  seen[core::CellIndex(core::START_CELL)] = true;
  while (head < tail) {
    const Cell c = queue[head++];
    for (const Cell n :
         {Cell{c.x - 1, c.y}, Cell{c.x + 1, c.y}, Cell{c.x, c.y - 1}, Cell{c.x, c.y + 1}}) {
      if (!core::IsOnBoard(n) || seen[core::CellIndex(n)] ||
          maze[core::CellIndex(n)] == core::CELL_OBSTACLE)
        continue;
      seen[core::CellIndex(n)] = true;
      queue[tail++] = n;
    }
  }
  return static_cast<int>(tail);
}

int Obstacles(const core::Grid& maze) {
  int count = 0;
  for (const auto cell : maze) count += cell == core::CELL_OBSTACLE ? 1 : 0;
  return count;
}

// Each row: a maze and the digest of its fields. A changed digest means the
// algorithm changed, and with it every set of mazes made from a seed.
struct Case {
  MazeKind kind;
  std::uint32_t seed;
  double density;
  std::uint32_t digest;
};
constexpr Case CASES[] = {
    {MazeKind::Corridors, 0, 0.0, 4233229442u},            // the smallest seed
    {MazeKind::Corridors, 1, 0.0, 645562550u},             // a neighbouring seed differs
    {MazeKind::Corridors, 4294967295u, 0.0, 2359638878u},  // the largest seed
    {MazeKind::Scatter, 0, 0.25, 1431213868u},             // the default density
    {MazeKind::Scatter, 7, 0.1, 648811004u},               // sparse
    {MazeKind::Scatter, 7, 0.45, 2911836801u},             // dense: several draws are thrown away
    {MazeKind::Scatter, 99, 0.6, 3143130054u},             // the densest allowed
};

TEST(MazeGeneratorTest, SeedGivesTheSameSolvableMazeEveryTime) {
  std::set<std::string> distinct;
  for (const Case& c : CASES) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + " density " + std::to_string(c.density));
    const core::Grid maze = core::GenerateMaze(c.kind, c.seed, c.density);
    EXPECT_EQ(core::GenerateMaze(c.kind, c.seed, c.density), maze);
    EXPECT_EQ(Fnv1a(Fields(maze)), c.digest) << Fields(maze);
    for (const auto cell : maze) {
      EXPECT_TRUE(cell == core::CELL_OBSTACLE || cell == core::CELL_OPEN) << cell;
    }
    EXPECT_EQ(maze[core::CellIndex(core::START_CELL)], core::CELL_OPEN);
    EXPECT_EQ(maze[core::CellIndex(core::GOAL_CELL)], core::CELL_OPEN);
    EXPECT_TRUE(core::GoalReachable(maze));
    distinct.insert(Fields(maze));
  }
  EXPECT_EQ(distinct.size(), std::size(CASES));
}

TEST(MazeGeneratorTest, CorridorsAreOneCellWideWithEveryFreeCellReachableAndSomeLoops) {
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const core::Grid maze = core::GenerateMaze(MazeKind::Corridors, seed);
    const int free_cells = 256 - Obstacles(maze);
    EXPECT_EQ(ReachableFromStart(maze), free_cells);
    // A tree over the 64 passage cells frees 64 + 63 cells; each further
    // free cell closes a loop.
    EXPECT_GT(free_cells, 127);
    // No 2 x 2 block of free cells: the passages are one cell wide.
    for (std::int32_t x = 0; x + 1 < core::GRID_SIZE; ++x) {
      for (std::int32_t y = 0; y + 1 < core::GRID_SIZE; ++y) {
        const bool open_block = maze[core::CellIndex({x, y})] != core::CELL_OBSTACLE &&
                                maze[core::CellIndex({x + 1, y})] != core::CELL_OBSTACLE &&
                                maze[core::CellIndex({x, y + 1})] != core::CELL_OBSTACLE &&
                                maze[core::CellIndex({x + 1, y + 1})] != core::CELL_OBSTACLE;
        EXPECT_FALSE(open_block) << x << "," << y;
      }
    }
  }
}

TEST(MazeGeneratorTest, ScatterKeepsItsDensityAndIsAlwaysSolvable) {
  // Each row: the density asked, and the range the mean obstacle share of
  // mazes must fall in. Dense draws are often thrown away as unsolvable,
  // which lowers the share of the mazes kept; they are also slow to make.
  const struct {
    double density;
    std::uint32_t mazes;
    double low;
    double high;
  } cases[] = {
      {0.0, 20, 0.0, 0.0},  // an empty board
      {0.1, 300, 0.09, 0.11},
      {0.25, 300, 0.235, 0.265},
      {0.6, 30, 0.52, 0.60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("density " + std::to_string(c.density));
    int obstacles = 0;
    for (std::uint32_t seed = 0; seed < c.mazes; ++seed) {
      const core::Grid maze = core::GenerateMaze(MazeKind::Scatter, seed, c.density);
      ASSERT_TRUE(core::GoalReachable(maze));
      ASSERT_EQ(maze[core::CellIndex(core::START_CELL)], core::CELL_OPEN);
      ASSERT_EQ(maze[core::CellIndex(core::GOAL_CELL)], core::CELL_OPEN);
      obstacles += Obstacles(maze);
    }
    const double share = obstacles / (c.mazes * 254.0);
    EXPECT_GE(share, c.low);
    EXPECT_LE(share, c.high);
  }
}

TEST(MazeGeneratorTest, DensityOutsideTheRangeIsClamped) {
  EXPECT_EQ(core::GenerateMaze(MazeKind::Scatter, 5, 2.0),
            core::GenerateMaze(MazeKind::Scatter, 5, core::MAX_SCATTER_DENSITY));
  EXPECT_EQ(Obstacles(core::GenerateMaze(MazeKind::Scatter, 5, -1.0)), 0);
}

TEST(MazeGeneratorTest, GoalReachableSeesAWallAroundTheGoal) {
  core::Grid maze;
  maze.fill(core::CELL_OPEN);
  EXPECT_TRUE(core::GoalReachable(maze));
  for (const Cell c : {Cell{11, 3}, Cell{13, 3}, Cell{12, 2}, Cell{12, 4}}) {
    maze[core::CellIndex(c)] = core::CELL_OBSTACLE;
  }
  EXPECT_FALSE(core::GoalReachable(maze));
}

}  // namespace
