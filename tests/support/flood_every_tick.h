// The built-in robot's rules as they were first written: sense, clear and a
// whole flood on every tick. The oracle of the robot that floods only on
// news, in the tests, and its baseline in the benchmarks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/flood.h"
#include "core/robot.h"
#include "core/step.h"

namespace test_support {

class FloodEveryTick final : public core::Robot {
 public:
  void BeginPass(const core::Model&, core::Grid&, std::int32_t) override {}
  core::Reply Ask(const core::Model& model, core::Grid& map) override {
    core::SenseNeighbours(model.MazeGrid, model.RobotCell, map);
    core::ClearDistances(map);
    core::RelaxWeights(map);
    core::Direction heading = model.Heading;
    core::SelectStep(map, heading, model.RobotCell);
    return core::Reply::Now(heading);
  }
  std::optional<std::string> BlockedMove(core::FaultKind, core::Cell) override {
    return std::nullopt;
  }
};

}  // namespace test_support
