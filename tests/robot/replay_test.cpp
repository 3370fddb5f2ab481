// Tests of the replay: the built-in robot's live runs against their replayed
// transcripts at every step, steps visited in any order, a program's map
// rules on a recorded run, and records that contradict each other.
#include "robot/replay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/built_in_robot.h"
#include "core/run.h"
#include "tests/support/maze_text.h"

namespace robot {
namespace {

using namespace std::chrono_literals;
using testing::StrEq;
using testing::ThrowsMessage;

core::Grid Board(const std::vector<core::Cell>& obstacles) {
  core::Grid maze = test_support::OpenGrid();
  for (const core::Cell c : obstacles) maze[core::CellIndex(c)] = core::CELL_OBSTACLE;
  return maze;
}

std::vector<core::Cell> ColumnWall(std::int32_t x, std::int32_t to_row) {
  std::vector<core::Cell> cells;
  for (std::int32_t y = 0; y <= to_row; ++y) cells.push_back({x, y});
  return cells;
}

const std::vector<core::Cell> WALLED_OFF_GOAL{{11, 3}, {13, 3}, {12, 2}, {12, 4}};

// A run of the built-in robot as the runner drives it, its transcript and
// the model after Start and after every move (after a maze loaded there),
// the last one after the run ended.
struct LiveRun {
  std::string transcript;
  std::vector<core::Model> states;
  std::vector<GoalBox> boxes;
};

struct MazeLoadAt {
  std::uint64_t step = 0;
  core::Grid maze{};
};

LiveRun DriveLive(const core::Grid& maze, std::uint64_t max_ticks,
                  std::optional<MazeLoadAt> load = std::nullopt) {
  LiveRun live;
  core::Model model;
  core::InitialiseModel(model);
  model.MazeGrid = maze;
  TranscriptHead head;
  head.maze_file = "start.maze";
  head.maze = maze;
  head.max_ticks = max_ticks;
  std::ostringstream out;
  TranscriptWriter writer(out, head);
  core::BuiltInRobot built_in;
  TranscribedRobot robot(built_in, writer);
  core::Run run(model);
  run.Start(robot);
  live.states.push_back(model);
  live.boxes.push_back(GoalBox::None);
  RunEnding ending{RunEnding::How::TickLimit, {}};
  for (std::uint64_t tick = 0; tick < max_ticks; ++tick) {
    const core::RunEvent event = run.Tick();
    if (load && load->step == robot.Moves()) {
      model.MazeGrid = load->maze;
      writer.MazeLoaded(robot.Moves(), "", load->maze);
    }
    live.states.push_back(model);
    live.boxes.push_back(event == core::RunEvent::FirstPassDone ? GoalBox::FirstGoal
                         : event == core::RunEvent::RunDone     ? GoalBox::RunDone
                                                                : GoalBox::None);
    if (event == core::RunEvent::FirstPassDone) run.BeginSecondPass();
    if (event == core::RunEvent::RunDone) {
      ending.how = RunEnding::How::Completed;
      break;
    }
  }
  run.Stop();
  live.states.back() = model;  // the last step shows how the run ended
  writer.End(robot.Moves(), ending);
  live.transcript = out.str();
  return live;
}

Replay Replayed(const std::string& text, std::uint64_t checkpoint_every = 16) {
  std::istringstream in(text);
  return Replay(ReadTranscript(in), checkpoint_every);
}

void ExpectSameState(const ReplayState& replayed, const core::Model& live, GoalBox box,
                     std::uint64_t step) {
  SCOPED_TRACE("step " + std::to_string(step));
  const core::Model& model = replayed.model;
  EXPECT_EQ(model.RobotCell.x, live.RobotCell.x);
  EXPECT_EQ(model.RobotCell.y, live.RobotCell.y);
  EXPECT_EQ(model.Heading, live.Heading);
  EXPECT_EQ(model.RunPass, live.RunPass);
  EXPECT_EQ(model.Phase, live.Phase);
  EXPECT_TRUE(model.RobotTrail == live.RobotTrail);
  EXPECT_TRUE(model.WeightGrid == live.WeightGrid);
  EXPECT_TRUE(model.MazeGrid == live.MazeGrid);
  EXPECT_TRUE(model.RobotMarks == live.RobotMarks);
  EXPECT_EQ(replayed.box, box);
}

TEST(ReplayTest, EveryStepOfTheBuiltInRobotsRunIsTheLiveRunsState) {
  const struct {
    const char* what;
    core::Grid maze;
    std::uint64_t ticks;
    std::optional<MazeLoadAt> load;
  } cases[] = {
      {"an empty board: both passes, both boxes", Board({}), 1000, std::nullopt},
      {"a wall learnt on the way, the map flooded round it", Board(ColumnWall(6, 12)), 1000,
       std::nullopt},
      {"a walled-off goal: the tick bound, the trail's ring overrun", Board(WALLED_OFF_GOAL), 1500,
       std::nullopt},
      {"shut in at the start: the robot walks into an obstacle and on", Board({{0, 14}, {1, 15}}),
       60, std::nullopt},
      {"a maze loaded during the run, sensed from the next step", Board({}), 1000,
       MazeLoadAt{5, Board(ColumnWall(6, 12))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LiveRun live = DriveLive(c.maze, c.ticks, c.load);
    Replay replay = Replayed(live.transcript);
    ASSERT_EQ(replay.Steps() + 1, live.states.size());
    for (std::uint64_t step = 0; step <= replay.Steps(); ++step) {
      ExpectSameState(replay.At(step), live.states[step], live.boxes[step], step);
    }
    EXPECT_TRUE(replay.At(replay.Steps()).ending.has_value());
  }
}

// A program walking up and down beside the start, mapping a cell a step and
// at two steps more cells than a state is kept for.
std::string ProgramWithBurstsOfMapLines() {
  TranscriptHead head;
  head.built_in = false;
  head.maze = Board({});
  std::ostringstream out;
  TranscriptWriter writer(out, head);
  writer.Sent(0, "pass 1");
  for (std::uint64_t step = 0; step < 100; ++step) {
    writer.Sent(step, step % 2 == 0 ? "sense 0 15 0 0 - -" : "sense 0 14 0 0 0 -");
    const std::uint64_t lines = step == 10 || step == 50 ? 2 * Replay::RECORDS_PER_CHECKPOINT : 1;
    for (std::uint64_t i = 0; i < lines; ++i) {
      writer.Received(step, "map " + std::to_string(i % 16) + " " + std::to_string(i / 16 % 16) +
                                " " + std::to_string((step + i) % 254));
    }
    writer.Received(step, step % 2 == 0 ? "up" : "down");
  }
  writer.End(100, {RunEnding::How::Stopped, {}});
  return out.str();
}

TEST(ReplayTest, StepsInAnyOrderGiveTheSameStates) {
  for (const std::string& text :
       {DriveLive(Board(WALLED_OFF_GOAL), 700).transcript, ProgramWithBurstsOfMapLines()}) {
    // One state kept for the whole run: every step replayed from the start.
    Replay forward = Replayed(text, 1000000);
    std::vector<ReplayState> states;
    for (std::uint64_t step = 0; step <= forward.Steps(); ++step)
      states.push_back(forward.At(step));

    std::vector<std::uint64_t> order(states.size());
    for (std::uint64_t step = 0; step < order.size(); ++step) order[step] = step;
    std::shuffle(order.begin(), order.end(), std::mt19937(28));
    for (const std::uint64_t every : {1u, 7u, 64u}) {
      SCOPED_TRACE("a state kept every " + std::to_string(every) + " steps");
      Replay jumping = Replayed(text, every);
      // Backward from the end, then forward, then at random.
      for (std::uint64_t step = states.size(); step-- > 0;) {
        ExpectSameState(jumping.At(step), states[step].model, states[step].box, step);
      }
      for (std::uint64_t step = 0; step < states.size(); ++step) {
        ExpectSameState(jumping.At(step), states[step].model, states[step].box, step);
      }
      for (const std::uint64_t step : order) {
        ExpectSameState(jumping.At(step), states[step].model, states[step].box, step);
      }
    }
    EXPECT_TRUE(forward.At(forward.Steps() + 5).model.RobotTrail == states.back().model.RobotTrail);
  }
}

TEST(ReplayTest, AProgramsMapIsWhatItMappedAndTheObstaclesItWasTold) {
  // The program is told of (1, 15) and maps it anyway; (0, 13) comes with a
  // maze loaded after its first move; its third move is off the board.
  Transcript transcript;
  transcript.head.built_in = false;
  transcript.head.maze = Board({{1, 15}});
  const core::Grid loaded = Board({{1, 15}, {1, 14}, {0, 13}});
  transcript.records = {
      {0, SentLine{"kestrune 1 size 16 16 start 0 15 goal 12 3"}},
      {0, ReceivedLine{"ready Mapper"}},
      {0, SentLine{"pass 1"}},
      {0, SentLine{"sense 0 15 0 1 - -"}},
      {0, ReceivedLine{"map 1 15 7"}},
      {0, ReceivedLine{"map 5 5 9"}},
      {0, ReceivedLine{"up"}},
      {1, ErrorLine{"thinking"}},
      {1, MazeLoad{"", loaded}},
      {1, SentLine{"sense 0 14 1 1 0 -"}},
      {1, ReceivedLine{"map 5 5 -"}},
      {1, ReceivedLine{"down"}},
      {2, SentLine{"sense 0 15 0 1 - -"}},
      {2, ReceivedLine{"map 2 2 3"}},
      {2, ReceivedLine{"left"}},
      {2, RunEnding{RunEnding::How::Fault,
                    {core::FaultKind::OffBoard, "The robot ran off the board at column -1, row 15.",
                     std::nullopt}}},
  };
  Replay replay(transcript, 1);
  ASSERT_EQ(replay.Steps(), 2u);
  const auto weight = [](const ReplayState& state, core::Cell c) {
    return state.model.WeightGrid[core::CellIndex(c)];
  };

  // Copies: a state holds only until the next step is asked for.
  const ReplayState start = replay.At(0);
  core::Grid open;
  open.fill(core::CELL_OPEN);  // a program's map forgets the goal's 0 too
  EXPECT_EQ(start.model.WeightGrid, open);
  EXPECT_EQ(start.model.RobotCell, core::START_CELL);

  const ReplayState first = replay.At(1);
  EXPECT_EQ(first.model.RobotCell, (core::Cell{0, 14}));
  EXPECT_EQ(weight(first, {1, 15}), core::CELL_OBSTACLE);  // told, whatever it mapped
  EXPECT_EQ(weight(first, {5, 5}), 9);
  EXPECT_EQ(first.model.MazeGrid, loaded);  // the load belongs to the step before it
  EXPECT_FALSE(first.ending.has_value());

  const ReplayState last = replay.At(2);
  EXPECT_EQ(last.model.RobotCell, core::START_CELL);  // the move off the board is refused
  EXPECT_EQ(last.model.Heading, core::Direction::Down);
  EXPECT_EQ(last.model.RobotTrail.Size(), 2u);
  EXPECT_EQ(weight(last, {5, 5}), core::CELL_OPEN);  // forgotten
  EXPECT_EQ(weight(last, {2, 2}), 3);
  EXPECT_EQ(weight(last, {0, 13}), core::CELL_OBSTACLE);
  EXPECT_EQ(weight(last, {1, 14}), core::CELL_OBSTACLE);
  EXPECT_EQ(last.model.Phase, core::RunPhase::Idle);
  ASSERT_TRUE(last.ending.has_value());
  EXPECT_EQ(last.ending->fault.kind, core::FaultKind::OffBoard);
  EXPECT_EQ(last.box, GoalBox::None);
}

TEST(ReplayTest, AProgramsMarksAreAsTheyWereAtEachStepAndStayIntoThePassAfter) {
  // The program's way is one step to a goal moved next to the start: marks
  // before the move, a clear after it, and in pass 2 a new colour.
  Transcript transcript;
  transcript.head.built_in = false;
  transcript.head.maze = Board({});
  transcript.records = {
      {0, SentLine{"kestrune 1 size 16 16 start 0 15 goal 12 3"}},
      {0, ReceivedLine{"ready"}},
      {0, SentLine{"pass 1"}},
      {0, SentLine{"sense 0 15 0 0 - -"}},
      {0, ReceivedLine{"color 0 15 green"}},
      {0, ReceivedLine{"text 0 15 1"}},
      {0, ReceivedLine{"color 4 4 grey"}},
      {0, ReceivedLine{"up"}},
      {1, SentLine{"sense 0 14 0 0 0 -"}},
      {1, ReceivedLine{"color 4 4 -"}},
      {1, ReceivedLine{"text 0 15 -"}},
      {1, ReceivedLine{"text 0 14 ?"}},
      {1, ReceivedLine{"up"}},
      {2, SentLine{"pass 2"}},
      {2, SentLine{"sense 0 15 0 0 - -"}},
      {2, ReceivedLine{"color 0 15 red"}},
      {2, ReceivedLine{"up"}},
      {3, RunEnding{RunEnding::How::Stopped, {}}},
  };
  Replay replay(transcript, 1);
  ASSERT_EQ(replay.Steps(), 3u);
  core::Marks expected;
  EXPECT_EQ(replay.At(0).model.RobotMarks, expected) << "before the first sense";
  expected.Colours[core::CellIndex({0, 15})] = core::MarkColour::Green;
  core::SetMarkText(expected, core::CellIndex({0, 15}), "1");
  expected.Colours[core::CellIndex({4, 4})] = core::MarkColour::Grey;
  EXPECT_EQ(replay.At(1).model.RobotMarks, expected);
  expected.Colours[core::CellIndex({4, 4})] = core::MarkColour::None;
  core::SetMarkText(expected, core::CellIndex({0, 15}), "");
  core::SetMarkText(expected, core::CellIndex({0, 14}), "?");
  const core::Marks second = expected;
  EXPECT_EQ(replay.At(2).model.RobotMarks, expected);
  expected.Colours[core::CellIndex({0, 15})] = core::MarkColour::Red;
  EXPECT_EQ(replay.At(3).model.RobotMarks, expected) << "pass 2 keeps pass 1's marks";
  EXPECT_EQ(replay.At(2).model.RobotMarks, second) << "and going back takes it off again";
}

TEST(ReplayTest, RecordsThatContradictEachOtherAreRefusedWithTheirLine) {
  const LiveRun live = DriveLive(Board({}), 1000);
  const auto edited = [&](const std::string& from, const std::string& to) {
    std::string text = live.transcript;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      // The head is 20 lines, then `0 > pass 1` and the first sense on line 22.
      {"a sense where the robot is not", edited("2 > sense 0 13", "2 > sense 0 12"),
       "line 26: the sense puts the robot at column 0, row 12, where its moves took it to column "
       "0, row 13."},
      {"a sense Kestrune never writes", edited("0 > sense 0 15 0 0 - -", "0 > sense 0 15 0 0 -"),
       "line 22: a sense that Kestrune never writes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT([&] { Replayed(c.text); }, ThrowsMessage<TranscriptError>(StrEq(c.message)));
  }
}

TEST(ReplayTest, SaysFromWhichStepTheBoundLeftLinesOut) {
  std::ostringstream out;
  TranscriptHead head;
  head.built_in = false;
  head.maze = Board({});
  TranscriptWriter writer(out, head, 1200);
  writer.Sent(0, "pass 1");
  for (std::uint64_t step = 0; step < 40; ++step) {
    writer.Sent(step, step % 2 == 0 ? "sense 0 15 0 0 - -" : "sense 0 14 0 0 0 -");
    writer.Received(step, "map 0 0 " + std::to_string(step));
    writer.Received(step, step % 2 == 0 ? "up" : "down");
  }
  writer.End(40, {RunEnding::How::Stopped, {}});
  Replay replay = Replayed(out.str());
  ASSERT_TRUE(replay.TrimmedFrom().has_value());
  EXPECT_GT(*replay.TrimmedFrom(), 0u);
  EXPECT_EQ(replay.Steps(), 40u);
  // The map stopped at the last line kept; the moves all replay.
  EXPECT_EQ(replay.At(40).model.WeightGrid[0],
            static_cast<std::int32_t>(*replay.TrimmedFrom() - 1));
  EXPECT_EQ(replay.At(40).model.RobotCell, core::START_CELL);
  EXPECT_EQ(replay.At(39).model.RobotCell, (core::Cell{0, 14}));
}

}  // namespace
}  // namespace robot
