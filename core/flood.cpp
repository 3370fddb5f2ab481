// Sensing and flooding the robot's map, whole or from the obstacles it
// has just learnt.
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

constexpr std::size_t BOARD_CELLS = GRID_SIZE * GRID_SIZE;

// The board indices of the four neighbours of board index `i`, with `i`
// itself in place of each neighbour off the board: every test made on a
// neighbour below fails on the cell itself, so no bounds test is needed.
constexpr std::array<std::size_t, 4> Around(std::size_t i) {
  const std::size_t size = GRID_SIZE;
  const std::size_t y = i % size;
  return {i >= size ? i - size : i, i < BOARD_CELLS - size ? i + size : i, y != 0 ? i - 1 : i,
          y != size - 1 ? i + 1 : i};
}

// A board cell with a value below 256 in one word.
using Entry = std::uint16_t;
constexpr Entry MakeEntry(std::int32_t value, std::size_t cell) {
  return static_cast<Entry>(static_cast<std::size_t>(value) << 8 | cell);
}
constexpr std::size_t EntryCell(Entry e) { return e & 0xFFu; }
constexpr std::int32_t EntryValue(Entry e) { return e >> 8; }

// Board cells handed out smallest value first: sources added in any order
// and then sorted, merged with cells pushed while they are taken up, each
// pushed with a value no smaller than that of the cell taken last, so that
// the pushed ones stay in order by themselves. A cell may be a source once
// and be pushed once.
class CellsByValue {
 public:
  void AddSource(Entry e) { sources_[source_count_++] = e; }
  // A counting sort over the range of the sources' values.
  void SortSources() {
    if (source_count_ < 2) return;
    std::int32_t low = SPREADS_BELOW;
    std::int32_t high = 0;
    for (std::size_t i = 0; i < source_count_; ++i) {
      low = std::min(low, EntryValue(sources_[i]));
      high = std::max(high, EntryValue(sources_[i]));
    }
    std::array<std::uint16_t, SPREADS_BELOW + 1> first;
    std::fill_n(first.begin(), high - low + 2, 0);
    for (std::size_t i = 0; i < source_count_; ++i) {
      ++first[static_cast<std::size_t>(EntryValue(sources_[i]) - low + 1)];
    }
    for (std::size_t v = 1; v < static_cast<std::size_t>(high - low + 1); ++v) {
      first[v] = static_cast<std::uint16_t>(first[v] + first[v - 1]);
    }
    std::array<Entry, BOARD_CELLS> sorted;
    for (std::size_t i = 0; i < source_count_; ++i) {
      sorted[first[static_cast<std::size_t>(EntryValue(sources_[i]) - low)]++] = sources_[i];
    }
    std::copy_n(sorted.begin(), source_count_, sources_.begin());
  }
  void Push(Entry e) { pushed_[tail_++] = e; }
  bool Take(Entry& e) {
    if (head_ != tail_ &&
        (next_source_ == source_count_ || pushed_[head_] <= sources_[next_source_])) {
      e = pushed_[head_++];
      return true;
    }
    if (next_source_ != source_count_) {
      e = sources_[next_source_++];
      return true;
    }
    return false;
  }

 private:
  std::array<Entry, BOARD_CELLS> sources_;
  std::array<Entry, BOARD_CELLS> pushed_;
  std::size_t source_count_ = 0;
  std::size_t next_source_ = 0;
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

}  // namespace

void SenseNeighbours(const Grid& maze, Cell robot, Grid& map) {
  SenseNewObstacles(maze, robot, map);
}

SensedObstacles SenseNewObstacles(const Grid& maze, Cell robot, Grid& map) {
  const std::array<Cell, 4> neighbours{{{robot.x - 1, robot.y},
                                        {robot.x + 1, robot.y},
                                        {robot.x, robot.y - 1},
                                        {robot.x, robot.y + 1}}};
  SensedObstacles sensed;
  for (const Cell n : neighbours) {
    if (IsOnBoard(n) && maze[CellIndex(n)] == CELL_OBSTACLE && map[CellIndex(n)] != CELL_OBSTACLE) {
      map[CellIndex(n)] = CELL_OBSTACLE;
      sensed.cells[sensed.count++] = n;
    }
  }
  return sensed;
}

void ClearDistances(Grid& weights) {
  // Every cell written, so the loop runs on whole vectors of cells.
  for (std::int32_t& value : weights) {
    value = value == CELL_OBSTACLE ? CELL_OBSTACLE : CELL_OPEN;
  }
  weights[CellIndex(GOAL_CELL)] = 0;
}

// One pass suffices: the cells that spread (the sources) are taken up
// smallest value first, merged with a queue of the cells they lowered, which
// stays in order of value by itself. A cell taken up with value d lowers each
// neighbour above d + 1 to d + 1; the values taken up never decrease, so a
// cell is lowered at most once, and to its final value. A value outside 0 to
// 255 breaks the contract but is never used as an index: a negative one is
// kept and stops the flood.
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

// With more new obstacles or lost cells (below) than this, flooding the
// whole board again costs less than flooding around them.
constexpr std::size_t MOST_AROUND = BOARD_CELLS / 4;

// New obstacles only lengthen ways to the goal, and only for the cells
// whose every shortest way went through one. Those cells are found first: a
// cell holding d is lost when no neighbour holds d - 1, and is then set to
// CELL_OPEN, so that no cell can count on it, and its neighbours holding
// d + 1 are looked at (again, if they were before). Then the lost cells are
// flooded again, as RelaxWeights floods, from the distances their
// neighbours kept.
void RelaxAroundNewObstacles(Grid& weights, std::span<const Cell> new_obstacles) {
  if (new_obstacles.size() > MOST_AROUND) {
    ClearDistances(weights);
    RelaxWeights(weights);
    return;
  }
  weights[CellIndex(GOAL_CELL)] = 0;
  // Four places for the neighbours of each new obstacle and of each cell
  // lost, which is lost once.
  std::array<Entry, 4 * (MOST_AROUND + MOST_AROUND + 1)> to_look_at;
  std::size_t top = 0;
  for (const Cell obstacle : new_obstacles) {
    if (!IsOnBoard(obstacle)) continue;
    for (const std::size_t n : Around(CellIndex(obstacle))) {
      if (weights[n] > 0 && weights[n] < CELL_OPEN) to_look_at[top++] = MakeEntry(weights[n], n);
    }
  }
  std::array<std::uint8_t, MOST_AROUND + 1> lost;
  std::size_t lost_count = 0;
  while (top != 0) {
    const Entry e = to_look_at[--top];
    const std::size_t cell = EntryCell(e);
    const std::int32_t d = EntryValue(e);
    if (weights[cell] != d) continue;  // lost already
    const auto [left, right, up, down] = Around(cell);
    if (weights[left] == d - 1 || weights[right] == d - 1 || weights[up] == d - 1 ||
        weights[down] == d - 1) {
      continue;  // kept
    }
    weights[cell] = CELL_OPEN;
    lost[lost_count++] = static_cast<std::uint8_t>(cell);
    if (lost_count > MOST_AROUND) {
      ClearDistances(weights);
      RelaxWeights(weights);
      return;
    }
    if (d + 1 < CELL_OPEN) {
      for (const std::size_t n : Around(cell)) {
        if (weights[n] == d + 1) to_look_at[top++] = MakeEntry(d + 1, n);
      }
    }
  }

  CellsByValue cells;
  for (std::size_t i = 0; i < lost_count; ++i) {
    std::int32_t nearest = CELL_OBSTACLE;
    for (const std::size_t n : Around(lost[i])) nearest = std::min(nearest, weights[n]);
    if (nearest < SPREADS_BELOW) {
      weights[lost[i]] = nearest + 1;
      cells.AddSource(MakeEntry(nearest + 1, lost[i]));
    }
  }
  cells.SortSources();
  for (Entry e; cells.Take(e);) {
    const std::size_t cell = EntryCell(e);
    const std::int32_t d = EntryValue(e);
    if (weights[cell] != d || d >= SPREADS_BELOW) continue;  // lowered since, or spreads nothing
    for (const std::size_t n : Around(cell)) {
      if (weights[n] != CELL_OBSTACLE && weights[n] > d + 1) {
        weights[n] = d + 1;
        cells.Push(MakeEntry(d + 1, n));
      }
    }
  }
}

}  // namespace core
