// Tests of the example robots over the protocol: flood_fill.py moves and maps
// as the built-in robot does, tick for tick; the wall follower and the C++
// robot answer scripted senses as their rules say.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/flood.h"
#include "core/maze_generator.h"
#include "core/step.h"
#include "robot/child_process.h"
#include "robot/protocol.h"
#include "tests/robot/await_event.h"

namespace robot {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Example(const std::string& name) { return KESTRUNE_EXAMPLE_ROBOTS "/" + name; }

// A started robot that has answered the greeting, and the helpers to ask it.
class Conversation {
 public:
  // A fault during the greeting is recorded without throwing, so the object still comes into being
  // with an empty name, and the caller's check of Name() fails as well.
  explicit Conversation(const std::vector<std::string>& argv) : child_(argv) {
    child_.Write(session_.Hello());
    const Event ready = Next(10s);
    if (const auto* answer = std::get_if<Ready>(&ready)) {
      name_ = answer->name;
    } else if (const auto* fault = std::get_if<Fault>(&ready)) {
      ADD_FAILURE() << fault->message;
    }
  }
  // The order lets the robot leave by itself: the end line, then the closed input, then up to 2
  // seconds for it to exit before End() ends whatever is left. This also runs when an ASSERT
  // returns early from a test.
  ~Conversation() {
    if (!session_.Over()) child_.Write(session_.End());
    child_.CloseInput();
    child_.WaitForExit(Clock::now() + 2s);
    child_.End();
  }

  const std::string& Name() const { return name_; }
  // Waits for no answer; the next Sense() reads whatever the robot writes.
  void Pass(int pass) { child_.Write(session_.Pass(pass)); }

  // The map lines and the move that answer one sense; a fault ends the test.
  std::pair<std::vector<MapValue>, core::Direction> Sense(core::Cell robot,
                                                          const core::Surroundings& around) {
    child_.Write(session_.Sense(robot, around));
    std::vector<MapValue> map;
    for (;;) {
      const Event event = Next(10s);
      if (const auto* value = std::get_if<MapValue>(&event)) {
        map.push_back(*value);
      } else if (const auto* step = std::get_if<Moved>(&event)) {
        return {map, step->move};
      } else {
        const auto* fault = std::get_if<Fault>(&event);
        ADD_FAILURE() << (fault != nullptr ? fault->message : "no answer");
        return {map, core::Direction::Stay};
      }
    }
  }

 private:
  // The deadline is set afresh on each call, so the limit covers one event and not the whole
  // answer to a sense.
  Event Next(std::chrono::milliseconds limit) {
    return Await(child_, lines_, session_, Clock::now() + limit);
  }

  ChildProcess child_;
  Session session_{{10s, 10s}};
  // Kept between calls: one read can bring several lines, and those after the first event must
  // still be there for the next.
  LineSplitter lines_;
  std::string name_;
};

core::Grid Open() {
  core::Grid maze;
  maze.fill(core::CELL_OPEN);
  return maze;
}

// Rows 0 to 12 of column 6 are blocked; the rows from 13 down stay open, so the robot has to go
// round the lower end.
core::Grid WallInColumnSix() {
  core::Grid maze = Open();
  for (std::int32_t y = 0; y <= 12; ++y) maze[core::CellIndex({6, y})] = core::CELL_OBSTACLE;
  return maze;
}

// What a robot senses, written in the order a sense line tells it: up,
// right, down, left.
core::Surroundings InProtocolOrder(const std::array<core::Sight, 4>& told) {
  core::Surroundings around{};
  for (std::size_t i = 0; i < told.size(); ++i) {
    around[static_cast<std::size_t>(PROTOCOL_ORDER[i])] = told[i];
  }
  return around;
}

TEST(ExamplesTest, FloodFillMovesAndMapsAsTheBuiltInRobot) {
  std::vector<std::pair<std::string, core::Grid>> mazes = {{"open", Open()},
                                                           {"wall", WallInColumnSix()}};
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    mazes.emplace_back("corridors " + std::to_string(seed),
                       core::GenerateMaze(core::MazeKind::Corridors, seed));
    mazes.emplace_back("scatter " + std::to_string(seed),
                       core::GenerateMaze(core::MazeKind::Scatter, seed));
  }
  for (const auto& [name, maze] : mazes) {
    Conversation robot({"python3", Example("flood_fill.py")});
    ASSERT_EQ(robot.Name(), "Flood fill");
    // The built-in robot's rules, step by step, beside it.
    core::Model builtin;
    builtin.MazeGrid = maze;
    builtin.WeightGrid.fill(core::CELL_OPEN);
    builtin.WeightGrid[core::CellIndex(core::GOAL_CELL)] = 0;
    core::Grid shown;  // Kestrune's map of a program robot
    shown.fill(core::CELL_OPEN);
    int ticks = 0;
    for (int pass = 1; pass <= 2; ++pass) {
      robot.Pass(pass);
      builtin.RobotCell = core::START_CELL;
      builtin.Heading = core::Direction::Up;
      while (builtin.RobotCell != core::GOAL_CELL && ticks < 2000) {
        ++ticks;
        const core::Surroundings around = core::Sense(builtin);
        const auto [map, move] = robot.Sense(builtin.RobotCell, around);
        core::SenseNeighbours(builtin.MazeGrid, builtin.RobotCell, builtin.WeightGrid);
        core::ClearDistances(builtin.WeightGrid);
        core::RelaxWeights(builtin.WeightGrid);
        const core::Cell from = builtin.RobotCell;
        builtin.RobotCell = core::SelectStep(builtin.WeightGrid, builtin.Heading, from);
        ASSERT_EQ(core::Step(from, move), core::Step(from, builtin.Heading))
            << name << ", tick " << ticks;
        for (const MapValue& value : map) shown[core::CellIndex(value.cell)] = value.value;
        // What Save Weights writes: the obstacles sent to the robot over its map.
        core::Grid saved = shown;
        for (std::size_t i = 0; i < saved.size(); ++i) {
          if (builtin.WeightGrid[i] == core::CELL_OBSTACLE) saved[i] = core::CELL_OBSTACLE;
        }
        ASSERT_EQ(saved, builtin.WeightGrid) << name << ", tick " << ticks;
      }
      ASSERT_EQ(builtin.RobotCell, core::GOAL_CELL) << name << ", pass " << pass;
    }
  }
}

TEST(ExamplesTest, WallFollowerKeepsItsLeftHandOnTheWall) {
  Conversation robot({"python3", Example("wall_follower.py")});
  EXPECT_EQ(robot.Name(), "Wall follower");
  robot.Pass(1);
  using S = core::Sight;
  const struct {
    std::array<core::Sight, 4> around;  // up, right, down, left
    core::Direction move;
  } steps[] = {
      {{S::Free, S::Free, S::OffBoard, S::OffBoard},
       core::Direction::Up},  // heading up, left off the board
      {{S::Free, S::Free, S::Free, S::Free}, core::Direction::Left},  // left free: turn left
      {{S::Obstacle, S::Obstacle, S::Free, S::Obstacle},
       core::Direction::Down},  // heading left, its left is down
      {{S::Free, S::Obstacle, S::Free, S::Free},
       core::Direction::Down},  // its left blocked: straight on
      {{S::Obstacle, S::Free, S::Obstacle, S::Obstacle}, core::Direction::Right},
      {{S::Obstacle, S::Obstacle, S::Obstacle, S::Obstacle}, core::Direction::Stay},  // shut in
  };
  for (const auto& step : steps) {
    EXPECT_EQ(robot.Sense({5, 5}, InProtocolOrder(step.around)).second, step.move);
  }
  robot.Pass(2);  // heading up again
  EXPECT_EQ(
      robot.Sense(core::START_CELL, InProtocolOrder({S::Free, S::Free, S::OffBoard, S::OffBoard}))
          .second,
      core::Direction::Up);
}

TEST(ExamplesTest, LeastVisitedRobotInCppPrefersCellsItSawLeast) {
  Conversation robot({KESTRUNE_LEAST_VISITED});
  EXPECT_EQ(robot.Name(), "Least visited");
  robot.Pass(1);
  using S = core::Sight;
  const struct {
    core::Cell at;
    std::array<core::Sight, 4> around;  // up, right, down, left
    std::vector<MapValue> map;
    core::Direction move;
  } steps[] = {
      {{0, 15}, {S::Free, S::Free, S::OffBoard, S::OffBoard}, {{{0, 15}, 1}}, core::Direction::Up},
      {{0, 14}, {S::Free, S::Obstacle, S::Free, S::OffBoard}, {{{0, 14}, 1}}, core::Direction::Up},
      {{0, 13},
       {S::Obstacle, S::Obstacle, S::Free, S::OffBoard},
       {{{0, 13}, 1}},
       core::Direction::Down},
      // Back at (0, 14): up and down both visited once, so the first of them.
      {{0, 14}, {S::Free, S::Obstacle, S::Free, S::OffBoard}, {{{0, 14}, 2}}, core::Direction::Up},
      {{0, 15},
       {S::Free, S::Free, S::OffBoard, S::OffBoard},
       {{{0, 15}, 2}},
       core::Direction::Right},
  };
  for (const auto& step : steps) {
    const auto [map, move] = robot.Sense(step.at, InProtocolOrder(step.around));
    EXPECT_EQ(map, step.map);
    EXPECT_EQ(move, step.move);
  }
}

}  // namespace
}  // namespace robot
