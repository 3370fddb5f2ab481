// Tests of the headless drive: both passes to the end, the tick bound, a
// robot that answers later, faults, and the drives it refuses.
#include "core/drive.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/board.h"
#include "core/built_in_robot.h"
#include "tests/support/scripted_robot.h"

namespace core {
namespace {

using test_support::ScriptedRobot;

struct Taken {
  std::int32_t pass;
  Cell cell;
  friend bool operator==(const Taken&, const Taken&) = default;
};

// The way the built-in robot walks an open board, in each pass: up column 0
// and along row 3 to the goal.
std::vector<Cell> OpenBoardWay() {
  std::vector<Cell> way;
  for (std::int32_t y = 14; y >= 3; --y) way.push_back({0, y});
  for (std::int32_t x = 1; x <= 12; ++x) way.push_back({x, 3});
  return way;
}

class DriveTest : public testing::Test {
 protected:
  DriveTest() { InitialiseModel(model); }

  StepSink Record() {
    return [this](std::int32_t pass, Cell cell) { taken.push_back({pass, cell}); };
  }

  Model model{};
  core::Run run{model};
  std::vector<Taken> taken;
};

TEST_F(DriveTest, BothPassesRunToTheGoalAndEveryMoveIsToldWithItsPass) {
  BuiltInRobot robot;
  run.Start(robot);
  const DriveResult result = DriveToEnd(run, 1000, Record());
  EXPECT_EQ(DriveEnd::Completed, result.end);
  EXPECT_EQ(48u, result.ticks);
  EXPECT_EQ(24u, result.pass1_ticks);
  EXPECT_EQ(24u, result.pass2_ticks);
  EXPECT_FALSE(result.fault);
  EXPECT_EQ(RunPhase::Idle, model.Phase);
  std::vector<Taken> expected;
  for (const std::int32_t pass : {0, 1}) {
    for (const Cell c : OpenBoardWay()) expected.push_back({pass, c});
  }
  EXPECT_EQ(expected, taken);
}

TEST_F(DriveTest, TheTickBoundStopsTheRunWhereItStands) {
  // Bounds inside the first pass, at its last move, and inside the second.
  const struct {
    std::uint64_t max_ticks;
    std::optional<std::uint64_t> pass1_ticks;
    std::int32_t pass;
    Cell at;
  } cases[] = {
      {5, std::nullopt, 0, {0, 10}},
      {24, 24, 1, START_CELL},  // the second pass was begun
      {30, 24, 1, {0, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max_ticks);
    BuiltInRobot robot;
    run.Start(robot);
    const DriveResult result = DriveToEnd(run, c.max_ticks);
    EXPECT_EQ(DriveEnd::TickLimit, result.end);
    EXPECT_EQ(c.max_ticks, result.ticks);
    EXPECT_EQ(c.pass1_ticks, result.pass1_ticks);
    EXPECT_FALSE(result.pass2_ticks);
    EXPECT_EQ(RunPhase::Idle, model.Phase) << "stopped";
    EXPECT_EQ(c.pass, model.RunPass);
    EXPECT_EQ(c.at, model.RobotCell);
  }
}

TEST_F(DriveTest, ARobotThatAnswersLaterIsWaitedForAndItsFaultEndsTheDrive) {
  ScriptedRobot late;
  run.Start(late);
  std::vector<Direction> answers{Direction::Up, Direction::Stay, Direction::Right};
  std::size_t waits = 0;
  const AnswerWait wait = [&](core::Run& asked) {
    EXPECT_EQ(&run, &asked);
    if (waits < answers.size()) return asked.Answer(answers[waits++]);
    ++waits;
    return asked.Fault({FaultKind::TimeLimit, "too slow", {}});
  };
  const DriveResult result = DriveToEnd(run, 100, Record(), wait);
  EXPECT_EQ(DriveEnd::Fault, result.end);
  EXPECT_EQ((Fault{FaultKind::TimeLimit, "too slow", {}}), result.fault);
  EXPECT_EQ(3u, result.ticks) << "the fault's tick moved nothing";
  EXPECT_EQ(4u, waits);
  EXPECT_EQ((std::vector<Taken>{{0, {0, 14}}, {0, {0, 14}}, {0, {1, 14}}}), taken);
  EXPECT_EQ("end", late.log.back());
}

TEST_F(DriveTest, AMoveOffTheBoardIsTheRobotsFaultWithItsCell) {
  ScriptedRobot held;
  held.replies = {Reply::Now(Direction::Up), Reply::Now(Direction::Left)};
  run.Start(held);
  const DriveResult result = DriveToEnd(run, 100, Record());
  EXPECT_EQ(DriveEnd::Fault, result.end);
  EXPECT_EQ((Fault{FaultKind::OffBoard, "blocked", Cell{-1, 14}}), result.fault);
  EXPECT_EQ(1u, result.ticks);
  EXPECT_EQ((Cell{0, 14}), model.RobotCell);
}

TEST_F(DriveTest, RefusesWhatItCannotDrive) {
  EXPECT_THROW(DriveToEnd(run, 10), std::logic_error) << "a run never started";

  ScriptedRobot late;
  run.Start(late);
  EXPECT_THROW(DriveToEnd(run, 10), std::logic_error) << "nothing waits for the answer";

  run.Start(late);
  const AnswerWait forgets = [](core::Run&) { return RunEvent::Waiting; };
  EXPECT_THROW(DriveToEnd(run, 10, {}, forgets), std::logic_error) << "the wait handed no answer";
}

}  // namespace
}  // namespace core
