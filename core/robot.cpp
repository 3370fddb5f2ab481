// What the robot senses.
#include "core/robot.h"

#include <cstddef>

namespace core {

Surroundings Sense(const Model& model) {
  Surroundings around{};
  for (std::size_t i = 0; i < around.size(); ++i) {
    const Cell n = Step(model.RobotCell, static_cast<Direction>(i));
    around[i] = !IsOnBoard(n)                                   ? Sight::OffBoard
                : model.MazeGrid[CellIndex(n)] == CELL_OBSTACLE ? Sight::Obstacle
                                                                : Sight::Free;
  }
  return around;
}

}  // namespace core
