// The board's place in the window: which cell a client point falls on, and
// editing at a point, by the integer cell size the mouse uses.
#include "render/board_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>

#include "core/board.h"

namespace render {
namespace {

using core::Cell;
using core::CELL_OBSTACLE;
using core::CELL_OPEN;
using core::CellIndex;
using core::Grid;
using core::Mode;
using core::Model;
using core::RunPhase;

// Gives a test its own model in the state InitialiseModel leaves, so edits made by one case cannot
// reach the next.
Model FreshModel() {
  Model model{};
  core::InitialiseModel(model);
  return model;
}

// A case without a cell expects no edit, whether the point misses the board or falls on the fixed
// start or goal cell.
struct MappingCase {
  const char* what;
  std::int32_t height;
  std::int32_t x;
  std::int32_t y;
  std::optional<Cell> cell;  // the cell edited, or none
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description instead of
// its raw bytes.
void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.what; }

class EditMapping : public testing::TestWithParam<MappingCase> {};

// Each point is tried in both modes: Put makes the cell an obstacle, Remove
// (on a maze full of obstacles) makes it open again; elsewhere nothing moves.
TEST_P(EditMapping, EditsExactlyTheCellUnderThePoint) {
  const MappingCase& c = GetParam();
  for (const Mode mode : {Mode::PutObstacle, Mode::RemoveObstacle}) {
    Model model = FreshModel();
    // Remove has no effect on an open cell, so it starts from a full maze. The fill also covers
    // the start and goal cells, so a removal wrongly allowed there would show.
    if (mode == Mode::RemoveObstacle) {
      model.MazeGrid.fill(CELL_OBSTACLE);
    }
    model.BoardMode = mode;
    // Comparing the whole grid with this copy catches an edit of the wrong cell even when the
    // return value is right.
    const Grid before = model.MazeGrid;
    const bool changed = EditCellAt(model, c.x, c.y, c.height);
    Grid expected = before;
    if (c.cell) {
      expected[CellIndex(*c.cell)] = mode == Mode::PutObstacle ? CELL_OBSTACLE : CELL_OPEN;
    }
    EXPECT_EQ(c.cell.has_value(), changed) << c.what << ", mode " << static_cast<int>(mode);
    EXPECT_EQ(expected, model.MazeGrid) << c.what << ", mode " << static_cast<int>(mode);
  }
}

constexpr std::int32_t INT_MIN32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t INT_MAX32 = std::numeric_limits<std::int32_t>::max();

// The expected cells follow from integer division, which truncates toward zero. At height 480 the
// cell size is 480 / 16 = 30: x 131 gives -29 / 30 = 0, but x 130 gives -30 / 30 = -1. At height
// 500 the size is 31, so y 496 gives row 16, off the board, and y 495 gives row 15. Height 15
// gives size 0, which must be turned away before it is used as a divisor.
INSTANTIATE_TEST_SUITE_P(
    Points, EditMapping,
    testing::Values(
        // Height 480, cell size 30.
        MappingCase{"board origin", 480, 160, 0, Cell{0, 0}},
        MappingCase{"one pixel left of the board truncates to column 0", 480, 159, 0, Cell{0, 0}},
        MappingCase{"29 pixels left of the board is still column 0", 480, 131, 0, Cell{0, 0}},
        MappingCase{"a whole cell left of the board is column -1", 480, 130, 0, std::nullopt},
        MappingCase{"the start cell is fixed", 480, 160, 450, std::nullopt},
        MappingCase{"the goal cell is fixed", 480, 520, 90, std::nullopt},
        MappingCase{"just right of the goal", 480, 550, 90, Cell{13, 3}},
        MappingCase{"column 16 is off the board", 480, 640, 0, std::nullopt},
        MappingCase{"last pixel of column 15", 480, 639, 479, Cell{15, 15}},
        MappingCase{"row 16 is off the board", 480, 300, 480, std::nullopt},
        MappingCase{"negative y truncates to row 0", 480, 300, -29, Cell{4, 0}},
        MappingCase{"a whole cell above the board is row -1", 480, 300, -30, std::nullopt},
        // Height 500, integer cell size 31 although 31.25 is drawn.
        MappingCase{"row 16 though drawn as row 15", 500, 160, 496, std::nullopt},
        MappingCase{"last integer row", 500, 191, 495, Cell{1, 15}},
        MappingCase{"column 15 by the integer size", 500, 160 + 31 * 15, 0, Cell{15, 0}},
        MappingCase{"column 16 by the integer size", 500, 160 + 31 * 16, 0, std::nullopt},
        // Degenerate client areas and extreme points.
        MappingCase{"height 15 gives cell size 0", 15, 160, 0, std::nullopt},
        MappingCase{"height 0", 0, 160, 0, std::nullopt},
        MappingCase{"negative height", -480, 160, 0, std::nullopt},
        MappingCase{"height 16 gives one-pixel cells", 16, 161, 2, Cell{1, 2}},
        MappingCase{"x at the bottom of the int range", 480, INT_MIN32, 0, std::nullopt},
        MappingCase{"x at the top of the int range", 480, INT_MAX32, 0, std::nullopt}));

// The point (200, 200) at height 480 is cell {1, 6}: 40 / 30 = 1 and 200 / 30 = 6. The result
// tells whether the maze changed, not whether the point was on the board.
TEST(EditCellAt, PutOnAnObstacleAndRemoveOnAnOpenCellChangeNothing) {
  Model model = FreshModel();
  model.BoardMode = Mode::PutObstacle;
  EXPECT_TRUE(EditCellAt(model, 200, 200, 480));
  const Grid after_put = model.MazeGrid;
  EXPECT_FALSE(EditCellAt(model, 200, 200, 480));
  EXPECT_EQ(after_put, model.MazeGrid);

  model.BoardMode = Mode::RemoveObstacle;
  EXPECT_TRUE(EditCellAt(model, 200, 200, 480));
  EXPECT_FALSE(EditCellAt(model, 200, 200, 480));
  EXPECT_EQ(FreshModel().MazeGrid, model.MazeGrid);
}

TEST(EditCellAt, RemoveOpensACellHoldingAnyValueOtherThanOpen) {
  // Anything but CELL_OPEN counts as removable, not just CELL_OBSTACLE. The point below is cell
  // {1, 2}: 30 / 30 = 1 and 60 / 30 = 2.
  for (const std::int32_t value : {0, 1, 253, 255, -1, 1000}) {
    Model model = FreshModel();
    model.BoardMode = Mode::RemoveObstacle;
    model.MazeGrid[CellIndex({1, 2})] = value;
    EXPECT_TRUE(EditCellAt(model, 160 + 30, 60, 480)) << value;
    EXPECT_EQ(CELL_OPEN, model.MazeGrid[CellIndex({1, 2})]) << value;
  }
}

// The first call meets an open cell, which a put would change, and the second an obstacle, which a
// remove would change; between them they rule out either edit.
TEST(EditCellAt, DuringARunOrInAnUnknownModeEditsNothing) {
  for (const bool running : {true, false}) {
    Model model = FreshModel();
    if (running) {
      model.Phase = RunPhase::Exploring;
    } else {
      model.BoardMode = static_cast<Mode>(7);
    }
    EXPECT_FALSE(EditCellAt(model, 200, 200, 480));
    model.MazeGrid[CellIndex({1, 6})] = CELL_OBSTACLE;
    EXPECT_FALSE(EditCellAt(model, 200, 200, 480));
    EXPECT_EQ(CELL_OBSTACLE, model.MazeGrid[CellIndex({1, 6})]);
  }
}

TEST(EditCellAt, LeavesWeightGridAlone) {
  Model model = FreshModel();
  // A uniform value that the edit has no reason to write makes a stray change in this grid
  // visible.
  model.WeightGrid.fill(9);
  EXPECT_TRUE(EditCellAt(model, 200, 200, 480));
  Grid nines;
  nines.fill(9);
  EXPECT_EQ(nines, model.WeightGrid);
}

}  // namespace
}  // namespace render
