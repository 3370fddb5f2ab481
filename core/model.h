// The maze world: the two grids with their cell codes, the fixed cells and
// the robot's run state. Plain data; the operations live beside it in core/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/marks.h"

namespace core {

inline constexpr std::int32_t GRID_SIZE = 16;
inline constexpr std::int32_t CELL_OBSTACLE = 255;
inline constexpr std::int32_t CELL_OPEN = 254;

// A cell by column x (0 at the left) and row y (0 at the top). The robot's
// cell may lie off the board, so coordinates are signed.
struct Cell {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr Cell START_CELL{0, 15};
inline constexpr Cell GOAL_CELL{12, 3};

// 16 x 16 cells stored column by column: cell (x, y) is element x * 16 + y.
using Grid = std::array<std::int32_t, GRID_SIZE * GRID_SIZE>;
static_assert(MARK_CELLS == GRID_SIZE * GRID_SIZE);

constexpr bool IsOnBoard(Cell c) {
  return c.x >= 0 && c.x < GRID_SIZE && c.y >= 0 && c.y < GRID_SIZE;
}

// Only for cells on the board.
constexpr std::size_t CellIndex(Cell c) { return static_cast<std::size_t>(c.x * GRID_SIZE + c.y); }

// What a click on the board does.
enum class Mode : std::int32_t { PutObstacle = 0, RemoveObstacle = 1 };

// Where a run stands. Idle before the first Start and after a run has ended
// or been stopped; AtFirstGoal from the end of the first pass until the
// second begins.
enum class RunPhase : std::int32_t { Idle, Exploring, AtFirstGoal, Replaying };

// A way to move: one of the four neighbours, or Stay on the cell. The
// heading is the direction of the robot's last move that went somewhere, so
// it is never Stay. Rows grow downward, so Up is row - 1.
enum class Direction : std::int32_t { Up = 0, Down = 1, Right = 2, Left = 3, Stay = 4 };

// The cell one step in direction `d` from `from`; Stay gives `from` itself.
constexpr Cell Step(Cell from, Direction d) {
  switch (d) {
    case Direction::Up:
      return {from.x, from.y - 1};
    case Direction::Down:
      return {from.x, from.y + 1};
    case Direction::Right:
      return {from.x + 1, from.y};
    case Direction::Left:
      return {from.x - 1, from.y};
    case Direction::Stay:
      break;
  }
  return from;
}

// The cells the robot has stepped on since its pass began, oldest first; only
// the last CAPACITY steps are kept, in a fixed ring. A cleared trail equals a
// new one, so two trails made by the same steps compare equal.
class Trail {
 public:
  static constexpr std::size_t CAPACITY = 1024;

  void Clear() { *this = Trail{}; }
  void Push(Cell cell) {
    cells_[next_] = cell;
    next_ = (next_ + 1) % CAPACITY;
    if (size_ < CAPACITY) ++size_;
  }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // The i-th kept step, 0 being the oldest; i must be below Size().
  Cell At(std::size_t i) const { return cells_[(next_ + CAPACITY - size_ + i) % CAPACITY]; }
  // The latest step; the trail must not be empty.
  Cell Newest() const { return cells_[(next_ + CAPACITY - 1) % CAPACITY]; }

  // The kept steps, oldest to newest, for range-for and the algorithms.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Cell;
    using difference_type = std::ptrdiff_t;
    using pointer = const Cell*;
    using reference = Cell;

    Iterator() = default;
    Iterator(const Trail& trail, std::size_t i) : trail_(&trail), i_(i) {}
    Cell operator*() const { return trail_->At(i_); }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++i_;
      return before;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    const Trail* trail_ = nullptr;
    std::size_t i_ = 0;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, size_}; }

  friend bool operator==(const Trail&, const Trail&) = default;

 private:
  std::array<Cell, CAPACITY> cells_{};
  std::size_t next_ = 0;  // where the next step goes
  std::size_t size_ = 0;
};

// The maze world: the user's maze, the robot's map and where the robot is.
// A value-initialised Model is all zero; InitialiseModel gives the state the
// window starts in.
struct Model {
  Grid WeightGrid{};  // the robot's map: sensed obstacles and distances
  Grid MazeGrid{};    // the user's obstacles
  Mode BoardMode = Mode::PutObstacle;
  RunPhase Phase = RunPhase::Idle;
  Direction Heading = Direction::Up;  // the direction of the robot's last move
  Cell RobotCell{};
  std::int32_t RunPass = 0;  // 0 exploration, 1 optimized path
  Trail RobotTrail;          // the robot's steps in the current pass
  Marks RobotMarks;          // a robot program's own colours and texts, from Start on
  friend bool operator==(const Model&, const Model&) = default;
};

// Whether a run is in progress, from Start until it ends or is stopped.
constexpr bool Running(const Model& model) { return model.Phase != RunPhase::Idle; }

}  // namespace core
