// A robot program driving the run, as the runner drives it: what the run
// takes of its map and its moves, which of its doings end the run, and what
// they are called.
#include "robot/program_robot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/board.h"
#include "core/drive.h"
#include "core/run.h"
#include "robot/ending.h"
#include "tests/support/robot_fixtures.h"

namespace robot {
namespace {

using namespace std::chrono_literals;
using core::Cell;
using core::RunEvent;

using test_support::Fixture;

class ProgramRobotTest : public testing::Test {
 protected:
  ProgramRobotTest() { core::InitialiseModel(model); }

  // Starts `fixture` and drives a run with it until it ends or `max_ticks`
  // ticks; how the drive ended.
  core::DriveEnd Drive(const std::string& fixture, std::uint64_t max_ticks, TimeLimits limits = {},
                       ProgramTap* tap = nullptr) {
    EndRobot();
    robot = std::make_unique<ProgramRobot>(std::vector<std::string>{Fixture(fixture)}, limits,
                                           Containment{}, tap);
    run.Start(*robot);
    return core::DriveToEnd(
               run, max_ticks, [this](std::int32_t, Cell cell) { trail.push_back(cell); },
               [this](core::Run& asked) { return robot->AnswerRun(asked, model); })
        .end;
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
  EXPECT_EQ(Drive("corner.sh", 100), core::DriveEnd::Completed);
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
  ASSERT_EQ(Drive("mapper.sh", 2), core::DriveEnd::TickLimit);
  core::Grid expected;
  expected.fill(core::CELL_OPEN);  // what the program never mapped, the goal too
  expected[core::CellIndex({0, 14})] = core::CELL_OBSTACLE;  // told, whatever it mapped there
  expected[core::CellIndex({5, 5})] = 17;
  expected[core::CellIndex({7, 7})] = 0;  // mapped, then forgotten: 6, 6 stays open
  EXPECT_EQ(model.WeightGrid, expected);
  EXPECT_EQ(model.RobotCell, core::START_CELL) << "it stayed";

  // Its third answer moves it up, into the obstacle it was told of.
  EXPECT_EQ(Drive("mapper.sh", 3), core::DriveEnd::Fault);
  EXPECT_EQ(run.LastFault(),
            (core::Fault{core::FaultKind::Obstacle,
                         "The robot ran into an obstacle at column 0, row 14.", Cell{0, 14}}));
  EXPECT_EQ(model.RobotCell, core::START_CELL) << "where it stood";
  EXPECT_EQ(model.MazeGrid[core::CellIndex({0, 14})], core::CELL_OBSTACLE) << "the maze as it was";
}

TEST_F(ProgramRobotTest, AMoveOffTheBoardEndsTheRun) {
  EXPECT_EQ(Drive("blind_up.sh", 100), core::DriveEnd::Fault);
  EXPECT_EQ(run.LastFault(),
            (core::Fault{core::FaultKind::OffBoard,
                         "The robot ran off the board at column 0, row -1.", Cell{0, -1}}));
  EXPECT_EQ(model.RobotCell, (Cell{0, 0}));
  EXPECT_FALSE(core::Running(model));
}

TEST_F(ProgramRobotTest, FaultsOfTheProgramEndTheRunWithTheirMessage) {
  struct Case {
    const char* fixture;
    TimeLimits limits;
    core::FaultKind kind;
    std::string message;
  };
  const Case cases[] = {
      {"early_exit.sh", {}, core::FaultKind::Ended, "The robot stopped: exit status 3.\ngiving up"},
      {"hang.sh",
       {10s, 300ms},
       core::FaultKind::TimeLimit,
       "The robot did not answer within 300 milliseconds."},
      {"garbage.sh", {}, core::FaultKind::Protocol, ""},  // its message is the session's, below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    EXPECT_EQ(Drive(c.fixture, 10, c.limits), core::DriveEnd::Fault);
    ASSERT_TRUE(run.LastFault());
    EXPECT_EQ(run.LastFault()->kind, c.kind);
    EXPECT_FALSE(run.LastFault()->cell);
    if (!c.message.empty()) {
      EXPECT_EQ(run.FaultMessage(), c.message);
    }
    EXPECT_EQ(model.RobotCell, core::START_CELL);
  }
  EXPECT_EQ(run.FaultMessage().rfind("The robot wrote a line that is not in the protocol: ", 0), 0u)
      << run.FaultMessage();
}

// What a tap hears, a line each: the step, the way and the text; standard
// error as it came, so pieces show where they were cut.
class HeardLines final : public ProgramTap {
 public:
  void Sent(std::uint64_t step, std::string_view line) override { Hear(step, " > ", line); }
  void Received(std::uint64_t step, std::string_view line) override { Hear(step, " < ", line); }
  void Errors(std::uint64_t step, std::string_view bytes) override { Hear(step, " ! ", bytes); }
  std::vector<std::string> heard;

 private:
  void Hear(std::uint64_t step, const char* way, std::string_view text) {
    heard.push_back(std::to_string(step) + way + std::string(text));
  }
};

TEST_F(ProgramRobotTest, ATapHearsBothWaysAndTheStandardErrorWithTheirSteps) {
  HeardLines tap;
  ASSERT_EQ(Drive("narrates.sh", 2, {}, &tap), core::DriveEnd::TickLimit);
  run.Stop();  // `end`, told at the step the run stopped at
  // Standard error is told with the step it came in: before the answer it
  // preceded, however its bytes were cut into reads.
  std::vector<std::string> errors;
  std::vector<std::string> lines;
  for (const std::string& heard : tap.heard) {
    (heard.find(" ! ") != std::string::npos ? errors : lines).push_back(heard);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "0 > kestrune 1 size 16 16 start 0 15 goal 12 3",
                       "0 < ready narrator",
                       "0 > pass 1",
                       "0 > sense 0 15 0 0 - -",
                       "0 < map 0 15 9",
                       "0 < up",
                       "1 > sense 0 14 0 0 0 -",
                       "1 < map 0 14 9",
                       "1 < up",
                       "2 > end",
                   }));
  std::string step0;
  std::string step1;
  for (const std::string& error : errors) {
    ASSERT_TRUE(error.starts_with("0 ! ") || error.starts_with("1 ! ")) << error;
    (error[0] == '0' ? step0 : step1) += error.substr(4);
  }
  EXPECT_EQ(step0, "hello\nat 0 15, going up\n");
  EXPECT_EQ(step1, "at 0 14, going up\n");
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
  EXPECT_EQ(run.LastFault()->kind, core::FaultKind::TimeLimit);
}

TEST_F(ProgramRobotTest, AProgramThatCannotBeStartedIsAFaultOfItsOwnKind) {
  try {
    ProgramRobot missing({"no-such-robot-anywhere"});
    FAIL() << "started";
  } catch (const StartError& error) {
    EXPECT_EQ(NotStartableFault(error),
              (core::Fault{core::FaultKind::NotStartable,
                           "The robot cannot be started: no-such-robot-anywhere: No such file or "
                           "directory.",
                           {}}));
  }
}

}  // namespace
}  // namespace robot
