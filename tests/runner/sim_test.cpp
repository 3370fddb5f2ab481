// The runner's library: runs driven from the model's own step, paths kept in
// memory or replayed to the output, and the names and seeds of a generated set.
#include "runner/sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "runner/exit_status.h"
#include "runner/generate.h"
#include "tests/support/driven_run.h"
#include "tests/support/mazes.h"

namespace {

using test_support::Driven;
using test_support::ModelWith;
using test_support::WALLED_OFF_GOAL;
using test_support::WallInColumn6;

TEST(SimLibraryTest, ReplayedPathsPrintTheSameLineAsKeptOnes) {
  // Each row: a maze, the tick bound, and the bounds on kept steps to try;
  // 0 replays everything, the others cut within either pass or at its end.
  const struct {
    const char* name;
    std::vector<core::Cell> obstacles;
    std::uint64_t max_ticks;
  } cases[] = {
      {"empty board, 24 + 24 steps", {}, 10000},
      {"wall in column 6, 44 + 24 steps", WallInColumn6(), 10000},
      {"walled-off goal, stopped by the bound", WALLED_OFF_GOAL, 3000},
      {"stopped within the first pass", {}, 10},
      {"stopped within the second pass", WallInColumn6(), 50},
      {"no tick at all", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const core::Model model = ModelWith(c.obstacles);
    const runner::RunRecord kept = Driven(model, c.max_ticks, runner::KEPT_PATH_STEPS);
    ASSERT_TRUE(kept.steps.Kept());
    const std::string line = runner::RunJson(kept);
    for (const std::size_t bound : {0u, 1u, 23u, 24u, 25u, 44u, 45u, 67u}) {
      const runner::RunRecord cut = Driven(model, c.max_ticks, bound);
      EXPECT_EQ(cut.steps.Kept(), kept.ticks <= bound) << bound;
      EXPECT_EQ(runner::RunJson(cut), line) << bound;
    }
  }
}

TEST(SimLibraryTest, PathsAreTheStepsOfTheRobotsTrail) {
  runner::RunRecord run = Driven(ModelWith(WALLED_OFF_GOAL), 5000, runner::KEPT_PATH_STEPS);
  ASSERT_EQ(run.steps.Pass1().size(), 5000u);
  const core::Trail& trail = run.model->RobotTrail;
  ASSERT_EQ(trail.Size(), core::Trail::CAPACITY);
  std::size_t i = run.steps.Pass1().size() - core::Trail::CAPACITY;
  for (const core::Cell c : trail) EXPECT_EQ(c, run.steps.Pass1()[i++]);

  run = Driven(ModelWith(WallInColumn6()), 10000, runner::KEPT_PATH_STEPS);
  ASSERT_TRUE(run.Completed());
  EXPECT_EQ(run.pass1_ticks, 44u);
  EXPECT_EQ(run.pass2_ticks, 24u);
  std::vector<core::Cell> second(run.model->RobotTrail.begin(), run.model->RobotTrail.end());
  EXPECT_EQ(second, run.steps.Pass2());
}

TEST(SimLibraryTest, SetNamesAndSeedsAreFixed) {
  EXPECT_EQ(runner::MazeFileName(1, 1), "maze-0001.maze");
  EXPECT_EQ(runner::MazeFileName(9999, 9999), "maze-9999.maze");
  // A set of five-digit size pads every name to five, so they sort.
  EXPECT_EQ(runner::MazeFileName(1, 10000), "maze-00001.maze");
  EXPECT_EQ(runner::MazeFileName(10000, 10000), "maze-10000.maze");
  EXPECT_EQ(runner::MazeFileName(1000000, 1000000), "maze-1000000.maze");
  // Fixed values: a set made with a seed must stay the same set.
  EXPECT_NE(runner::MazeSeed(0, 1), runner::MazeSeed(0, 2));
  EXPECT_NE(runner::MazeSeed(0, 1), runner::MazeSeed(1, 1));
  EXPECT_EQ(runner::MazeSeed(42, 1), 1771516672u);
  EXPECT_EQ(runner::MazeSeed(4294967295u, 1000000), 2387477976u);
}

// A batch with several causes ends with the one that most needs a look: a
// failure to read, write or parse, then a robot's failure, then the limit.
TEST(SimLibraryTest, TheWorseStatusWinsWhateverTheOrder) {
  const runner::ExitStatus ranked[] = {runner::EXIT_COMPLETED, runner::EXIT_TICK_LIMIT,
                                       runner::EXIT_ROBOT_FAILED, runner::EXIT_FAILED};
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(runner::Worse(ranked[i], ranked[k]), ranked[std::max(i, k)]) << i << " " << k;
    }
  }
  EXPECT_EQ(int{runner::EXIT_FAILED}, 1);
  EXPECT_EQ(int{runner::EXIT_TICK_LIMIT}, 2);
  EXPECT_EQ(int{runner::EXIT_ROBOT_FAILED}, 3);
}

}  // namespace
