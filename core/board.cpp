// Board editing: grid reset, the mode radio buttons and mouse edits.
#include "core/board.h"

#include <cstdint>

namespace core {

void ResetGrids(Model& model) {
  model.MazeGrid.fill(CELL_OPEN);
  model.WeightGrid.fill(CELL_OPEN);
  model.MazeGrid[CellIndex(GOAL_CELL)] = 0;
  model.WeightGrid[CellIndex(GOAL_CELL)] = 0;
}

void InitialiseModel(Model& model) {
  model.Heading = Direction::Up;
  model.RobotCell = START_CELL;
  model.BoardMode = Mode::PutObstacle;
  model.Phase = RunPhase::Idle;
  model.RunPass = 0;
  ResetGrids(model);
}

void ChooseMode(Model& model, Mode mode) {
  if (Running(model)) {
    return;
  }
  if (mode == Mode::PutObstacle || mode == Mode::RemoveObstacle) {
    model.BoardMode = mode;
  }
}

bool EditCell(Model& model, Cell cell) {
  if (Running(model) || !IsOnBoard(cell) || cell == GOAL_CELL || cell == START_CELL) {
    return false;
  }
  std::int32_t& value = model.MazeGrid[CellIndex(cell)];
  switch (model.BoardMode) {
    case Mode::PutObstacle:
      if (value == CELL_OBSTACLE) {
        return false;
      }
      value = CELL_OBSTACLE;
      return true;
    case Mode::RemoveObstacle:
      if (value == CELL_OPEN) {
        return false;
      }
      value = CELL_OPEN;
      return true;
  }
  return false;  // a mode value outside the enumeration edits nothing
}

bool SameObstacles(const Grid& a, const Grid& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] == CELL_OBSTACLE) != (b[i] == CELL_OBSTACLE)) {
      return false;
    }
  }
  return true;
}

}  // namespace core
