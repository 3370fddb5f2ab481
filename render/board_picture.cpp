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

// Every cell whose mark colour, or with `texts` its text, differs.
void AddChangedMarks(BoardDamage& damage, const core::Marks& was, const core::Marks& now,
                     bool texts) {
  if (was == now) return;
  for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
      const std::size_t i = core::CellIndex({x, y});
      if (was.Colours[i] != now.Colours[i] || (texts && was.Texts[i] != now.Texts[i])) {
        Add(damage, {x, y});
      }
    }
  }
}

// Something drawn on one cell: where it was and where it is, if it moved.
void AddMoved(BoardDamage& damage, std::optional<core::Cell> was, std::optional<core::Cell> now) {
  if (was == now) return;
  if (was) Add(damage, *was);
  if (now) Add(damage, *now);
}

// The cells of the segments one trail draws and the other does not. Both
// draw the same segments up to the steps they share from their beginning;
// past those, each segment touches the cell it leaves and the cell it enters.
void AddTrailChanges(BoardDamage& damage, const core::Trail& was, const core::Trail& now) {
  if (was == now) return;
  // A trail that has dropped its oldest steps starts at the oldest kept.
  const auto startOf = [](const core::Trail& trail) {
    return trail.Size() < core::Trail::CAPACITY ? core::START_CELL : trail.At(0);
  };
  if (startOf(was) != startOf(now)) {
    damage.all = true;
    return;
  }
  std::size_t shared = 0;
  while (shared < was.Size() && shared < now.Size() && was.At(shared) == now.At(shared)) ++shared;
  for (const core::Trail* trail : {&was, &now}) {
    if (trail->Size() == shared) continue;
    core::Cell from = shared == 0 ? startOf(*trail) : trail->At(shared - 1);
    Add(damage, from);
    for (std::size_t i = shared; i < trail->Size(); ++i) {
      from = trail->At(i);
      Add(damage, from);
    }
  }
}

}  // namespace

BoardPicture PictureOf(const core::Model& model, bool showMap,
                       std::optional<core::Cell> cursorCell) {
  BoardPicture picture;
  picture.MazeGrid = model.MazeGrid;
  picture.WeightGrid = model.WeightGrid;
  picture.RobotCell = model.RobotCell;
  picture.RobotTrail = model.RobotTrail;
  picture.RobotMarks = model.RobotMarks;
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
  AddChangedMarks(damage, was.RobotMarks, now.RobotMarks, now.ShowMap);
  if (now.ShowMap) AddTrailChanges(damage, was.RobotTrail, now.RobotTrail);
  if (damage.all) return damage;
  AddMoved(damage, was.RobotCell, now.RobotCell);
  AddMoved(damage, was.CursorCell, now.CursorCell);
  return damage;
}

}  // namespace render
