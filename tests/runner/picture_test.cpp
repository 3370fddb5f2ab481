// The picture of a run: the board, the ways of both passes and the caption
// where the run put them, read back through a strict XML reader.
#include "runner/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/board.h"
#include "runner/sim.h"
#include "tests/runner/xml.h"
#include "tests/support/driven_run.h"
#include "tests/support/mazes.h"

namespace {

constexpr int CELL = 40;

runner::RunRecord Driven(const std::vector<core::Cell>& obstacles, std::uint64_t max_ticks,
                         std::size_t kept = runner::KEPT_PATH_STEPS) {
  return test_support::Driven(test_support::ModelWith(obstacles), max_ticks, kept);
}

using test_support::WALLED_OFF_GOAL;
using test_support::WallInColumn6;

// What a picture tells beside the steps, set on a driven run's record.
struct PictureFacts {
  std::string file;
  std::optional<std::uint32_t> shortest;   // none: the caption has no ratio
  std::optional<std::string> robot_error;  // a program's fault in place of the outcome
  bool show_map = false;
};

PictureFacts Facts(const std::string& file, std::optional<std::uint32_t> shortest = {},
                   std::optional<std::string> robot_error = {}, bool show_map = false) {
  return {file, shortest, std::move(robot_error), show_map};
}

std::string Drawn(runner::RunRecord run, const PictureFacts& facts) {
  run.file = facts.file;
  run.shortest = facts.shortest;
  if (facts.robot_error) {
    run.outcome = runner::Outcome::RobotFault;
    run.fault = core::Fault{core::FaultKind::Ended, *facts.robot_error, std::nullopt};
  }
  return runner::MazePicture(run, facts.show_map);
}

std::shared_ptr<testxml::Element> Picture(const runner::RunRecord& run,
                                          const PictureFacts& facts = Facts("a.maze")) {
  return testxml::Parse(Drawn(run, facts));
}

// The board's cells are drawn 8 units in from the picture's edge.
const testxml::Element& Board(const testxml::Element& svg) {
  const testxml::Element* board = svg.With("transform", "translate(8,8)");
  if (board == nullptr) throw std::runtime_error("no board group");
  return *board;
}

// The cell of a square drawn `inset` inside it.
core::Cell SquareCell(const testxml::Element& rect, int inset) {
  const int x = std::stoi(rect.at("x")) - inset;
  const int y = std::stoi(rect.at("y")) - inset;
  EXPECT_EQ(x % CELL, 0);
  EXPECT_EQ(y % CELL, 0);
  EXPECT_EQ(rect.at("width"), std::to_string(CELL - 2 * inset));
  EXPECT_EQ(rect.at("height"), std::to_string(CELL - 2 * inset));
  return {x / CELL, y / CELL};
}

std::string CellsOf(const testxml::Element* group, int inset) {
  std::set<std::pair<int, int>> cells;
  if (group != nullptr) {
    for (const testxml::Element* rect : group->All("rect")) {
      const core::Cell cell = SquareCell(*rect, inset);
      cells.insert({cell.y, cell.x});
    }
  }
  std::string text;
  for (const auto& [y, x] : cells) text += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
  return text;
}

using Move = std::pair<std::pair<int, int>, std::pair<int, int>>;

// A move between two cells, whichever way it was made.
Move Undirected(core::Cell a, core::Cell b) {
  std::pair<int, int> p{a.x, a.y};
  std::pair<int, int> q{b.x, b.y};
  return p < q ? Move{p, q} : Move{q, p};
}

// The moves a path's data draws: "M20 620L20 580L60 580" draws two, from
// cell centre to cell centre.
std::set<Move> DrawnMoves(const testxml::Element* path) {
  std::set<Move> moves;
  if (path == nullptr) return moves;
  std::istringstream data(path->at("d"));
  core::Cell at{};
  char command = 0;
  while (data >> command) {
    int x = 0;
    int y = 0;
    data >> x >> y;
    EXPECT_TRUE(data) << path->at("d");
    EXPECT_EQ(x % CELL, CELL / 2);
    EXPECT_EQ(y % CELL, CELL / 2);
    const core::Cell cell{(x - CELL / 2) / CELL, (y - CELL / 2) / CELL};
    if (command == 'L') {
      EXPECT_EQ(std::abs(cell.x - at.x) + std::abs(cell.y - at.y), 1) << path->at("d");
      moves.insert(Undirected(at, cell));
    } else {
      EXPECT_EQ(command, 'M');
    }
    at = cell;
  }
  return moves;
}

std::set<Move> StepMoves(const std::vector<core::Cell>& path) {
  std::set<Move> moves;
  core::Cell from = core::START_CELL;
  for (const core::Cell cell : path) {
    moves.insert(Undirected(from, cell));
    from = cell;
  }
  return moves;
}

std::vector<std::string> CaptionLines(const testxml::Element& svg) {
  std::vector<std::string> lines;
  const testxml::Element* caption = svg.With("class", "caption");
  if (caption == nullptr) throw std::runtime_error("no caption");
  for (const testxml::Element* text : caption->All("text")) lines.push_back(text->text);
  return lines;
}

TEST(PictureTest, DrawsTheBoardAsTheWindowDoes) {
  // Obstacles on the start and the goal cover their squares, as in the window.
  const std::vector<core::Cell> obstacles{{0, 0}, {5, 7}, {15, 15}, {12, 3}, {0, 15}, {3, 14}};
  const runner::RunRecord run = Driven(obstacles, 10);
  const auto svg = Picture(run);
  EXPECT_EQ(svg->name, "svg");
  EXPECT_EQ(svg->at("xmlns"), "http://www.w3.org/2000/svg");
  EXPECT_EQ(svg->at("version"), "1.1");
  EXPECT_EQ(svg->at("viewBox"), "0 0 " + svg->at("width") + " " + svg->at("height"));

  const testxml::Element& board = Board(*svg);
  EXPECT_EQ(CellsOf(board.With("class", "obstacles"), 2), "(0,0)(12,3)(5,7)(3,14)(0,15)(15,15)");
  const std::vector<const testxml::Element*> squares = board.All("rect");
  ASSERT_GE(squares.size(), 2u);
  EXPECT_EQ(squares[0]->at("fill"), "#FCD900");  // the goal, then the start
  EXPECT_EQ(SquareCell(*squares[0], 1), core::GOAL_CELL);
  EXPECT_EQ(squares[1]->at("fill"), "#00FF00");
  EXPECT_EQ(SquareCell(*squares[1], 1), core::START_CELL);

  // Stopped in the first pass: a green robot where it stands.
  const testxml::Element* robot = board.With("class", "robot");
  ASSERT_NE(robot, nullptr);
  EXPECT_EQ(robot->at("fill"), "#00FF00");
  EXPECT_EQ(robot->at("cx"), std::to_string(run.model->RobotCell.x * CELL + CELL / 2));
  EXPECT_EQ(robot->at("cy"), std::to_string(run.model->RobotCell.y * CELL + CELL / 2));
  EXPECT_EQ(robot->at("r"), std::to_string(CELL / 2 - 3));

  // A completed run ends with the red robot of the second pass on the goal.
  const auto done = Picture(Driven({}, 10000));
  const testxml::Element* red = Board(*done).With("class", "robot");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->at("fill"), "#FF0000");
  EXPECT_EQ(red->at("cx"), std::to_string(12 * CELL + CELL / 2));
  EXPECT_EQ(red->at("cy"), std::to_string(3 * CELL + CELL / 2));
}

TEST(PictureTest, DrawsEachPassThroughTheCellsOfItsSteps) {
  const struct {
    const char* name;
    std::vector<core::Cell> obstacles;
    std::uint64_t max_ticks;
  } cases[] = {
      {"empty board", {}, 10000},
      {"wall in column 6: the passes part ways", WallInColumn6(), 10000},
      {"walled-off goal: back and forth, no second pass", WALLED_OFF_GOAL, 3000},
      {"stopped within the second pass", WallInColumn6(), 50},
      {"no tick at all", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const runner::RunRecord run = Driven(c.obstacles, c.max_ticks);
    ASSERT_TRUE(run.steps.Kept());
    const auto svg = Picture(run);
    const testxml::Element& board = Board(*svg);
    const testxml::Element* pass1 = board.With("class", "pass1");
    const testxml::Element* pass2 = board.With("class", "pass2");
    EXPECT_EQ(DrawnMoves(pass1), StepMoves(run.steps.Pass1()));
    EXPECT_EQ(DrawnMoves(pass2), StepMoves(run.steps.Pass2()));
    EXPECT_EQ(pass1 == nullptr, run.steps.Pass1().empty());
    EXPECT_EQ(pass2 == nullptr, run.steps.Pass2().empty());
    // Both ways begin at the start; the second is dashed, and its colour is
    // not the first's.
    for (const testxml::Element* path : {pass1, pass2}) {
      if (path != nullptr) {
        EXPECT_EQ(path->at("d").rfind("M20 620L", 0), 0u) << path->at("d");
      }
    }
    if (pass1 != nullptr && pass2 != nullptr) {
      EXPECT_FALSE(pass1->has("stroke-dasharray"));
      EXPECT_TRUE(pass2->has("stroke-dasharray"));
      EXPECT_NE(pass1->at("stroke"), pass2->at("stroke"));
    }
  }
}

TEST(PictureTest, ARunReplayedForItsStepsDrawsTheSameBytes) {
  // Paths not kept in memory are driven again; a robot going back and forth
  // for 200,000 ticks draws each move once, so the picture stays small.
  for (const std::uint64_t ticks : {std::uint64_t{3000}, std::uint64_t{200000}}) {
    SCOPED_TRACE(ticks);
    const runner::RunRecord kept = Driven(WALLED_OFF_GOAL, ticks, 1 << 20);
    const runner::RunRecord replayed = Driven(WALLED_OFF_GOAL, ticks, 0);
    ASSERT_TRUE(kept.steps.Kept());
    ASSERT_FALSE(replayed.steps.Kept());
    const std::string picture = Drawn(kept, Facts("a.maze"));
    EXPECT_EQ(Drawn(replayed, Facts("a.maze")), picture);
    EXPECT_LT(picture.size(), 40000u);
  }
}

TEST(PictureTest, CaptionGivesTheFileTheStepsAndTheOutcome) {
  const std::string long_name = "class/" + std::string(200, 'x') + "/student.maze";
  const runner::RunRecord completed = Driven({}, 10000);  // 24 steps each way
  const runner::RunRecord bounded = Driven(WALLED_OFF_GOAL, 3000);
  const struct {
    const char* name;
    const runner::RunRecord& run;
    PictureFacts facts;
    std::vector<std::string> lines;
    std::string title;
  } cases[] = {
      {"completed on the shortest way",
       completed,
       Facts("a.maze", 24),
       {"a.maze", "pass 1: 24 steps", "pass 2: 24 steps", "shortest: 24",
        "completed; pass 2 took 1.00 times the shortest way"},
       "a.maze: completed; pass 2 took 1.00 times the shortest way"},
      {"completed, no shortest way known",
       completed,
       Facts("a.maze"),
       {"a.maze", "pass 1: 24 steps", "pass 2: 24 steps", "shortest: none", "completed"},
       "a.maze: completed"},
      {"stopped by the tick limit in the first pass",
       bounded,
       Facts("walled.maze"),
       {"walled.maze", "pass 1: not finished", "pass 2: not run", "shortest: none",
        "not completed: stopped after 3000 ticks"},
       "walled.maze: not completed: stopped after 3000 ticks"},
      {"the robot's error in place of the outcome, markup and all",
       completed,
       Facts("a.maze", 24, "exited with <status> 3 & \"no\" answer"),
       {"a.maze", "pass 1: 24 steps", "pass 2: 24 steps", "shortest: 24",
        "robot error: exited with <status> 3 & \"no\" answer"},
       "a.maze: robot error: exited with <status> 3 & \"no\" answer"},
      {"a name with markup and bytes that are not UTF-8",
       completed,
       Facts("<b>&'\xff\x01.maze", 24),
       {"<b>&'\xEF\xBF\xBD\xEF\xBF\xBD.maze", "pass 1: 24 steps", "pass 2: 24 steps",
        "shortest: 24", "completed; pass 2 took 1.00 times the shortest way"},
       "<b>&'\xEF\xBF\xBD\xEF\xBF\xBD.maze: completed; pass 2 took 1.00 times the shortest way"},
      {"a long name keeps its end in the caption, and all of it in the title",
       completed,
       Facts(long_name, 24),
       {"\xE2\x80\xA6" + long_name.substr(long_name.size() - 63), "pass 1: 24 steps",
        "pass 2: 24 steps", "shortest: 24", "completed; pass 2 took 1.00 times the shortest way"},
       long_name + ": completed; pass 2 took 1.00 times the shortest way"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto svg = Picture(c.run, c.facts);
    EXPECT_EQ(CaptionLines(*svg), c.lines);
    const std::vector<const testxml::Element*> titles = svg->All("title");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->text, c.title);
  }
}

TEST(PictureTest, TheMapShowsTheRobotsDistancesOnlyWhenAsked) {
  const runner::RunRecord run = Driven(WallInColumn6(), 10000);
  const core::Model& model = *run.model;

  const auto plain = Picture(run, Facts("a.maze"));
  EXPECT_EQ(plain->With("class", "map"), nullptr);
  EXPECT_EQ(plain->With("class", "unsensed"), nullptr);

  const auto svg = Picture(run, Facts("a.maze", {}, {}, true));
  const testxml::Element* map = svg->With("class", "map");
  ASSERT_NE(map, nullptr);
  std::size_t numbers = 0;
  for (const testxml::Element* text : map->All("text")) {
    const int x = std::stoi(text->at("x"));
    const int y = std::stoi(text->at("y"));
    const core::Cell cell{x / CELL, y / CELL};
    EXPECT_EQ(x % CELL, CELL / 2);
    EXPECT_EQ(text->text, std::to_string(model.WeightGrid[core::CellIndex(cell)]));
    // Dark on the bright goal, start and robot, light grey elsewhere.
    const bool bright = cell == core::GOAL_CELL || cell == core::START_CELL;
    EXPECT_EQ(text->has("fill"), bright) << cell.x << "," << cell.y;
  }
  for (std::int32_t value : model.WeightGrid) numbers += value >= 0 && value < core::CELL_OPEN;
  EXPECT_EQ(map->All("text").size(), numbers);
  EXPECT_GT(numbers, 0u);

  // The wall's cells the robot never came next to are dimmed, the others
  // stay white.
  std::string sensed;
  std::string unsensed;
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      const std::size_t i = core::CellIndex({x, y});
      if (model.MazeGrid[i] != core::CELL_OBSTACLE) continue;
      (model.WeightGrid[i] == core::CELL_OBSTACLE ? sensed : unsensed) +=
          "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  }
  EXPECT_FALSE(unsensed.empty());
  EXPECT_EQ(CellsOf(Board(*svg).With("class", "obstacles"), 2), sensed);
  EXPECT_EQ(CellsOf(Board(*svg).With("class", "unsensed"), 2), unsensed);
  // The window's white under its shadow.
  EXPECT_EQ(Board(*svg).With("class", "unsensed")->at("fill"), "#404040");
}

TEST(PictureTest, NamesTellMazesOfOneNameApart) {
  const struct {
    const char* name;
    std::vector<std::string> mazes;
    std::vector<std::string> pictures;
  } cases[] = {
      {"one per maze", {"a.maze", "set/b.maze"}, {"a.svg", "b.svg"}},
      {"the same name in two folders, and the same file twice",
       {"one/maze-0001.maze", "two/maze-0001.maze", "one/maze-0001.maze"},
       {"maze-0001.svg", "maze-0001-2.svg", "maze-0001-3.svg"}},
      {"a maze named like a renamed picture comes later",
       {"a.maze", "x/a.maze", "a-2.maze"},
       {"a.svg", "a-2.svg", "a-2-2.svg"}},
      {"names without an extension or with two",
       {"a", "a.b.maze", "a.maze"},
       {"a.svg", "a.b.svg", "a-2.svg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runner::PictureNames(c.mazes), c.pictures);
  }
}

}  // namespace
