// Step selection by nearest neighbour and heading preference.
#include "core/step.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace core {

namespace {

constexpr std::size_t DirectionIndex(Direction d) { return static_cast<std::size_t>(d); }

using Preference = std::array<Direction, 4>;

// Indexed by the current heading: straight on first; Up and Down turn before
// they turn back, Right and Left turn back before they turn.
constexpr std::array<Preference, 4> PREFERENCES{{
    {Direction::Up, Direction::Right, Direction::Left, Direction::Down},  // Up
    {Direction::Down, Direction::Left, Direction::Right, Direction::Up},  // Down
    {Direction::Right, Direction::Left, Direction::Down, Direction::Up},  // Right
    {Direction::Left, Direction::Right, Direction::Up, Direction::Down},  // Left
}};

constexpr std::array<Direction, 4> ALL_DIRECTIONS{Direction::Up, Direction::Down, Direction::Right,
                                                  Direction::Left};

}  // namespace

Cell SelectStep(const Grid& weights, Direction& heading, Cell from) {
  std::array<std::int32_t, 4> values{};
  for (const Direction d : ALL_DIRECTIONS) {
    const Cell n = Step(from, d);
    values[DirectionIndex(d)] = IsOnBoard(n) ? weights[CellIndex(n)] : CELL_OBSTACLE;
  }
  const std::int32_t nearest = *std::min_element(values.begin(), values.end());
  const std::size_t list = DirectionIndex(heading) < PREFERENCES.size()
                               ? DirectionIndex(heading)
                               : DirectionIndex(Direction::Up);
  const Preference& preference = PREFERENCES[list];
  // When none of the first three is nearest, the last one must be.
  Direction taken = preference.back();
  for (const Direction d : preference) {
    if (values[DirectionIndex(d)] == nearest) {
      taken = d;
      break;
    }
  }
  heading = taken;
  return Step(from, taken);
}

}  // namespace core
