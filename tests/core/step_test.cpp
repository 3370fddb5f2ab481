// Tests of step selection: nearest neighbour first, ties by heading.
#include "core/step.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace core {
namespace {

constexpr std::array<Direction, 4> HEADINGS{Direction::Up, Direction::Down, Direction::Right,
                                            Direction::Left};

Direction FromLetter(char c) {
  switch (c) {
    case 'U':
      return Direction::Up;
    case 'D':
      return Direction::Down;
    case 'R':
      return Direction::Right;
    default:
      return Direction::Left;
  }
}

struct DecisionRow {
  std::string candidates;  // the nearest neighbours: L, R, U, D
  std::string taken;       // the move for heading Up, Down, Right, Left
};

// The full decision: every set of nearest neighbours under every heading.
const DecisionRow DECISIONS[] = {
    {"L", "LLLL"},   {"R", "RRRR"},   {"U", "UUUU"},   {"D", "DDDD"},   {"LR", "RLRL"},
    {"LU", "ULLL"},  {"LD", "LDLL"},  {"RU", "URRR"},  {"RD", "RDRR"},  {"UD", "UDDU"},
    {"LRU", "ULRL"}, {"LRD", "RDRL"}, {"LUD", "UDLL"}, {"RUD", "UDRR"}, {"LRUD", "UDRL"},
};

TEST(StepTest, GoesOneCellEachWayWithRowsGrowingDownAndStayGoesNowhere) {
  const struct {
    Direction d;
    Cell to;
  } cases[] = {
      {Direction::Up, {5, 6}},   {Direction::Down, {5, 8}}, {Direction::Right, {6, 7}},
      {Direction::Left, {4, 7}}, {Direction::Stay, {5, 7}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.to, Step({5, 7}, c.d)) << static_cast<int>(c.d);
  EXPECT_EQ((Cell{-1, 0}), Step({0, 0}, Direction::Left)) << "off the board, as a cell may be";
}

TEST(SelectStep, FollowsTheDecisionTableForEveryCandidateSetAndHeading) {
  const Cell from{6, 6};
  for (const DecisionRow& row : DECISIONS) {
    Grid weights;
    weights.fill(CELL_OPEN);
    weights[CellIndex(from)] = 0;  // the robot's own cell is never consulted
    for (const Direction d : HEADINGS) {
      weights[CellIndex(Step(from, d))] = 40;
    }
    for (const char c : row.candidates) {
      weights[CellIndex(Step(from, FromLetter(c)))] = 17;
    }
    for (std::size_t h = 0; h < HEADINGS.size(); ++h) {
      Direction heading = HEADINGS[h];
      const Direction expected = FromLetter(row.taken[h]);
      const Cell to = SelectStep(weights, heading, from);
      EXPECT_EQ(expected, heading) << "candidates " << row.candidates << ", heading " << h;
      EXPECT_EQ(Step(from, expected), to) << "candidates " << row.candidates << ", heading " << h;
    }
  }
}

TEST(SelectStep, GoesStraightOnWhenAllFourAreEqual) {
  for (const std::int32_t value : {CELL_OPEN, CELL_OBSTACLE, 3}) {
    Grid weights;
    weights.fill(value);
    for (const Direction d : HEADINGS) {
      Direction heading = d;
      EXPECT_EQ(Step({9, 9}, d), SelectStep(weights, heading, {9, 9})) << value;
      EXPECT_EQ(d, heading) << value;
    }
  }
}

TEST(SelectStep, OffBoardNeighboursCountAs255) {
  struct Case {
    const char* what;
    Cell from;
    Direction heading;
    std::int32_t fill;  // every on-board cell
    Cell to;
    Direction turned;
  };
  const Case cases[] = {
      // Left edge, three obstacles: a tie, so heading Up goes straight on and
      // Left goes off the board; less than 255 would draw Up left, more would
      // turn Left back to the right.
      {"tie, heading up", {0, 5}, Direction::Up, CELL_OBSTACLE, {0, 4}, Direction::Up},
      {"tie, heading left", {0, 5}, Direction::Left, CELL_OBSTACLE, {-1, 5}, Direction::Left},
      // Open cells beat the edge.
      {"corner, heading left", {0, 15}, Direction::Left, CELL_OPEN, {1, 15}, Direction::Right},
      {"corner, heading down", {0, 15}, Direction::Down, CELL_OPEN, {1, 15}, Direction::Right},
      // Shut in by obstacles and edges: straight on, off the board.
      {"shut in, heading down", {0, 15}, Direction::Down, CELL_OBSTACLE, {0, 16}, Direction::Down},
      {"far corner, heading right",
       {15, 0},
       Direction::Right,
       CELL_OBSTACLE,
       {16, 0},
       Direction::Right},
      // Off the board itself: the one on-board neighbour is the way back.
      {"off the left edge", {-1, 15}, Direction::Left, CELL_OPEN, {0, 15}, Direction::Right},
      {"off the bottom", {5, 16}, Direction::Down, CELL_OPEN, {5, 15}, Direction::Up},
      {"far off the board", {-4, 30}, Direction::Down, CELL_OPEN, {-4, 31}, Direction::Down},
  };
  for (const Case& c : cases) {
    Grid weights;
    weights.fill(c.fill);
    Direction heading = c.heading;
    EXPECT_EQ(c.to, SelectStep(weights, heading, c.from)) << c.what;
    EXPECT_EQ(c.turned, heading) << c.what;
  }
}

TEST(SelectStep, TakesTheSmallestValueHoweverLarge) {
  // Nothing below 254 is near: the cut-off cell is still taken over obstacles.
  Grid weights;
  weights.fill(CELL_OBSTACLE);
  weights[CellIndex({4, 5})] = CELL_OPEN;
  Direction heading = Direction::Up;
  EXPECT_EQ((Cell{4, 5}), SelectStep(weights, heading, {4, 4}));
  EXPECT_EQ(Direction::Down, heading);
}

TEST(SelectStep, AHeadingOutsideTheFourPrefersLikeUp) {
  Grid weights;
  weights.fill(7);
  Direction heading = static_cast<Direction>(9);
  EXPECT_EQ((Cell{3, 2}), SelectStep(weights, heading, {3, 3}));
  EXPECT_EQ(Direction::Up, heading);
}

}  // namespace
}  // namespace core
