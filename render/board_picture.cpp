// The damage between two compositions of the board, input by input.
#include "render/board_picture.h"

#include <algorithm>

namespace render {
namespace {

void Add(BoardDamage& damage, core::Cell cell) {
  if (std::find(damage.cells.begin(), damage.cells.end(), cell) == damage.cells.end())
    damage.cells.push_back(cell);
}

// Every cell whose value differs between two grids.
void AddChangedCells(BoardDamage& damage, const core::Grid& was, const core::Grid& now) {
  for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
      const std::size_t i = core::CellIndex({x, y});
      if (was[i] != now[i]) Add(damage, {x, y});
    }
  }
}

// Something drawn on one cell: where it was and where it is, if it moved.
void AddMoved(BoardDamage& damage, std::optional<core::Cell> was, std::optional<core::Cell> now) {
  if (was == now) return;
  if (was) Add(damage, *was);
  if (now) Add(damage, *now);
}

}  // namespace

BoardPicture PictureOf(const core::Model& model, bool showMap,
                       std::optional<core::Cell> cursorCell) {
  BoardPicture picture;
  picture.MazeGrid = model.MazeGrid;
  picture.WeightGrid = model.WeightGrid;
  picture.RobotCell = model.RobotCell;
  picture.RunPass = model.RunPass;
  picture.ShowMap = showMap;
  picture.CursorCell = cursorCell;
  return picture;
}

// One line per input of the picture. What is drawn only with the map (the
// weights) counts only while the map is shown.
BoardDamage DamageBetween(const BoardPicture& was, const BoardPicture& now) {
  BoardDamage damage;
  if (was.RunPass != now.RunPass || was.ShowMap != now.ShowMap) {
    damage.all = true;
    return damage;
  }
  AddChangedCells(damage, was.MazeGrid, now.MazeGrid);
  if (now.ShowMap) AddChangedCells(damage, was.WeightGrid, now.WeightGrid);
  AddMoved(damage, was.RobotCell, now.RobotCell);
  AddMoved(damage, was.CursorCell, now.CursorCell);
  return damage;
}

}  // namespace render
