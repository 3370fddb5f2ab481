// The built-in robot: it senses its four neighbours, floods its map with the
// distances to the goal and steps to a nearest neighbour, keeping its heading
// where it can.
#pragma once

#include "core/robot.h"

namespace core {

class BuiltInRobot final : public Robot {
 public:
  void BeginPass(const Model&, Grid&, std::int32_t) override { flood_next_ = true; }
  // Always answers at once. When the robot is shut in, its rule takes it
  // into an obstacle or off the board, and it goes on from there.
  Reply Ask(const Model& model, Grid& map) override;
  std::optional<std::string> BlockedMove(FaultKind, Cell) override { return std::nullopt; }

 private:
  // The map's distances depend on the sensed obstacles alone, so a tick that
  // senses nothing new keeps the map the last flood left, and one that does
  // floods again only around what it learnt. A pass's first tick floods the
  // whole map, whatever it holds.
  bool flood_next_ = true;
};

}  // namespace core
