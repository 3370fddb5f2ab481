// Tests of the run controller: whole runs driven through a recording host.
#include "core/run_controller.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/board.h"
#include "tests/support/maze_text.h"

namespace core {

// How a failed comparison of two models shows them.
void PrintTo(const Model& m, std::ostream* os) {
  *os << "saved mode " << static_cast<int>(m.SavedMode) << " mode " << static_cast<int>(m.BoardMode)
      << " timer " << m.TimerId << " pass " << m.RunPass << " robot " << m.RobotCell.x << ","
      << m.RobotCell.y << " heading " << static_cast<int>(m.Heading) << " interval "
      << m.StepIntervalMs << " ms, trail of " << m.RobotTrail.Size() << " steps";
  // Each pair holds a pointer to its grid, so neither 256-cell array is copied just to be printed.
  for (const auto& [name, grid] :
       {std::pair{"\nWeightGrid", &m.WeightGrid}, std::pair{"\nMazeGrid", &m.MazeGrid}}) {
    *os << name << ", row by row:";
    // Rows are the outer loop, so each printed line is one row of the board with x running left to
    // right.
    for (std::int32_t y = 0; y < GRID_SIZE; ++y) {
      *os << "\n ";
      for (std::int32_t x = 0; x < GRID_SIZE; ++x) {
        *os << ' ' << (*grid)[CellIndex({x, y})];
      }
    }
  }
}

namespace {

// Leaves out the timer id, the saved mode and the grids, so the expected log lines stay short.
// Tests that care about those fields check the model directly.
std::string State(const Model& m) {
  return "mode " + std::to_string(static_cast<int>(m.BoardMode)) + " pass " +
         std::to_string(m.RunPass) + " robot " + std::to_string(m.RobotCell.x) + "," +
         std::to_string(m.RobotCell.y) + " heading " + std::to_string(static_cast<int>(m.Heading));
}

// Logs every call in order, with the model's state where the order of state
// changes and calls matters. SetTimer answers from `timer_answers` (the id
// asked for once they run out); a live timer is tracked as the platform would.
class RecordingHost : public RunHost {
 public:
  // Keeps a reference and not a copy, since the log must show the model as it stands at the moment
  // of each call. The model must therefore outlive the host.
  explicit RecordingHost(const Model& model) : model_(model) {}

  void EnableButton(RunButton button, bool enabled) override {
    // Indexed by the numeric value of RunButton, so the order here must match the enumerators, and
    // a new button needs its name added.
    static const char* const names[] = {"Start", "Stop", "ClearAll"};
    calls.push_back(std::string("EnableButton ") + names[static_cast<int>(button)] +
                    (enabled ? " on" : " off"));
  }
  std::uintptr_t SetTimer(std::uintptr_t id, std::uint32_t interval_ms) override {
    // Logs the id asked for and not the answer, so a refused timer leaves the same line in the log
    // as a granted one.
    calls.push_back("SetTimer " + std::to_string(id) + " " + std::to_string(interval_ms) + " | " +
                    State(model_));
    std::uintptr_t answer = id;
    if (!timer_answers.empty()) {
      answer = timer_answers.front();
      timer_answers.pop_front();
    }
    // An answer of 0 also lands here, and DeliverTicks then has nothing to deliver.
    live_timer = answer;
    return answer;
  }
  void KillTimer(std::uintptr_t id) override {
    calls.push_back("KillTimer " + std::to_string(id));
    // Killing any other id is logged but leaves the live timer running, so a run that kills the
    // wrong id would keep receiving ticks.
    if (id == live_timer) {
      live_timer = 0;
    }
  }
  void MessageBox(const std::string& text, const std::string& caption,
                  std::uint32_t flags) override {
    calls.push_back("MessageBox " + text + " | " + caption + " | " + std::to_string(flags) + " | " +
                    State(model_));
    // The new stretch is opened before the hook runs, so steps taken after this box, even those of
    // a run started inside it, are kept apart from the pass that led to it. Two boxes thus give
    // three lists, the last one empty if nothing moves afterwards.
    paths.emplace_back();
    if (on_box) {
      // Only the first box re-enters, as the test asked.
      auto hook = std::exchange(on_box, nullptr);
      // The hook has already been moved out of on_box, so a box opened by the hook itself finds
      // none and cannot recurse.
      hook();
    }
  }
  void InvalidateClient() override {
    calls.push_back("Invalidate");
    // Reads the cell at the time of the call, so the robot must have moved before the controller
    // invalidates. The list needs no emptiness check because paths starts with one stretch and
    // only grows.
    paths.back().push_back(model_.RobotCell);
  }

  std::vector<std::string> calls;
  // One answer is used up by each SetTimer call, re-arms included, so a test must queue them in
  // the order the calls will come.
  std::deque<std::uintptr_t> timer_answers;
  std::uintptr_t live_timer = 0;
  std::function<void()> on_box;  // run inside the next MessageBox
  // The robot's cell at each invalidation, one list per stretch between boxes.
  std::vector<std::vector<Cell>> paths{{}};

 private:
  const Model& model_;
};

// Delivers the live timer's messages, as the platform would, until none is
// live or `limit` have been delivered; returns how many were.
int DeliverTicks(Model& model, RecordingHost& host, int limit) {
  // The live timer is read afresh on each round, because a tick may kill it or arm another. The
  // limit is what ends the loop when the robot can never reach the goal.
  int delivered = 0;
  while (host.live_timer != 0 && delivered < limit) {
    OnTimer(model, host, host.live_timer);
    ++delivered;
  }
  return delivered;
}

// The cells visited from `from` by runs of moves.
std::vector<Cell> Walk(Cell from, std::initializer_list<std::pair<Direction, int>> runs) {
  // The starting cell is left out, to match the host's paths, which gain a cell only after a step.
  // From 0,15 a run of 12 Up gives 0,14 to 0,3. Each run goes on from where the last one ended,
  // and nothing checks that the cells are on the board.
  std::vector<Cell> cells;
  for (const auto& [d, count] : runs) {
    for (int i = 0; i < count; ++i) {
      switch (d) {
        case Direction::Up:
          --from.y;
          break;
        case Direction::Down:
          ++from.y;
          break;
        case Direction::Right:
          ++from.x;
          break;
        case Direction::Left:
          --from.x;
          break;
      }
      cells.push_back(from);
    }
  }
  return cells;
}

using test_support::OpenGrid;

// Copies the cells oldest first, the order of the host's paths, so the two can be compared
// directly and the copy survives the trail being cleared.
std::vector<Cell> TrailCells(const Trail& trail) {
  std::vector<Cell> cells;
  for (const Cell c : trail) cells.push_back(c);
  return cells;
}

// Both box texts stop after the flags; each test appends the model state it expects while the box
// is open.
const std::string FIRST_BOX = std::string("MessageBox ") + FIRST_PASS_MESSAGE + " | Congrats | 48";
const std::string SECOND_BOX =
    std::string("MessageBox ") + SECOND_PASS_MESSAGE + " | Congrats | 48";
// Stop and the end of the second pass make the same three calls in this order. Stop makes them
// before it kills the timer, the end of a run after.
const std::vector<std::string> IDLE_BUTTONS{"EnableButton Start on", "EnableButton Stop off",
                                            "EnableButton ClearAll on"};

class RunControllerTest : public testing::Test {
 protected:
  // The host is already bound to the model here, which is harmless because it reads the model only
  // when one of its methods is called.
  RunControllerTest() { InitialiseModel(model); }

  // Rows 0 to 12 are blocked and rows 13 to 15 stay open, so the only way from the start to the
  // goal is through the gap at the bottom.
  void WallInColumn6() {
    for (std::int32_t y = 0; y <= 12; ++y) {
      model.MazeGrid[CellIndex({6, y})] = CELL_OBSTACLE;
    }
  }

  // Declared before the host, because members are built in this order and the host binds to the
  // model.
  Model model{};
  RecordingHost host{model};
};

TEST_F(RunControllerTest, EmptyBoardRunsBothPassesWithTheirMessages) {
  // A mode other than the fixture's usual one, so that restoring the saved mode can be told apart
  // from falling back to a default.
  model.BoardMode = Mode::RemoveObstacle;
  const Grid maze = model.MazeGrid;
  OnClickedStart(model, host);
  // Two passes of 24 steps, each 12 up and 12 right.
  EXPECT_EQ(48, DeliverTicks(model, host, 1000));

  const std::vector<Cell> path = Walk(START_CELL, {{Direction::Up, 12}, {Direction::Right, 12}});
  ASSERT_EQ(3u, host.paths.size());
  EXPECT_EQ(path, host.paths[0]);
  EXPECT_EQ(path, host.paths[1]);

  std::vector<std::string> expected{"EnableButton Start off", "EnableButton Stop on",
                                    "EnableButton ClearAll off",
                                    "SetTimer 10000 250 | mode 2 pass 0 robot 0,15 heading 0"};
  expected.insert(expected.end(), 24, "Invalidate");
  // The timer is killed before the box opens, so no tick can arrive while it waits. The state
  // logged with the box still shows pass 0 at the goal; the return to the start and the change to
  // pass 1 come only after it closes, but before the timer is armed again.
  expected.push_back("KillTimer 10000");
  expected.push_back(FIRST_BOX + " | mode 2 pass 0 robot 12,3 heading 2");
  expected.push_back("SetTimer 10000 250 | mode 2 pass 1 robot 0,15 heading 0");
  expected.insert(expected.end(), 24, "Invalidate");
  expected.push_back("KillTimer 10000");
  expected.insert(expected.end(), IDLE_BUTTONS.begin(), IDLE_BUTTONS.end());
  // By the second box the run is already over: the buttons are idle and the mode is back to 1,
  // where the first box still showed 2.
  expected.push_back(SECOND_BOX + " | mode 1 pass 1 robot 12,3 heading 2");
  EXPECT_EQ(expected, host.calls);

  EXPECT_EQ(Mode::RemoveObstacle, model.BoardMode);
  EXPECT_EQ(Mode::RemoveObstacle, model.SavedMode);
  EXPECT_EQ(GOAL_CELL, model.RobotCell);
  EXPECT_EQ(1, model.RunPass);
  EXPECT_EQ(maze, model.MazeGrid);
  EXPECT_EQ(0u, host.live_timer);

  // A stale message after the run has ended moves nothing.
  const Model done = model;
  // The model and the call count are both compared, so neither a silent change nor a needless
  // redraw can slip through.
  const std::size_t calls = host.calls.size();
  OnTimer(model, host, SOLVER_TIMER_ID);
  EXPECT_EQ(done, model);
  EXPECT_EQ(calls, host.calls.size());
}

TEST_F(RunControllerTest, WallIsLearntInTheFirstPassAndAvoidedInTheSecond) {
  WallInColumn6();
  const Grid maze = model.MazeGrid;
  OnClickedStart(model, host);
  DeliverTicks(model, host, 1000);
  ASSERT_EQ(3u, host.paths.size());
  // The robot does not know the wall yet. It heads for row 3, meets the wall at 5,3, follows it
  // down to row 13 and climbs to the goal: 12 + 5 + 10 + 7 + 10 = 44 steps.
  EXPECT_EQ(Walk(START_CELL, {{Direction::Up, 12},
                              {Direction::Right, 5},
                              {Direction::Down, 10},
                              {Direction::Right, 7},
                              {Direction::Up, 10}}),
            host.paths[0]);
  // With the wall learnt, the second pass goes straight to the gap: 2 + 12 + 10 = 24 steps, as
  // short as on an empty board.
  EXPECT_EQ(Walk(START_CELL, {{Direction::Up, 2}, {Direction::Right, 12}, {Direction::Up, 10}}),
            host.paths[1]);
  EXPECT_EQ(maze, model.MazeGrid);
  // Only rows 3 to 12 are checked, the part of the wall the robot passes while going down column
  // 5. It never comes beside rows 0 to 2.
  for (std::int32_t y = 3; y <= 12; ++y) {
    EXPECT_EQ(CELL_OBSTACLE, model.WeightGrid[CellIndex({6, y})]) << "row " << y;
  }
  EXPECT_EQ(SECOND_BOX + " | mode 0 pass 1 robot 12,3 heading 0", host.calls.back());
}

TEST_F(RunControllerTest, ShutInStartStepsIntoTheObstacleAheadAndGoesOn) {
  // The start is a corner with just these two neighbours, so blocking both leaves no free move.
  model.MazeGrid[CellIndex({1, 15})] = CELL_OBSTACLE;
  model.MazeGrid[CellIndex({0, 14})] = CELL_OBSTACLE;
  OnClickedStart(model, host);
  OnTimer(model, host, SOLVER_TIMER_ID);
  // With no free neighbour the robot still moves, into the blocked cell it is facing, and both
  // obstacles are learnt in that one tick. The run then completes both passes.
  EXPECT_EQ((Cell{0, 14}), model.RobotCell);
  EXPECT_EQ(Direction::Up, model.Heading);
  EXPECT_EQ(CELL_OBSTACLE, model.WeightGrid[CellIndex({1, 15})]);
  EXPECT_EQ(CELL_OBSTACLE, model.WeightGrid[CellIndex({0, 14})]);
  DeliverTicks(model, host, 1000);
  EXPECT_EQ(SECOND_BOX + " | mode 0 pass 1 robot 12,3 heading 2", host.calls.back());
}

TEST_F(RunControllerTest, WalledOffGoalKeepsTheRobotMovingUntilStop) {
  for (const Cell c : {Cell{11, 3}, Cell{13, 3}, Cell{12, 2}, Cell{12, 4}}) {
    model.MazeGrid[CellIndex(c)] = CELL_OBSTACLE;
  }
  OnClickedStart(model, host);
  // The tick limit ends this loop, not the controller: each of the 3000 ticks moves the robot one
  // step and the timer stays live.
  EXPECT_EQ(3000, DeliverTicks(model, host, 3000));
  ASSERT_EQ(1u, host.paths.size()) << "no goal box";
  EXPECT_EQ(3000u, host.paths[0].size());
  EXPECT_EQ(Mode::Running, model.BoardMode);
  EXPECT_EQ(SOLVER_TIMER_ID, host.live_timer);
  OnClickedStop(model, host);
  EXPECT_EQ(0u, host.live_timer);
}

class StopInEitherPass : public RunControllerTest, public testing::WithParamInterface<int> {};

TEST_P(StopInEitherPass, StopRestoresTheModeAndStartBeginsAfresh) {
  const int pass = GetParam();
  WallInColumn6();
  model.BoardMode = Mode::RemoveObstacle;
  OnClickedStart(model, host);
  // Stops 20 steps into the chosen pass, when the wall has been met but the goal has not: the
  // passes take 44 and 24 steps. The step count starts again at the first box because the host
  // opens a new list there. The assertion ends the test if the timer dies, where the loop would
  // otherwise spin for ever.
  while (model.RunPass != pass || host.paths.back().size() < 20) {
    ASSERT_EQ(1, DeliverTicks(model, host, 1));
  }
  ASSERT_EQ(CELL_OBSTACLE, model.WeightGrid[CellIndex({6, 3})]);  // learnt
  // Copied before Stop and then changed only in BoardMode, so the comparison below shows that Stop
  // leaves the rest, such as the robot's cell and the learnt weights, as it was.
  Model stopped = model;
  host.calls.clear();

  OnClickedStop(model, host);
  std::vector<std::string> expected = IDLE_BUTTONS;
  expected.push_back("KillTimer 10000");
  EXPECT_EQ(expected, host.calls);
  stopped.BoardMode = Mode::RemoveObstacle;
  EXPECT_EQ(stopped, model);
  EXPECT_EQ(0, DeliverTicks(model, host, 10));

  host.calls.clear();
  OnClickedStart(model, host);
  // Stop cleared none of this, so it is Start that must reset the pass, heading, robot, weights
  // and trail, whichever pass was interrupted.
  EXPECT_EQ(0, model.RunPass);
  EXPECT_EQ(Direction::Up, model.Heading);
  EXPECT_EQ(START_CELL, model.RobotCell);
  EXPECT_EQ(Mode::Running, model.BoardMode);
  EXPECT_EQ(Mode::RemoveObstacle, model.SavedMode);
  EXPECT_EQ(OpenGrid(), model.WeightGrid);
  EXPECT_TRUE(model.RobotTrail.Empty());
  EXPECT_EQ("SetTimer 10000 250 | mode 2 pass 0 robot 0,15 heading 0", host.calls.back());
}

INSTANTIATE_TEST_SUITE_P(Passes, StopInEitherPass, testing::Values(0, 1));

TEST_F(RunControllerTest, MessagesOfAnotherTimerChangeNothing) {
  OnClickedStart(model, host);
  DeliverTicks(model, host, 3);
  const Model before = model;
  const std::size_t calls = host.calls.size();
  // One id next to the solver's, the 0 that stands for no timer, and an unrelated small one.
  for (const std::uintptr_t id : {std::uintptr_t{10001}, std::uintptr_t{0}, std::uintptr_t{1}}) {
    OnTimer(model, host, id);
  }
  EXPECT_EQ(before, model);
  EXPECT_EQ(calls, host.calls.size());
}

TEST_F(RunControllerTest, FailedTimerAtStartLeavesTheRunWaitingForStop) {
  host.timer_answers = {0};
  OnClickedStart(model, host);
  EXPECT_EQ(0u, model.TimerId);
  const Model before = model;
  const std::size_t calls = host.calls.size();
  // Neither the id asked for nor the 0 kept in TimerId is a live timer.
  OnTimer(model, host, 0);
  OnTimer(model, host, SOLVER_TIMER_ID);
  EXPECT_EQ(before, model);
  EXPECT_EQ(calls, host.calls.size());

  host.calls.clear();
  OnClickedStop(model, host);
  // No KillTimer is expected, because TimerId is 0 and there is nothing to kill.
  EXPECT_EQ(IDLE_BUTTONS, host.calls);
}

TEST_F(RunControllerTest, FailedTimerForTheSecondPassLeavesItWaitingForStop) {
  // The first answer goes to Start and the second to the arming after the first box, so the first
  // pass runs normally and delivery ends with it.
  host.timer_answers = {SOLVER_TIMER_ID, 0};
  OnClickedStart(model, host);
  DeliverTicks(model, host, 1000);
  EXPECT_EQ(1, model.RunPass);
  // The second pass is set up before its timer is asked for, so a refusal leaves the robot waiting
  // at the start in pass 1.
  EXPECT_EQ(START_CELL, model.RobotCell);
  EXPECT_EQ(0u, model.TimerId);
  const Model before = model;
  OnTimer(model, host, SOLVER_TIMER_ID);
  EXPECT_EQ(before, model);

  host.calls.clear();
  OnClickedStop(model, host);
  EXPECT_EQ(IDLE_BUTTONS, host.calls);
}

TEST_F(RunControllerTest, MazeChangedDuringARunIsSensedWhileLearntObstaclesStay) {
  OnClickedStart(model, host);
  DeliverTicks(model, host, 5);
  ASSERT_EQ((Cell{0, 10}), model.RobotCell);
  model.MazeGrid[CellIndex({0, 9})] = CELL_OBSTACLE;  // as a load would put it
  OnTimer(model, host, SOLVER_TIMER_ID);
  EXPECT_EQ(CELL_OBSTACLE, model.WeightGrid[CellIndex({0, 9})]);
  // The obstacle is sensed and avoided within the same tick: the robot turns right and does not
  // enter 0,9.
  EXPECT_EQ((Cell{1, 10}), model.RobotCell);
  EXPECT_EQ(Direction::Right, model.Heading);

  model.MazeGrid[CellIndex({0, 9})] = CELL_OPEN;
  OnTimer(model, host, SOLVER_TIMER_ID);
  // Opening the cell in the maze does not unlearn it. The weights keep the obstacle for the rest
  // of the run, while the maze itself is left as the user set it.
  EXPECT_EQ(CELL_OBSTACLE, model.WeightGrid[CellIndex({0, 9})]);
  EXPECT_EQ(CELL_OPEN, model.MazeGrid[CellIndex({0, 9})]);
}

TEST_F(RunControllerTest, StopInsideTheFirstBoxEndsTheRunForGood) {
  host.on_box = [this] { OnClickedStop(model, host); };
  model.BoardMode = Mode::RemoveObstacle;
  OnClickedStart(model, host);
  DeliverTicks(model, host, 1000);
  ASSERT_EQ(2u, host.paths.size());
  EXPECT_EQ(24u, host.paths[0].size());
  EXPECT_TRUE(host.paths[1].empty());

  // The box, then only Stop's calls: the second pass is not begun.
  std::vector<std::string> tail(host.calls.end() - 6, host.calls.end());
  std::vector<std::string> expected{"KillTimer 10000",
                                    FIRST_BOX + " | mode 2 pass 0 robot 12,3 heading 2"};
  expected.insert(expected.end(), IDLE_BUTTONS.begin(), IDLE_BUTTONS.end());
  expected.push_back("KillTimer 10000");
  EXPECT_EQ(expected, tail);
  EXPECT_EQ(Mode::RemoveObstacle, model.BoardMode);
  EXPECT_EQ(0, model.RunPass);
  EXPECT_EQ(GOAL_CELL, model.RobotCell);
  EXPECT_EQ(0u, host.live_timer);
}

TEST_F(RunControllerTest, StopAndStartInsideTheFirstBoxLeaveTheNewRunAlone) {
  // After this hook the mode is Running and the pass is 0, just as before the box opened, so those
  // two values alone cannot tell the tick that its own run has ended.
  host.on_box = [this] {
    OnClickedStop(model, host);
    OnClickedStart(model, host);
  };
  OnClickedStart(model, host);
  // The 24th tick reaches the goal and opens the box, so the whole restart happens inside that one
  // call.
  DeliverTicks(model, host, 24);
  // Inside the box a fresh run began; the old tick must not move it on.
  EXPECT_EQ(0, model.RunPass);
  EXPECT_EQ(START_CELL, model.RobotCell);
  EXPECT_EQ(Mode::Running, model.BoardMode);
  // Stop had restored the mode before Start saved it again. Had it not, the saved mode would be
  // Running and the board could never leave it.
  EXPECT_EQ(Mode::PutObstacle, model.SavedMode);
  EXPECT_EQ(OpenGrid(), model.WeightGrid);
  EXPECT_EQ("SetTimer 10000 250 | mode 2 pass 0 robot 0,15 heading 0", host.calls.back());

  // The new run still has its full two passes ahead of it, and its boxes do not re-enter because
  // the hook was used up.
  EXPECT_EQ(48, DeliverTicks(model, host, 1000));
  EXPECT_EQ(SECOND_BOX + " | mode 0 pass 1 robot 12,3 heading 2", host.calls.back());
}

TEST_F(RunControllerTest, TrailHoldsTheStepsOfThePassInProgress) {
  WallInColumn6();
  std::vector<Cell> trail_at_first_box;
  // Copied while the box is open, because the second pass empties the trail.
  host.on_box = [this, &trail_at_first_box] { trail_at_first_box = TrailCells(model.RobotTrail); };
  OnClickedStart(model, host);
  for (std::size_t step = 1; step <= 10; ++step) {
    OnTimer(model, host, SOLVER_TIMER_ID);
    ASSERT_EQ(step, model.RobotTrail.Size());
    EXPECT_EQ(model.RobotCell, model.RobotTrail.Newest());
  }
  DeliverTicks(model, host, 1000);
  ASSERT_EQ(3u, host.paths.size());
  // At the goal the trail shows the whole first pass, the goal included; the
  // second pass starts a trail of its own.
  EXPECT_EQ(host.paths[0], trail_at_first_box);
  EXPECT_EQ(host.paths[1], TrailCells(model.RobotTrail));
}

TEST_F(RunControllerTest, TrailKeepsOnlyTheLatestStepsOfALongPass) {
  for (const Cell c : {Cell{11, 3}, Cell{13, 3}, Cell{12, 2}, Cell{12, 4}}) {
    model.MazeGrid[CellIndex(c)] = CELL_OBSTACLE;
  }
  OnClickedStart(model, host);
  DeliverTicks(model, host, 2500);
  const std::vector<Cell>& path = host.paths[0];
  ASSERT_EQ(2500u, path.size());
  ASSERT_EQ(Trail::CAPACITY, model.RobotTrail.Size());
  // The trail must equal the tail of the full path, so the oldest steps are the ones dropped.
  // At(0) is then the oldest step kept and Newest() the last one taken.
  EXPECT_EQ(std::vector<Cell>(path.end() - Trail::CAPACITY, path.end()),
            TrailCells(model.RobotTrail));
  EXPECT_EQ(path.back(), model.RobotTrail.Newest());
  EXPECT_EQ(path[2500 - Trail::CAPACITY], model.RobotTrail.At(0));
}

// The pace chosen is the timer period of Start and of the second pass; a new
// pace re-arms the running timer with the same id, and only then.
TEST_F(RunControllerTest, StepIntervalArmsStartAndTheSecondPassAndReArmsARunningTimer) {
  EXPECT_EQ(STEP_INTERVAL_MS, Model{}.StepIntervalMs);
  ChangeStepInterval(model, host, 1000);
  EXPECT_EQ(1000u, model.StepIntervalMs);
  EXPECT_TRUE(host.calls.empty()) << "no timer outside a run";

  OnClickedStart(model, host);
  EXPECT_EQ("SetTimer 10000 1000 | mode 2 pass 0 robot 0,15 heading 0", host.calls.back());
  DeliverTicks(model, host, 3);
  host.calls.clear();
  ChangeStepInterval(model, host, 62);
  // Exactly one call: the timer is replaced by arming the same id again, without a KillTimer
  // first.
  ASSERT_EQ(1u, host.calls.size());
  EXPECT_EQ("SetTimer 10000 62 | mode 2 pass 0 robot 0,12 heading 0", host.calls[0]);
  EXPECT_EQ(SOLVER_TIMER_ID, model.TimerId);

  // A new pace chosen while the first goal box is open arms nothing there;
  // the second pass starts at it.
  host.on_box = [this] {
    const std::size_t before = host.calls.size();
    ChangeStepInterval(model, host, 125);
    EXPECT_EQ(before, host.calls.size()) << "the timer stays killed while the box is open";
  };
  // Three of the 24 steps are already done. The 21st tick here reaches the goal, runs the hook and
  // arms the second pass.
  EXPECT_EQ(21, DeliverTicks(model, host, 21)) << "the rest of the first pass";
  EXPECT_EQ("SetTimer 10000 125 | mode 2 pass 1 robot 0,15 heading 0", host.calls.back());

  // A re-arm that fails leaves the old timer, and its id, in force.
  host.timer_answers.push_back(0);
  ChangeStepInterval(model, host, 500);
  EXPECT_EQ(SOLVER_TIMER_ID, model.TimerId);
  // The chosen pace is kept even though the timer could not be re-armed with it.
  EXPECT_EQ(500u, model.StepIntervalMs);

  // A re-arm answered with another id makes that id the run's timer, as
  // Start takes the id it is given.
  host.timer_answers.push_back(SOLVER_TIMER_ID + 7);
  ChangeStepInterval(model, host, 300);
  EXPECT_EQ(SOLVER_TIMER_ID + 7, model.TimerId);

  OnClickedStop(model, host);
  // Stop must kill the id the run holds now, not the constant it first asked for.
  EXPECT_EQ("KillTimer " + std::to_string(SOLVER_TIMER_ID + 7), host.calls.back());
  host.calls.clear();
  ChangeStepInterval(model, host, 250);
  EXPECT_TRUE(host.calls.empty()) << "no timer after Stop";
}

TEST(TrailTest, EqualWhenMadeByTheSameStepsAndEmptiedLikeNew) {
  Trail a;
  Trail b;
  // Both trails get the same long series of steps. Most of these cells lie off the board, as y
  // climbs to 93, which does not matter because a trail only stores them.
  for (std::int32_t i = 0; i < 1500; ++i) {
    a.Push({i % 16, i / 16});
    b.Push({i % 16, i / 16});
  }
  EXPECT_TRUE(a == b);
  b.Push({0, 0});
  EXPECT_FALSE(a == b);
  a.Clear();
  // A cleared trail must equal a new one whatever it held before. Whole models are compared in the
  // tests above, so leftovers from old steps would make equal states look different.
  EXPECT_TRUE(a == Trail{});
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(a.begin(), a.end());
}

}  // namespace
}  // namespace core
