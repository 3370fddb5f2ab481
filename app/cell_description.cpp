// A cell in words, for the board's accessible description.
#include "app/cell_description.h"

namespace app {

std::string DescribeCell(const core::Model& model, core::Cell cell) {
  std::string text = "row " + std::to_string(cell.y) + ", column " + std::to_string(cell.x) + ":";
  if (!core::IsOnBoard(cell)) {
    return text + " off the board";
  }
  std::string contents;
  const auto add = [&contents](const char* what) {
    contents += contents.empty() ? " " : ", ";
    contents += what;
  };
  if (cell == core::START_CELL) add("start");
  if (cell == core::GOAL_CELL) add("goal");
  if (model.MazeGrid[core::CellIndex(cell)] == core::CELL_OBSTACLE) add("obstacle");
  if (contents.empty()) add("empty");
  if (model.RobotCell == cell) add("robot");
  return text + contents;
}

}  // namespace app
