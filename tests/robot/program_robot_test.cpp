// A robot program driving the run, as the runner drives it: what the run
// takes of its map and its moves, which of its doings end the run, and what
// they are called.
#include "robot/program_robot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/run.h"
#include "robot/ending.h"

namespace robot {
namespace {

using namespace std::chrono_literals;
using core::Cell;
using core::RunEvent;

std::string Fixture(const std::string& name) { return KESTRUNE_ROBOT_FIXTURES "/" + name; }

class ProgramRobotTest : public testing::Test {
 protected:
  ProgramRobotTest() { core::InitialiseModel(model); }

  // Starts `fixture` and drives a run with it until it ends or `max_ticks`
  // ticks; the last event.
  RunEvent Drive(const std::string& fixture, int max_ticks, TimeLimits limits = {}) {
    EndRobot();
    robot = std::make_unique<ProgramRobot>(std::vector<std::string>{Fixture(fixture)}, limits);
    run.Start(*robot);
    RunEvent event = RunEvent::None;
    for (int tick = 0; tick < max_ticks; ++tick) {
      event = run.Tick();
      if (event == RunEvent::Waiting) event = robot->AnswerRun(run, model);
      if (event == RunEvent::Moved || event == RunEvent::FirstPassDone ||
          event == RunEvent::RunDone) {
        trail.push_back(model.RobotCell);
      }
      if (event == RunEvent::FirstPassDone) run.BeginSecondPass();
      if (event == RunEvent::RunDone || event == RunEvent::RobotFault) break;
    }
    return event;
  }

  // The run holds the robot it was started with until it ends.
  void EndRobot() {
    run.Stop();
    if (robot) EndProgram(robot->Process(), true);
  }
  void TearDown() override { EndRobot(); }

  core::Model model{};
  core::Run run{model};
  std::unique_ptr<ProgramRobot> robot;
  std::vector<Cell> trail;
};

TEST_F(ProgramRobotTest, AProgramRunsBothPassesAndIsToldTheEnd) {
  EXPECT_EQ(Drive("corner.sh", 100), RunEvent::RunDone);
  EXPECT_EQ(robot->Name(), "corner walker");
  EXPECT_EQ(model.RobotCell, core::GOAL_CELL);
  EXPECT_EQ(model.RunPass, 1);
  EXPECT_EQ(trail.size(), 24u + 24u);
  ASSERT_TRUE(robot->Process().WaitForExit(std::chrono::steady_clock::now() + 5s))
      << "the program ends on `end`";
  EXPECT_EQ(robot->Process().Exit(), (ChildExit{0, 0}));
  robot->Process().ReadErrors();
  EXPECT_EQ(robot->Process().Errors().Kept(), "corner: end\n");
}

TEST_F(ProgramRobotTest, TheMapHoldsWhatTheProgramMapsAndTheObstaclesItWasTold) {
  model.MazeGrid[core::CellIndex({0, 14})] = core::CELL_OBSTACLE;
  model.MazeGrid[core::CellIndex({0, 13})] = core::CELL_OBSTACLE;
  ASSERT_EQ(Drive("mapper.sh", 2), RunEvent::Moved);
  core::Grid expected;
  expected.fill(core::CELL_OPEN);  // what the program never mapped, the goal too
  expected[core::CellIndex({0, 14})] = core::CELL_OBSTACLE;  // told, whatever it mapped there
  expected[core::CellIndex({5, 5})] = 17;
  expected[core::CellIndex({7, 7})] = 0;  // mapped, then forgotten: 6, 6 stays open
  EXPECT_EQ(model.WeightGrid, expected);
  EXPECT_EQ(model.RobotCell, core::START_CELL) << "it stayed";

  // Its third answer moves it up, into the obstacle it was told of.
  EXPECT_EQ(Drive("mapper.sh", 3), RunEvent::RobotFault);
  EXPECT_EQ(run.FaultMessage(), "The robot ran into an obstacle at column 0, row 14.");
  EXPECT_EQ(model.RobotCell, core::START_CELL) << "where it stood";
  EXPECT_EQ(model.MazeGrid[core::CellIndex({0, 14})], core::CELL_OBSTACLE) << "the maze as it was";
}

TEST_F(ProgramRobotTest, AMoveOffTheBoardEndsTheRun) {
  EXPECT_EQ(Drive("blind_up.sh", 100), RunEvent::RobotFault);
  EXPECT_EQ(run.FaultMessage(), "The robot ran off the board at column 0, row -1.");
  EXPECT_EQ(model.RobotCell, (Cell{0, 0}));
  EXPECT_FALSE(core::Running(model));
}

TEST_F(ProgramRobotTest, FaultsOfTheProgramEndTheRunWithTheirMessage) {
  struct Case {
    const char* fixture;
    TimeLimits limits;
    std::string message;
  };
  const Case cases[] = {
      {"early_exit.sh", {}, "The robot stopped: exit status 3.\ngiving up"},
      {"hang.sh", {10s, 300ms}, "The robot did not answer within 300 milliseconds."},
      {"garbage.sh", {}, ""},  // its message is the session's, checked below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    EXPECT_EQ(Drive(c.fixture, 10, c.limits), RunEvent::RobotFault);
    if (!c.message.empty()) {
      EXPECT_EQ(run.FaultMessage(), c.message);
    }
    EXPECT_EQ(model.RobotCell, core::START_CELL);
  }
  EXPECT_EQ(run.FaultMessage().rfind("The robot wrote a line that is not in the protocol: ", 0), 0u)
      << run.FaultMessage();
}

TEST_F(ProgramRobotTest, AProgramThatNeverSaysReadyIsStoppedAtItsLimit) {
  // A program that reads nothing and writes nothing.
  EndRobot();
  robot = std::make_unique<ProgramRobot>(std::vector<std::string>{"sleep", "30"},
                                         TimeLimits{300ms, 300ms});
  run.Start(*robot);
  ASSERT_EQ(run.Tick(), RunEvent::Waiting);
  EXPECT_EQ(robot->AnswerRun(run, model), RunEvent::RobotFault);
  EXPECT_EQ(run.FaultMessage(), "The robot did not answer within 300 milliseconds.");
}

}  // namespace
}  // namespace robot
