// Tests of the run: whole runs of the built-in robot tick by tick, Stop and
// Start, the trail, and a robot that answers later or fails.
#include "core/run.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/board.h"
#include "core/built_in_robot.h"
#include "tests/support/maze_text.h"
#include "tests/support/mazes.h"
#include "tests/support/scripted_robot.h"

namespace core {

// How a failed comparison of two models shows them.
void PrintTo(const Model& m, std::ostream* os) {
  *os << "mode " << static_cast<int>(m.BoardMode) << " phase " << static_cast<int>(m.Phase)
      << " pass " << m.RunPass << " robot " << m.RobotCell.x << "," << m.RobotCell.y << " heading "
      << static_cast<int>(m.Heading) << ", trail of " << m.RobotTrail.Size() << " steps";
  for (const auto& [name, grid] :
       {std::pair{"\nWeightGrid", &m.WeightGrid}, std::pair{"\nMazeGrid", &m.MazeGrid}}) {
    *os << name << ", row by row:";
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      *os << "\n ";
      for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
        *os << ' ' << (*grid)[CellIndex({x, y})];
      }
    }
  }
}

namespace {

using test_support::OpenGrid;
using test_support::ScriptedRobot;

// The cells visited from `from` by runs of moves.
std::vector<Cell> Walk(Cell from, std::initializer_list<std::pair<Direction, int>> runs) {
  std::vector<Cell> cells;
  for (const auto& [move, count] : runs) {
    for (int i = 0; i < count; ++i) {
      from = Step(from, move);
      cells.push_back(from);
    }
  }
  return cells;
}

std::vector<Cell> TrailCells(const Trail& trail) {
  std::vector<Cell> cells;
  for (const Cell c : trail) cells.push_back(c);
  return cells;
}

using test_support::WALLED_OFF_GOAL;

class RunTest : public testing::Test {
 protected:
  RunTest() { InitialiseModel(model); }

  void Block(const std::vector<Cell>& cells) {
    for (const Cell c : cells) model.MazeGrid[CellIndex(c)] = CELL_OBSTACLE;
  }
  void WallInColumn6() { Block(test_support::WallInColumn6()); }

  // Ticks until a tick does something else than move, or `limit` ticks;
  // the robot's cell after each move goes to `cells`.
  RunEvent TickUntilNotMoved(int limit, std::vector<Cell>& cells) {
    RunEvent event = RunEvent::None;
    for (int tick = 0; tick < limit; ++tick) {
      event = run.Tick();
      if (event == RunEvent::Moved || event == RunEvent::FirstPassDone ||
          event == RunEvent::RunDone) {
        cells.push_back(model.RobotCell);
      }
      if (event != RunEvent::Moved) break;
    }
    return event;
  }

  Model model{};
  core::Run run{model};
  BuiltInRobot robot;
};

TEST_F(RunTest, EmptyBoardRunsBothPassesUpColumnZeroAndAlongRowThree) {
  model.BoardMode = Mode::RemoveObstacle;
  const Grid maze = model.MazeGrid;
  run.Start(robot);
  EXPECT_EQ(RunPhase::Exploring, model.Phase);

  const std::vector<Cell> path = Walk(START_CELL, {{Direction::Up, 12}, {Direction::Right, 12}});
  std::vector<Cell> first;
  EXPECT_EQ(RunEvent::FirstPassDone, TickUntilNotMoved(1000, first));
  EXPECT_EQ(path, first);
  EXPECT_EQ(RunPhase::AtFirstGoal, model.Phase);
  EXPECT_EQ(GOAL_CELL, model.RobotCell) << "on the goal until the second pass begins";
  EXPECT_EQ(RunEvent::None, run.Tick()) << "no tick moves the robot off the first goal";

  run.BeginSecondPass();
  EXPECT_EQ(RunPhase::Replaying, model.Phase);
  EXPECT_EQ(START_CELL, model.RobotCell);
  EXPECT_EQ(Direction::Up, model.Heading);
  EXPECT_EQ(1, model.RunPass);
  std::vector<Cell> second;
  EXPECT_EQ(RunEvent::RunDone, TickUntilNotMoved(1000, second));
  EXPECT_EQ(path, second);

  EXPECT_EQ(RunPhase::Idle, model.Phase);
  EXPECT_EQ(Mode::RemoveObstacle, model.BoardMode) << "the run never touches the edit mode";
  EXPECT_EQ(GOAL_CELL, model.RobotCell);
  EXPECT_EQ(1, model.RunPass);
  EXPECT_EQ(maze, model.MazeGrid);

  // Ticks after the run has ended move nothing.
  const Model done = model;
  EXPECT_EQ(RunEvent::None, run.Tick());
  run.BeginSecondPass();
  EXPECT_EQ(done, model);
}

TEST_F(RunTest, WallIsLearntInTheFirstPassAndAvoidedInTheSecond) {
  WallInColumn6();
  const Grid maze = model.MazeGrid;
  run.Start(robot);
  std::vector<Cell> first;
  ASSERT_EQ(RunEvent::FirstPassDone, TickUntilNotMoved(1000, first));
  EXPECT_EQ(Walk(START_CELL, {{Direction::Up, 12},
                              {Direction::Right, 5},
                              {Direction::Down, 10},
                              {Direction::Right, 7},
                              {Direction::Up, 10}}),
            first);
  run.BeginSecondPass();
  std::vector<Cell> second;
  ASSERT_EQ(RunEvent::RunDone, TickUntilNotMoved(1000, second));
  EXPECT_EQ(Walk(START_CELL, {{Direction::Up, 2}, {Direction::Right, 12}, {Direction::Up, 10}}),
            second);
  EXPECT_EQ(maze, model.MazeGrid);
  for (std::int32_t y = 3; y <= 12; ++y) {
    EXPECT_EQ(CELL_OBSTACLE, model.WeightGrid[CellIndex({6, y})]) << "row " << y;
  }
  EXPECT_EQ(Direction::Up, model.Heading);
}

TEST_F(RunTest, ShutInStartStepsIntoTheObstacleAheadAndGoesOn) {
  Block({{1, 15}, {0, 14}});
  run.Start(robot);
  EXPECT_EQ(RunEvent::Moved, run.Tick());
  EXPECT_EQ((Cell{0, 14}), model.RobotCell);
  EXPECT_EQ(Direction::Up, model.Heading);
  EXPECT_EQ(CELL_OBSTACLE, model.WeightGrid[CellIndex({1, 15})]);
  EXPECT_EQ(CELL_OBSTACLE, model.WeightGrid[CellIndex({0, 14})]);
  std::vector<Cell> cells;
  ASSERT_EQ(RunEvent::FirstPassDone, TickUntilNotMoved(1000, cells));
  run.BeginSecondPass();
  EXPECT_EQ(RunEvent::RunDone, TickUntilNotMoved(1000, cells));
}

TEST_F(RunTest, WalledOffGoalKeepsTheRobotMovingUntilStop) {
  Block(WALLED_OFF_GOAL);
  run.Start(robot);
  std::vector<Cell> cells;
  EXPECT_EQ(RunEvent::Moved, TickUntilNotMoved(3000, cells));
  EXPECT_EQ(3000u, cells.size());
  EXPECT_EQ(RunPhase::Exploring, model.Phase);
  run.Stop();
  EXPECT_EQ(RunPhase::Idle, model.Phase);
  EXPECT_EQ(RunEvent::None, run.Tick());
}

class StopInEitherPass : public RunTest, public testing::WithParamInterface<int> {};

TEST_P(StopInEitherPass, StopKeepsWhereTheRobotIsAndStartBeginsAfresh) {
  const int pass = GetParam();
  WallInColumn6();
  model.BoardMode = Mode::RemoveObstacle;
  run.Start(robot);
  std::size_t moves = 0;
  while (model.RunPass != pass || moves < 20) {
    const RunEvent event = run.Tick();
    ASSERT_NE(RunEvent::RunDone, event);
    ++moves;
    if (event == RunEvent::FirstPassDone) {
      run.BeginSecondPass();
      moves = 0;
    }
  }
  ASSERT_EQ(CELL_OBSTACLE, model.WeightGrid[CellIndex({6, 3})]);  // learnt
  Model stopped = model;

  run.Stop();
  stopped.Phase = RunPhase::Idle;
  EXPECT_EQ(stopped, model) << "robot, heading, pass, trail and map stay";
  EXPECT_EQ(RunEvent::None, run.Tick());
  EXPECT_EQ(stopped, model);

  const std::uint64_t before = run.Generation();
  run.Start(robot);
  EXPECT_EQ(before + 1, run.Generation());
  EXPECT_EQ(0, model.RunPass);
  EXPECT_EQ(Direction::Up, model.Heading);
  EXPECT_EQ(START_CELL, model.RobotCell);
  EXPECT_EQ(RunPhase::Exploring, model.Phase);
  EXPECT_EQ(Mode::RemoveObstacle, model.BoardMode);
  EXPECT_EQ(OpenGrid(), model.WeightGrid) << "every learnt obstacle forgotten";
  EXPECT_TRUE(model.RobotTrail.Empty());
}

INSTANTIATE_TEST_SUITE_P(Passes, StopInEitherPass, testing::Values(0, 1));

TEST_F(RunTest, StopOrStartAtTheFirstGoalMeansTheSecondPassNeverBegins) {
  run.Start(robot);
  std::vector<Cell> cells;
  ASSERT_EQ(RunEvent::FirstPassDone, TickUntilNotMoved(1000, cells));
  run.Stop();
  run.BeginSecondPass();
  EXPECT_EQ(RunPhase::Idle, model.Phase);
  EXPECT_EQ(GOAL_CELL, model.RobotCell);
  EXPECT_EQ(0, model.RunPass);

  run.Start(robot);
  cells.clear();
  ASSERT_EQ(RunEvent::FirstPassDone, TickUntilNotMoved(1000, cells));
  const std::uint64_t first_run = run.Generation();
  run.Start(robot);  // a new run at the goal of the old one
  run.BeginSecondPass();
  EXPECT_NE(first_run, run.Generation());
  EXPECT_EQ(RunPhase::Exploring, model.Phase);
  EXPECT_EQ(START_CELL, model.RobotCell);
  EXPECT_EQ(0, model.RunPass);
}

TEST_F(RunTest, MazeChangedDuringARunIsSensedWhileLearntObstaclesStay) {
  run.Start(robot);
  for (int tick = 0; tick < 5; ++tick) run.Tick();
  ASSERT_EQ((Cell{0, 10}), model.RobotCell);
  model.MazeGrid[CellIndex({0, 9})] = CELL_OBSTACLE;  // as a load would put it
  run.Tick();
  EXPECT_EQ(CELL_OBSTACLE, model.WeightGrid[CellIndex({0, 9})]);
  EXPECT_EQ((Cell{1, 10}), model.RobotCell);
  EXPECT_EQ(Direction::Right, model.Heading);

  model.MazeGrid[CellIndex({0, 9})] = CELL_OPEN;
  run.Tick();
  EXPECT_EQ(CELL_OBSTACLE, model.WeightGrid[CellIndex({0, 9})]);
  EXPECT_EQ(CELL_OPEN, model.MazeGrid[CellIndex({0, 9})]);
}

TEST_F(RunTest, TrailHoldsTheStepsOfThePassInProgress) {
  WallInColumn6();
  run.Start(robot);
  for (std::size_t step = 1; step <= 10; ++step) {
    run.Tick();
    ASSERT_EQ(step, model.RobotTrail.Size());
    EXPECT_EQ(model.RobotCell, model.RobotTrail.Newest());
  }
  std::vector<Cell> first(model.RobotTrail.begin(), model.RobotTrail.end());
  ASSERT_EQ(RunEvent::FirstPassDone, TickUntilNotMoved(1000, first));
  // At the goal the trail shows the whole first pass, the goal included; the
  // second pass starts a trail of its own.
  EXPECT_EQ(first, TrailCells(model.RobotTrail));
  run.BeginSecondPass();
  EXPECT_TRUE(model.RobotTrail.Empty());
  std::vector<Cell> second;
  ASSERT_EQ(RunEvent::RunDone, TickUntilNotMoved(1000, second));
  EXPECT_EQ(second, TrailCells(model.RobotTrail));
}

TEST_F(RunTest, TrailKeepsOnlyTheLatestStepsOfALongPass) {
  Block(WALLED_OFF_GOAL);
  run.Start(robot);
  std::vector<Cell> path;
  TickUntilNotMoved(2500, path);
  ASSERT_EQ(2500u, path.size());
  ASSERT_EQ(Trail::CAPACITY, model.RobotTrail.Size());
  EXPECT_EQ(std::vector<Cell>(path.end() - Trail::CAPACITY, path.end()),
            TrailCells(model.RobotTrail));
  EXPECT_EQ(path[2500 - Trail::CAPACITY], model.RobotTrail.At(0));
}

TEST_F(RunTest, ARobotThatAnswersLaterIsAskedOnceAndMovesWhenItAnswers) {
  ScriptedRobot late;
  run.Start(late);
  EXPECT_EQ(RunEvent::None, run.Answer(Direction::Up)) << "an answer to no question";
  EXPECT_EQ(RunEvent::Waiting, run.Tick());
  EXPECT_TRUE(run.Asked());
  EXPECT_EQ(RunEvent::Waiting, run.Tick()) << "still thinking: not asked again";
  EXPECT_EQ((std::vector<std::string>{"pass 0", "ask 0,15"}), late.log);

  EXPECT_EQ(RunEvent::Moved, run.Answer(Direction::Right));
  EXPECT_FALSE(run.Asked());
  EXPECT_EQ((Cell{1, 15}), model.RobotCell);
  EXPECT_EQ(Direction::Right, model.Heading);
  EXPECT_EQ(RunEvent::None, run.Answer(Direction::Up)) << "one move per question";

  // Staying is a step on the same cell, and keeps the heading.
  run.Tick();
  EXPECT_EQ(RunEvent::Moved, run.Answer(Direction::Stay));
  EXPECT_EQ((Cell{1, 15}), model.RobotCell);
  EXPECT_EQ(Direction::Right, model.Heading);
  EXPECT_EQ((std::vector<Cell>{{1, 15}, {1, 15}}), TrailCells(model.RobotTrail));
}

TEST_F(RunTest, AMoveOntoAnObstacleOrOffTheBoardIsAFaultUnlessTheRobotMayStray) {
  model.MazeGrid[CellIndex({0, 14})] = CELL_OBSTACLE;
  struct Case {
    Direction move;
    bool strays;
    FaultKind kind;
    Cell to;
  };
  const Case cases[] = {
      {Direction::Up, false, FaultKind::Obstacle, {0, 14}},
      {Direction::Left, false, FaultKind::OffBoard, {-1, 15}},
      {Direction::Down, false, FaultKind::OffBoard, {0, 16}},
      // The built-in robot's rule may take it there, and it goes on.
      {Direction::Up, true, FaultKind::Obstacle, {0, 14}},
      {Direction::Left, true, FaultKind::OffBoard, {-1, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "move " << static_cast<int>(c.move) << " strays " << c.strays);
    ScriptedRobot judged;
    judged.strays = c.strays;
    judged.replies.push_back(Reply::Now(c.move));
    run.Start(judged);
    const std::string told = (c.kind == FaultKind::Obstacle ? "obstacle " : "off board ") +
                             std::to_string(c.to.x) + "," + std::to_string(c.to.y);
    if (c.strays) {
      EXPECT_EQ(RunEvent::Moved, run.Tick());
      EXPECT_EQ(c.to, model.RobotCell);
      EXPECT_EQ(c.move, model.Heading);
      EXPECT_FALSE(run.LastFault());
      EXPECT_EQ((std::vector<std::string>{"pass 0", "ask 0,15", told}), judged.log);
    } else {
      EXPECT_EQ(RunEvent::RobotFault, run.Tick());
      EXPECT_EQ((Fault{c.kind, "blocked", c.to}), run.LastFault());
      EXPECT_EQ(START_CELL, model.RobotCell) << "the run ends where the robot stands";
      EXPECT_TRUE(model.RobotTrail.Empty());
      EXPECT_EQ(RunPhase::Idle, model.Phase);
      EXPECT_EQ((std::vector<std::string>{"pass 0", "ask 0,15", told, "end"}), judged.log);
    }
    run.Stop();
  }
}

TEST_F(RunTest, AFaultEndsTheRunWhereTheRobotStandsAndTellsTheRobotOnce) {
  ScriptedRobot failing;
  failing.replies.push_back(Reply::Now(Direction::Up));
  run.Start(failing);
  EXPECT_EQ(RunEvent::Moved, run.Tick());
  EXPECT_EQ(RunEvent::Waiting, run.Tick());
  const Cell at = model.RobotCell;
  EXPECT_EQ(RunEvent::RobotFault,
            run.Fault({FaultKind::Ended, "The robot stopped: exit status 3", {}}));
  EXPECT_EQ((Fault{FaultKind::Ended, "The robot stopped: exit status 3", {}}), run.LastFault());
  EXPECT_EQ(RunPhase::Idle, model.Phase);
  EXPECT_EQ(at, model.RobotCell);
  EXPECT_FALSE(run.Asked());
  EXPECT_EQ(RunEvent::None, run.Answer(Direction::Up)) << "a late answer after the end";
  EXPECT_EQ(RunEvent::None, run.Fault({FaultKind::Protocol, "again", {}}));
  run.Stop();
  EXPECT_EQ((std::vector<std::string>{"pass 0", "ask 0,15", "ask 0,14", "end"}), failing.log);

  // A fault said as the answer itself, and a new run after it.
  ScriptedRobot refusing;
  refusing.replies.push_back(Reply::Failed({FaultKind::TimeLimit, "no", {}}));
  run.Start(refusing);
  EXPECT_FALSE(run.LastFault()) << "a new run has no fault";
  EXPECT_TRUE(run.FaultMessage().empty());
  EXPECT_EQ(RunEvent::RobotFault, run.Tick());
  EXPECT_EQ("no", run.FaultMessage());
  EXPECT_EQ(FaultKind::TimeLimit, run.LastFault()->kind);
  EXPECT_EQ("end", refusing.log.back());
}

TEST_F(RunTest, TheRobotIsToldOfEachPassAndOfTheEndWhicheverWayItComes) {
  ScriptedRobot told;
  for (int i = 0; i < 12; ++i) told.replies.push_back(Reply::Now(Direction::Up));
  for (int i = 0; i < 12; ++i) told.replies.push_back(Reply::Now(Direction::Right));
  run.Start(told);
  std::vector<Cell> cells;
  ASSERT_EQ(RunEvent::FirstPassDone, TickUntilNotMoved(100, cells));
  run.BeginSecondPass();
  EXPECT_EQ("pass 1", told.log.back());
  run.Stop();
  EXPECT_EQ("end", told.log.back());

  // Starting again ends the run still going first.
  ScriptedRobot next;
  run.Start(told);
  run.Start(next);
  EXPECT_EQ("end", told.log.back());
  EXPECT_EQ((std::vector<std::string>{"pass 0"}), next.log);
}

TEST(TrailTest, EqualWhenMadeByTheSameStepsAndEmptiedLikeNew) {
  Trail a;
  Trail b;
  for (std::int32_t i = 0; i < 1500; ++i) {
    a.Push({i % 16, i / 16});
    b.Push({i % 16, i / 16});
  }
  EXPECT_TRUE(a == b);
  b.Push({0, 0});
  EXPECT_FALSE(a == b);
  a.Clear();
  EXPECT_TRUE(a == Trail{});
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(a.begin(), a.end());
}

TEST(SenseTest, ReadsTheMazeByDirectionWithTheEdgesAsOffBoard) {
  Model model{};
  InitialiseModel(model);
  model.MazeGrid[CellIndex({0, 14})] = CELL_OBSTACLE;
  model.RobotCell = START_CELL;
  // Up, down, right, left.
  EXPECT_EQ((Surroundings{Sight::Obstacle, Sight::OffBoard, Sight::Free, Sight::OffBoard}),
            Sense(model));
  model.RobotCell = {5, 5};
  model.MazeGrid[CellIndex({4, 5})] = CELL_OBSTACLE;
  EXPECT_EQ((Surroundings{Sight::Free, Sight::Free, Sight::Free, Sight::Obstacle}), Sense(model));
  model.RobotCell = {-1, 3};  // off the board, as the built-in robot can be
  EXPECT_EQ((Surroundings{Sight::OffBoard, Sight::OffBoard, Sight::Free, Sight::OffBoard}),
            Sense(model));
}

}  // namespace
}  // namespace core
