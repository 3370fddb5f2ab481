// The built-in robot's step: sense, flood, choose.
#include "core/built_in_robot.h"

#include <cstddef>
#include <utility>

#include "core/flood.h"
#include "core/step.h"

namespace core {
namespace {

Move MoveOf(Direction d) {
  switch (d) {
    case Direction::Up:
      return Move::Up;
    case Direction::Down:
      return Move::Down;
    case Direction::Right:
      return Move::Right;
    case Direction::Left:
      return Move::Left;
  }
  return Move::Up;
}

// Whether sensing would change what the flood makes of the map: an obstacle
// next to the robot that the map does not hold as one. An obstacle on the
// goal is no news: sensing writes 255 there and the clear puts 0 back.
bool SensesNews(const Model& model) {
  const Surroundings around = Sense(model);
  for (std::size_t i = 0; i < around.size(); ++i) {
    if (around[i] != Sight::Obstacle) continue;
    const Cell n = Step(model.RobotCell, static_cast<Move>(i));
    if (n != GOAL_CELL && model.WeightGrid[CellIndex(n)] != CELL_OBSTACLE) return true;
  }
  return false;
}

}  // namespace

Reply BuiltInRobot::Ask(Model& model) {
  if (std::exchange(flood_next_, false) || SensesNews(model)) {
    SenseNeighbours(model);
    ClearDistances(model.WeightGrid);
    RelaxWeights(model.WeightGrid);
  }
  Direction heading = model.Heading;
  SelectStep(model.WeightGrid, heading, model.RobotCell);
  return Reply::Now(MoveOf(heading));
}

}  // namespace core
