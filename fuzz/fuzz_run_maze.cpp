// Fuzz target for a run on whatever a file makes of the maze: arbitrary
// bytes are loaded as Load Maze does after the dialog starts, then the robot
// is driven for a bounded number of ticks, checking after each move that the
// robot moved one cell (each pass from the start), entered an obstacle or
// left the board only when shut in, and that its map holds 0 to 255 with 0
// on the goal; a run that completes ends on the goal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/board.h"
#include "core/built_in_robot.h"
#include "core/drive.h"
#include "core/run.h"
#include "files/maze_file.h"
#include "fuzz/memory_file.h"
#include "fuzz/oracle.h"

namespace {

using fuzz::Check;

// Both passes of an open maze and the first of most others, at a cost that
// keeps the fuzzer fast; the first byte of the input picks fewer, so that
// runs stopped early are tried too.
constexpr std::uint32_t kMaxTicks = 128;

FUZZ_ORACLE_BEGIN

std::int32_t WeightAt(const core::Grid& weights, core::Cell cell) {
  return core::IsOnBoard(cell) ? weights[core::CellIndex(cell)] : core::CELL_OBSTACLE;
}

bool ShutIn(const core::Grid& weights, core::Cell cell) {
  return WeightAt(weights, {cell.x - 1, cell.y}) == core::CELL_OBSTACLE &&
         WeightAt(weights, {cell.x + 1, cell.y}) == core::CELL_OBSTACLE &&
         WeightAt(weights, {cell.x, cell.y - 1}) == core::CELL_OBSTACLE &&
         WeightAt(weights, {cell.x, cell.y + 1}) == core::CELL_OBSTACLE;
}

// One move from `from` to the robot's cell, `to`.
void CheckStep(const core::Model& model, core::Cell from, core::Cell to) {
  for (const std::int32_t weight : model.WeightGrid) {
    Check(weight >= 0 && weight <= 255);
  }
  Check(model.WeightGrid[core::CellIndex(core::GOAL_CELL)] == 0);
  const std::int32_t dx = to.x - from.x;
  const std::int32_t dy = to.y - from.y;
  Check(dx * dx + dy * dy == 1);
  // The goal keeps its 0 on the map, so the robot goes there even when the
  // maze has an obstacle on it.
  const bool blocked =
      !core::IsOnBoard(to) ||
      (model.MazeGrid[core::CellIndex(to)] == core::CELL_OBSTACLE && to != core::GOAL_CELL);
  if (blocked) {
    Check(ShutIn(model.WeightGrid, from));
  }
}

FUZZ_ORACLE_END

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint32_t ticks = kMaxTicks * (1u + data[0]) / 256u;
  fuzz::Input().Fill(data + 1, size - 1);

  core::Model model;
  core::InitialiseModel(model);
  const files::LoadResult load = files::LoadMazeFile(model.MazeGrid, fuzz::Input().path());
  Check(load.opened && load.read_error.empty());

  core::BuiltInRobot robot;
  core::Run run(model);
  run.Start(robot);
  Check(model.RobotCell == core::START_CELL);
  core::Cell from = core::START_CELL;
  std::int32_t pass = 0;
  const core::DriveResult result =
      core::DriveToEnd(run, ticks, [&](std::int32_t step_pass, core::Cell to) {
        if (step_pass != pass) {
          pass = step_pass;
          from = core::START_CELL;
        }
        CheckStep(model, from, to);
        from = to;
      });
  Check(result.end != core::DriveEnd::Fault);
  if (result.end == core::DriveEnd::Completed) Check(model.RobotCell == core::GOAL_CELL);
  return 0;
}
