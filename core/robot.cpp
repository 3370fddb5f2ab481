// What the robot senses, and where a move takes it.
#include "core/robot.h"

#include <cstddef>

namespace core {

Surroundings Sense(const Model& model) {
  Surroundings around{};
  for (std::size_t i = 0; i < around.size(); ++i) {
    const Cell n = Step(model.RobotCell, static_cast<Move>(i));
    around[i] = !IsOnBoard(n)                                   ? Sight::OffBoard
                : model.MazeGrid[CellIndex(n)] == CELL_OBSTACLE ? Sight::Obstacle
                                                                : Sight::Free;
  }
  return around;
}

Cell Step(Cell from, Move move) {
  switch (move) {
    case Move::Up:
      return {from.x, from.y - 1};
    case Move::Right:
      return {from.x + 1, from.y};
    case Move::Down:
      return {from.x, from.y + 1};
    case Move::Left:
      return {from.x - 1, from.y};
    case Move::Stay:
      break;
  }
  return from;
}

}  // namespace core
