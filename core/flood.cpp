// Sensing and flood relaxation of the robot's map.
#include "core/flood.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace core {

namespace {

// The map copied row by row into a frame one cell wide that holds 255, so
// that the sweep reads every neighbour, on the board or off it, without a
// bounds test, and each board row lies contiguous in memory. Cells hold 0 to
// 255, so 16 bits are enough and twice as many fit in a vector register.
using Value = std::int16_t;
constexpr std::size_t FRAMED_SIZE = GRID_SIZE + 2;
using FramedGrid = std::array<Value, FRAMED_SIZE * FRAMED_SIZE>;
using Row = std::array<Value, GRID_SIZE>;

constexpr std::size_t FramedIndex(std::int32_t x, std::int32_t y) {
  return static_cast<std::size_t>(y + 1) * FRAMED_SIZE + static_cast<std::size_t>(x + 1);
}

constexpr Value OBSTACLE = CELL_OBSTACLE;

// What a cell adds to the smallest of its neighbours. A cell that must not be
// lowered (the goal, an obstacle) adds more than any cell can hold, so it is
// never lowered and never passes a lowering on along its row. Nothing becomes
// or stops being an obstacle while the map is relaxed, so the steps are fixed.
constexpr Value BLOCKED = 256;

// A board row as two vectors of eight cells. The compilers turn these
// operations into single vector instructions on every target with vectors.
using Half = Value __attribute__((vector_size(8 * sizeof(Value))));
struct RowVector {
  Half lo;  // columns 0 to 7
  Half hi;  // columns 8 to 15
};
using Steps = std::array<RowVector, GRID_SIZE>;

RowVector Load(const Value* cells) {
  RowVector v;
  std::memcpy(&v.lo, cells, sizeof v.lo);
  std::memcpy(&v.hi, cells + 8, sizeof v.hi);
  return v;
}

void Store(Value* cells, const RowVector& v) {
  std::memcpy(cells, &v.lo, sizeof v.lo);
  std::memcpy(cells + 8, &v.hi, sizeof v.hi);
}

RowVector operator+(const RowVector& a, const RowVector& b) { return {a.lo + b.lo, a.hi + b.hi}; }

RowVector Min(const RowVector& a, const RowVector& b) {
  return {a.lo < b.lo ? a.lo : b.lo, a.hi < b.hi ? a.hi : b.hi};
}

RowVector Offset(const RowVector& a, Value by) { return {a.lo + by, a.hi + by}; }

// Lane x of the result is lane x - S of v; the first S lanes are 0.
template <int S, std::size_t... I>
Half MoveUp(Half v, std::index_sequence<I...>) {
  return __builtin_shufflevector(Half{}, v, (8 + static_cast<int>(I) - S)...);
}
// Lane x of the result is lane x + 8 - S of v for x < S; the rest are 0.
template <int S, std::size_t... I>
Half CarryOver(Half v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, Half{},
                                 (static_cast<int>(I) < S ? static_cast<int>(I) + 8 - S : 8)...);
}
// Column x of the result is column x - S of v; the first S columns are 0.
template <int S>
RowVector ShiftRight(const RowVector& v) {
  constexpr auto lanes = std::make_index_sequence<8>{};
  return {MoveUp<S>(v.lo, lanes), MoveUp<S>(v.hi, lanes) | CarryOver<S>(v.lo, lanes)};
}

// One doubling step of the running minimum. Before it, column x holds the
// lowest value that the run of columns ending at x can give it, and the sum
// of their steps; after it, the same for a run twice as long. Columns past
// the left edge give nothing.
template <int S>
void Scan(RowVector& lowest, RowVector& carried) {
  lowest = Min(lowest, ShiftRight<S>(lowest) + carried);
  carried = carried + ShiftRight<S>(carried);
}

// Visits one row in place, columns left to right, exactly as the cell-by-cell
// sweep would: the row above already holds this sweep's values, the row below
// and the cells to the right still hold the last sweep's. Those three
// neighbours are read for the whole row at once; the left one is this
// sweep's, so each cell ends as min(lowest, left + step), a running minimum
// that is taken in four doubling steps instead of sixteen.
bool SweepRow(Value* row, const Value* up, const Value* down, const RowVector& step) {
  const RowVector own = Load(row);
  const RowVector m = Min(Min(Load(row + 1), Load(down)), Load(up));
  // Lowering a cell to m + 1 only when m is not 255 needs no test of its own:
  // with no value above 255, m = 255 gives 256, which lowers nothing. Values
  // are held less BLOCKED, so that the 0 shifted in from past the left edge
  // stands for a column that lowers nothing; the frame's 255 there would not
  // either.
  RowVector lowest = Offset(Min(own, m + step), -BLOCKED);
  RowVector carried = step;
  Scan<1>(lowest, carried);
  Scan<2>(lowest, carried);
  Scan<4>(lowest, carried);
  Scan<8>(lowest, carried);
  const RowVector result = Offset(lowest, BLOCKED);
  Store(row, result);
  const Half differs = (result.lo != own.lo) | (result.hi != own.hi);
  std::uint64_t halves[2];
  std::memcpy(halves, &differs, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Sweeps until one changes nothing. A row's visit reads only itself, the row
// above as this sweep left it and the row below as the last sweep left it.
// When the row and the row below did not change in the last sweep and the
// row above has not changed in this one, the visit would read what the last
// one read and change nothing, so it is passed over: every sweep ends as a
// visit of every cell would leave it.
void SweepUntilStable(FramedGrid& framed, const Steps& steps) {
  std::array<bool, GRID_SIZE + 1> changed_last{};  // one spare for the row below row 15
  changed_last.fill(true);
  changed_last[GRID_SIZE] = false;
  bool any_changed = true;
  while (any_changed) {
    any_changed = false;
    bool above_changed = false;
    for (std::size_t y = 0; y < GRID_SIZE; ++y) {
      bool row_changed = false;
      if (above_changed || changed_last[y] || changed_last[y + 1]) {
        Value* row = &framed[FramedIndex(0, static_cast<std::int32_t>(y))];
        row_changed = SweepRow(row, row - FRAMED_SIZE, row + FRAMED_SIZE, steps[y]);
      }
      changed_last[y] = row_changed;
      above_changed = row_changed;
      any_changed |= row_changed;
    }
  }
}

}  // namespace

void SenseNeighbours(Model& model) {
  const Cell robot = model.RobotCell;
  const std::array<Cell, 4> neighbours{{{robot.x - 1, robot.y},
                                        {robot.x + 1, robot.y},
                                        {robot.x, robot.y - 1},
                                        {robot.x, robot.y + 1}}};
  for (const Cell n : neighbours) {
    if (IsOnBoard(n) && model.MazeGrid[CellIndex(n)] == CELL_OBSTACLE) {
      model.WeightGrid[CellIndex(n)] = CELL_OBSTACLE;
    }
  }
}

void ClearDistances(Grid& weights) {
  for (std::int32_t& value : weights) {
    if (value != CELL_OBSTACLE) {
      value = CELL_OPEN;
    }
  }
  weights[CellIndex(GOAL_CELL)] = 0;
}

void RelaxWeights(Grid& weights) {
  FramedGrid framed;
  framed.fill(OBSTACLE);
  std::array<Row, GRID_SIZE> step_rows;
  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      const Value value = static_cast<Value>(weights[CellIndex({x, y})]);
      framed[FramedIndex(x, y)] = value;
      const bool fixed = value == OBSTACLE || Cell{x, y} == GOAL_CELL;
      step_rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = fixed ? BLOCKED : Value{1};
    }
  }
  Steps steps;
  for (std::size_t y = 0; y < GRID_SIZE; ++y) {
    steps[y] = Load(step_rows[y].data());
  }
  // A distance travels against the sweep's direction by only one cell per
  // sweep, so a winding maze needs many sweeps; only a sweep that changes
  // nothing shows that the map is stable.
  SweepUntilStable(framed, steps);
  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      weights[CellIndex({x, y})] = framed[FramedIndex(x, y)];
    }
  }
}

}  // namespace core
