// Sensing and flood relaxation of the robot's map.
#include "core/flood.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace core {

namespace {

// The map copied column by column into a frame one cell wide, so the flood
// reads every neighbour, on the board or off it, without a bounds test.
// Neighbours up and down are one element apart, left and right a column.
constexpr std::size_t FRAMED_SIZE = GRID_SIZE + 2;
constexpr std::size_t UP_DOWN = 1;
constexpr std::size_t LEFT_RIGHT = FRAMED_SIZE;
using FramedGrid = std::array<std::int32_t, FRAMED_SIZE * FRAMED_SIZE>;

constexpr std::size_t FramedIndex(Cell c) {
  return static_cast<std::size_t>(c.x + 1) * FRAMED_SIZE + static_cast<std::size_t>(c.y + 1);
}

// What the frame, the obstacles and the goal hold in the framed copy: below
// any distance, so the test that lowers a cell never lowers them.
constexpr std::int32_t FIXED = -1;

// A cell holding less than this spreads its value; 253 would give its
// neighbours 254, which lowers nothing.
constexpr std::int32_t SPREADS_BELOW = CELL_OPEN - 1;

// Framed cells in the order the flood takes them up, with the values of the
// sources. A board cell enters the queue only when it is lowered, which
// happens at most once (see RelaxWeights), so 256 places are enough.
using CellList = std::array<std::size_t, GRID_SIZE * GRID_SIZE>;
using ValueList = std::array<std::int32_t, GRID_SIZE * GRID_SIZE>;

// Orders the first `count` sources by value, smallest first: a counting sort,
// as the values are below SPREADS_BELOW.
void SortByValue(CellList& cells, ValueList& values, std::size_t count) {
  std::array<std::size_t, SPREADS_BELOW + 1> first{};
  for (std::size_t i = 0; i < count; ++i) {
    ++first[static_cast<std::size_t>(values[i]) + 1];
  }
  for (std::size_t v = 1; v < first.size(); ++v) {
    first[v] += first[v - 1];
  }
  CellList sorted_cells;
  ValueList sorted_values;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = first[static_cast<std::size_t>(values[i])]++;
    sorted_cells[at] = cells[i];
    sorted_values[at] = values[i];
  }
  std::copy_n(sorted_cells.begin(), count, cells.begin());
  std::copy_n(sorted_values.begin(), count, values.begin());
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
  // Every cell written, so the loop runs on whole vectors of cells.
  for (std::int32_t& value : weights) {
    value = value == CELL_OBSTACLE ? CELL_OBSTACLE : CELL_OPEN;
  }
  weights[CellIndex(GOAL_CELL)] = 0;
}

// Sweeping the rows, lowering each free cell to one more than its smallest
// neighbour until nothing changes, leaves every free cell at the smallest of
// its own value and v + s over the cells holding v (the goal among them) that
// it reaches in s steps through free cells. A flood reaches the same in one
// pass: the cells that spread (the sources) are taken up smallest value
// first, merged with a queue of the cells they lowered, which stays in order
// of value by itself. A cell taken up with value d lowers each neighbour
// above d + 1 to d + 1; the values taken up never decrease, so a cell is
// lowered at most once. A value outside 0 to 255 breaks the contract but is
// never used as an index: a negative one is kept and stops the flood.
void RelaxWeights(Grid& weights) {
  // Board columns are copied whole, each between two frame cells.
  FramedGrid framed;
  std::fill_n(framed.begin(), FRAMED_SIZE, FIXED);
  std::fill_n(framed.end() - FRAMED_SIZE, FRAMED_SIZE, FIXED);
  std::size_t spreading = 0;
  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    const std::size_t from = CellIndex({x, 0});
    const std::size_t to = FramedIndex({x, 0});
    framed[to - 1] = FIXED;
    framed[to + GRID_SIZE] = FIXED;
    for (std::size_t y = 0; y < GRID_SIZE; ++y) {
      const std::int32_t value = weights[from + y];
      framed[to + y] = value == CELL_OBSTACLE ? FIXED : value;
      spreading += value >= 0 && value < SPREADS_BELOW ? 1 : 0;
    }
  }
  const std::size_t goal = FramedIndex(GOAL_CELL);
  framed[goal] = FIXED;

  CellList sources;
  ValueList source_values;
  std::size_t source_count = 0;
  const std::int32_t goal_value = weights[CellIndex(GOAL_CELL)];
  if (spreading == 1 && goal_value >= 0 && goal_value < SPREADS_BELOW) {
    // As ClearDistances leaves the map: the goal alone spreads.
    sources[0] = goal;
    source_values[0] = goal_value;
    source_count = 1;
  } else if (spreading != 0) {
    for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
      for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
        const std::int32_t value = weights[CellIndex({x, y})];
        if (value >= 0 && value < SPREADS_BELOW) {
          sources[source_count] = FramedIndex({x, y});
          source_values[source_count] = value;
          ++source_count;
        }
      }
    }
    SortByValue(sources, source_values, source_count);
  }

  CellList queue;
  std::size_t head = 0;
  std::size_t tail = 0;
  std::size_t next_source = 0;
  for (;;) {
    std::size_t cell;
    std::int32_t value;
    if (head != tail &&
        (next_source == source_count || framed[queue[head]] <= source_values[next_source])) {
      cell = queue[head++];
      value = framed[cell];
    } else if (next_source != source_count) {
      cell = sources[next_source];
      value = source_values[next_source++];
    } else {
      break;
    }
    if (value >= SPREADS_BELOW) {
      break;  // so are all the cells after it
    }
    const std::int32_t lowered = value + 1;
    for (const std::size_t n :
         {cell - LEFT_RIGHT, cell + LEFT_RIGHT, cell + UP_DOWN, cell - UP_DOWN}) {
      if (framed[n] > lowered) {
        framed[n] = lowered;
        queue[tail++] = n;
      }
    }
  }

  for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
    const std::size_t to = CellIndex({x, 0});
    const std::size_t from = FramedIndex({x, 0});
    for (std::size_t y = 0; y < GRID_SIZE; ++y) {
      const std::int32_t value = framed[from + y];
      weights[to + y] = value == FIXED ? weights[to + y] : value;
    }
  }
}

}  // namespace core
