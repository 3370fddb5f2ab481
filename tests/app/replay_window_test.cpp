// A recorded run replayed in the real dialog, as `--replay` opens it: each
// step shows the live run's robot, trail and map (and a program's marks),
// the slider and the buttons move it by mouse, keyboard and assistive
// technology, the controls that would change the maze are off while it
// lasts, and a transcript that cannot be replayed gets its box.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/goal_boxes.h"
#include "app/kestrune_app.h"
#include "app/kestrune_dlg.h"
#include "app/replay_window.h"
#include "core/board.h"
#include "core/built_in_robot.h"
#include "core/run.h"
#include "platform/extensions.h"
#include "platform/testing/accessibility.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/drop_down.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "platform/testing/layout.h"
#include "platform/testing/paint.h"
#include "render/board_geometry.h"
#include "robot/transcript.h"
#include "tests/support/mazes.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using platform::seams::Key;
using platform::seams::MessageBoxAnswer;

// A whole run of the built-in robot round a wall, both passes, written as it
// went, with the model after each of its moves; a maze with one more
// obstacle is loaded after its LOAD_STEP-th move.
struct LiveRun {
  std::string transcript;
  std::vector<core::Model> states;  // states[k]: after the k-th move
  std::uint64_t first_goal = 0;     // the step that reached the goal first
};
constexpr std::uint64_t LOAD_STEP = 6;
constexpr core::Cell LOADED_OBSTACLE{9, 14};

LiveRun RecordLiveRun() {
  LiveRun live;
  core::Model model = test_support::ModelWith(test_support::WallInColumn6());
  robot::TranscriptHead head;
  head.maze_file = "wall.maze";
  head.maze = model.MazeGrid;
  std::ostringstream out;
  robot::TranscriptWriter writer(out, head);
  core::BuiltInRobot built_in;
  robot::TranscribedRobot robot(built_in, writer);
  core::Run run(model);
  run.Start(robot);
  live.states.push_back(model);
  for (int tick = 0; tick < 1000; ++tick) {
    const core::RunEvent event = run.Tick();
    if (robot.Moves() == LOAD_STEP &&
        model.MazeGrid[core::CellIndex(LOADED_OBSTACLE)] != core::CELL_OBSTACLE) {
      model.MazeGrid[core::CellIndex(LOADED_OBSTACLE)] = core::CELL_OBSTACLE;
      writer.MazeLoaded(robot.Moves(), "more.maze", model.MazeGrid);
    }
    live.states.push_back(model);
    if (event == core::RunEvent::FirstPassDone) {
      live.first_goal = robot.Moves();
      run.BeginSecondPass();
    }
    if (event == core::RunEvent::RunDone) break;
  }
  run.Stop();
  writer.End(robot.Moves(), {robot::RunEnding::How::Completed, {}});
  live.transcript = out.str();
  return live;
}

class ReplayWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { live_ = new LiveRun(RecordLiveRun()); }
  static void TearDownTestSuite() { delete live_; }

  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  // The dialog started on `transcript`, as `kestrune --replay` starts it.
  void Open(const std::string& transcript) {
    {
      std::ofstream file(path_, std::ios::binary);
      file << transcript;
    }
    dlg_.SetReplayFile(path_);
    ASSERT_TRUE(platform::seams::ShowDialog(dlg_));
  }
  // Opened, with the Replay window up.
  void OpenLive() {
    ASSERT_NO_FATAL_FAILURE(Open(live_->transcript));
    ASSERT_TRUE(platform::seams::ProcessEventsUntil(
        [&] { return dlg_.GetReplayWindow() != nullptr; }, 10s));
  }

  CReplayDlg& Replay() { return *dlg_.GetReplayWindow(); }
  std::uint64_t Step() { return Replay().GetController().Step(); }
  std::string Status() { return platform::seams::Control(Replay(), IDC_REPLAY_STATUS).text; }
  // The slider set to `step`, as a screen reader sets it.
  void SlideTo(std::uint64_t step) {
    ASSERT_TRUE(platform::seams::SetAccessibleValue(Replay(), IDC_REPLAY_SLIDER,
                                                    static_cast<double>(step)));
  }

  void ExpectLiveAt(std::uint64_t step) {
    const core::Model& shown = dlg_.GetModel();
    const core::Model& live = live_->states.at(step);
    EXPECT_EQ(Step(), step);
    EXPECT_EQ(shown.RobotCell, live.RobotCell) << "step " << step;
    EXPECT_EQ(shown.RobotTrail, live.RobotTrail) << "step " << step;
    EXPECT_EQ(shown.WeightGrid, live.WeightGrid) << "step " << step;
    EXPECT_EQ(shown.RunPass, live.RunPass) << "step " << step;
    EXPECT_EQ(shown.MazeGrid, live.MazeGrid) << "step " << step;
  }

  static LiveRun* live_;
  test_support::TempDir dir_;
  std::string path_ = dir_ / "run.transcript";
  platform::seams::TimersByHand by_hand_;  // the play timer ticks only when the test says
  CKestruneDlg dlg_;
};

LiveRun* ReplayWindowTest::live_ = nullptr;

TEST_F(ReplayWindowTest, EachChosenStepShowsTheLiveRunsRobotTrailAndMap) {
  ASSERT_NO_FATAL_FAILURE(OpenLive());
  const std::uint64_t last = live_->states.size() - 1;
  ASSERT_EQ(Replay().GetController().Steps(), last);
  ASSERT_GT(live_->first_goal, 0u);
  ExpectLiveAt(0);  // as the window opens
  // Forward across the maze's load, then back across the start of the
  // second pass and before the load, then to the end.
  for (const std::uint64_t step :
       {std::uint64_t{1}, LOAD_STEP - 1, LOAD_STEP, live_->first_goal / 2, live_->first_goal,
        live_->first_goal + 1, LOAD_STEP - 1, last - 1, last}) {
    SlideTo(step);
    ExpectLiveAt(step);
  }
}

TEST_F(ReplayWindowTest, AProgramsMarksShowAsTheyWereAtEachStep) {
  std::string text = "kestrune-transcript 1\nmaze\n";
  for (int row = 0; row < 16; ++row) text += "0000000000000000\n";
  text += "robot program marker\ncommand ./marker\nlimits ready 5000 move 1000\n";
  text += "0 > pass 1\n0 > sense 0 15 0 0 - -\n0 < color 3 3 red\n0 < text 4 4 ab\n0 < up\n";
  text += "1 > sense 0 14 0 0 0 -\n1 < color 3 3 -\n1 < up\n2 end stopped\n";
  ASSERT_NO_FATAL_FAILURE(Open(text));
  ASSERT_TRUE(
      platform::seams::ProcessEventsUntil([&] { return dlg_.GetReplayWindow() != nullptr; }, 10s));
  platform::seams::ClickControl(dlg_, IDC_SHOW_MAP);  // the texts show with the map
  const std::size_t red = core::CellIndex({3, 3});
  const std::size_t ab = core::CellIndex({4, 4});
  const int cell = platform::seams::Window(dlg_).client_height / core::GRID_SIZE;
  const auto pixel = [&] {
    return platform::seams::GrabShown(dlg_).Pixel(render::PANEL_WIDTH + 3 * cell + 3, 3 * cell + 3);
  };
  const std::uint32_t unmarked = pixel();
  SlideTo(1);
  EXPECT_EQ(dlg_.GetModel().RobotMarks.Colours[red], core::MarkColour::Red);
  EXPECT_EQ(core::MarkText(dlg_.GetModel().RobotMarks, ab), "ab");
  const std::uint32_t marked = pixel();
  EXPECT_NE(marked, unmarked);
  SlideTo(2);
  EXPECT_EQ(dlg_.GetModel().RobotMarks.Colours[red], core::MarkColour::None);
  EXPECT_EQ(core::MarkText(dlg_.GetModel().RobotMarks, ab), "ab");
  EXPECT_EQ(pixel(), unmarked);
  SlideTo(1);  // and back
  EXPECT_EQ(pixel(), marked);
}

TEST_F(ReplayWindowTest, TheSliderBackThenForwardPaintsTheSameBoard) {
  ASSERT_NO_FATAL_FAILURE(OpenLive());
  platform::seams::ClickControl(dlg_, IDC_SHOW_MAP);  // the map's distances change most
  const std::uint64_t step = live_->first_goal - 3;
  SlideTo(step);
  const platform::seams::Image forward = platform::seams::GrabShown(dlg_);
  // To the end of the second pass and back by the slider, then on by the button.
  SlideTo(Replay().GetController().Steps());
  SlideTo(step - 1);
  platform::seams::ClickControl(Replay(), IDC_REPLAY_FORWARD);
  ASSERT_EQ(Step(), step);
  const platform::seams::Image again = platform::seams::GrabShown(dlg_);
  EXPECT_EQ(again.pixels, forward.pixels);
  // And what a whole fresh paint of the step shows.
  EXPECT_EQ(platform::seams::GrabClient(dlg_).pixels, forward.pixels);
}

TEST_F(ReplayWindowTest, PlayPausesAndStepsMoveOneStepAtATime) {
  ASSERT_NO_FATAL_FAILURE(OpenLive());
  CReplayDlg& replay = Replay();
  EXPECT_EQ(platform::seams::Control(replay, IDC_REPLAY_PLAY).text, "Play");
  EXPECT_FALSE(platform::seams::Control(replay, IDC_REPLAY_BACK).enabled);  // at step 0

  platform::seams::ClickControl(replay, IDC_REPLAY_PLAY);
  ASSERT_TRUE(replay.IsPlaying());
  EXPECT_EQ(platform::seams::Control(replay, IDC_REPLAY_PLAY).text, "Pause");
  for (int tick = 0; tick < 3; ++tick) platform::seams::DeliverTimer(replay, replay.GetTimerId());
  ExpectLiveAt(3);
  // Paused, a tick that was already on its way moves nothing.
  platform::seams::ClickControl(replay, IDC_REPLAY_PLAY);
  EXPECT_FALSE(replay.IsPlaying());
  platform::seams::DeliverTimer(replay, REPLAY_TIMER_ID);
  ExpectLiveAt(3);

  platform::seams::ClickControl(replay, IDC_REPLAY_BACK);
  ExpectLiveAt(2);
  platform::seams::ClickControl(replay, IDC_REPLAY_FORWARD);
  platform::seams::ClickControl(replay, IDC_REPLAY_FORWARD);
  ExpectLiveAt(4);
  // A step while playing pauses the play.
  platform::seams::ClickControl(replay, IDC_REPLAY_PLAY);
  platform::seams::ClickControl(replay, IDC_REPLAY_FORWARD);
  EXPECT_FALSE(replay.IsPlaying());
  ExpectLiveAt(5);

  // Played to the end, the play stops there; Play again starts from step 0.
  const std::uint64_t last = replay.GetController().Steps();
  SlideTo(last - 1);
  platform::seams::ClickControl(replay, IDC_REPLAY_PLAY);
  platform::seams::DeliverTimer(replay, replay.GetTimerId());
  ExpectLiveAt(last);
  EXPECT_FALSE(replay.IsPlaying());
  EXPECT_FALSE(platform::seams::Control(replay, IDC_REPLAY_FORWARD).enabled);
  platform::seams::ClickControl(replay, IDC_REPLAY_PLAY);
  ExpectLiveAt(0);
  EXPECT_TRUE(replay.IsPlaying());
}

TEST_F(ReplayWindowTest, PlayKeepsTheSpeedChosenInTheDialog) {
  ASSERT_NO_FATAL_FAILURE(OpenLive());
  platform::seams::TimerRecorder timers;
  platform::seams::ClickControl(Replay(), IDC_REPLAY_PLAY);
  auto calls = timers.Take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].elapse_ms, dlg_.GetStepInterval());
  // Double speed, chosen while playing, from the next tick on.
  platform::seams::ClickControl(dlg_, IDC_SPEED);
  ASSERT_TRUE(platform::seams::ProcessEventsUntil(
      [&] { return platform::seams::ListShown(dlg_, IDC_SPEED); }, 2s));
  platform::seams::ClickListItem(dlg_, IDC_SPEED, 3);
  ASSERT_EQ(dlg_.GetStepInterval(), 125u);
  platform::seams::DeliverTimer(Replay(), Replay().GetTimerId());
  calls = timers.Take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].set);
  EXPECT_EQ(calls[0].elapse_ms, 125u);
}

TEST_F(ReplayWindowTest, TheSliderAnswersTheKeyboardAndIsNamedForAssistiveTechnology) {
  ASSERT_NO_FATAL_FAILURE(OpenLive());
  CReplayDlg& replay = Replay();
  for (const auto& [id, name] :
       {std::pair{IDC_REPLAY_PLAY, "Play"}, std::pair{IDC_REPLAY_BACK, "Step Back"},
        std::pair{IDC_REPLAY_FORWARD, "Step Forward"}, std::pair{IDC_REPLAY_SLIDER, "Step"}}) {
    const platform::seams::AccessibleInfo info = platform::seams::Accessible(replay, id);
    EXPECT_EQ(info.name, name);
    EXPECT_TRUE(info.focusable) << name;
  }
  // Tab reaches all four, the slider with them.
  const std::vector<int> tabs = platform::seams::TabOrder(replay);
  EXPECT_EQ(tabs, (std::vector<int>{IDC_REPLAY_PLAY, IDC_REPLAY_BACK, IDC_REPLAY_FORWARD,
                                    IDC_REPLAY_SLIDER}));

  SlideTo(10);
  EXPECT_EQ(platform::seams::Accessible(replay, IDC_REPLAY_SLIDER).value, "10");
  platform::seams::ClickControl(replay, IDC_REPLAY_SLIDER);  // the focus to the slider
  ASSERT_TRUE(platform::seams::Control(replay, IDC_REPLAY_SLIDER).has_focus);
  platform::seams::PressKey(replay, Key::Home);
  ExpectLiveAt(0);
  platform::seams::PressKey(replay, Key::Right);
  platform::seams::PressKey(replay, Key::Right);
  ExpectLiveAt(2);
  platform::seams::PressKey(replay, Key::Left);
  ExpectLiveAt(1);
  platform::seams::PressKey(replay, Key::End);
  ExpectLiveAt(replay.GetController().Steps());
}

TEST_F(ReplayWindowTest, TheStatusLineSaysWhichGoalBoxShowsWithoutABox) {
  ASSERT_NO_FATAL_FAILURE(OpenLive());
  const std::uint64_t last = Replay().GetController().Steps();
  const std::string steps = " of " + std::to_string(last) + ".";
  EXPECT_EQ(Status(), "Step 0" + steps);
  // No box is armed: a modal one would fail the test.
  SlideTo(live_->first_goal);
  EXPECT_EQ(Status(), "Step " + std::to_string(live_->first_goal) + steps + "\nThe box \"" +
                          app::FIRST_PASS_MESSAGE + "\" shows.");
  EXPECT_TRUE(platform::seams::TextFits(Replay(), IDC_REPLAY_STATUS));
  SlideTo(live_->first_goal + 1);
  EXPECT_EQ(Status(), "Step " + std::to_string(live_->first_goal + 1) + steps);
  SlideTo(last);
  EXPECT_EQ(Status(), "Step " + std::to_string(last) + steps + "\nThe box \"" +
                          app::SECOND_PASS_MESSAGE + "\" shows.");
}

TEST_F(ReplayWindowTest, WhileReplayingWhatWouldChangeTheMazeOrStartARunIsOff) {
  ASSERT_NO_FATAL_FAILURE(OpenLive());
  const struct {
    int id;
    bool on;
  } controls[] = {
      {IDC_PUT_OBSTACLE, false},
      {IDC_REMOVE_OBSTACLE, false},
      {IDC_START, false},
      {IDC_STOP, false},
      {IDC_CLEAR_ALL, false},
      {IDC_LOAD_MAZE, false},
      {IDC_RANDOM_MAZE, false},
      {IDC_ROBOT, false},
      // What only reads the board, or sets the pace of play, stays on.
      {IDC_SAVE_MAZE, true},
      {IDC_SAVE_WEIGHTS, true},
      {IDC_SHOW_MAP, true},
      {IDC_SPEED, true},
  };
  for (const auto& c : controls)
    EXPECT_EQ(platform::seams::Control(dlg_, c.id).enabled, c.on) << c.id;
  EXPECT_EQ(platform::seams::Window(dlg_).title, "Replay: run.transcript");
  // The Replay window lies beside the dialog, not over its board.
  const platform::seams::WindowInfo main = platform::seams::Window(dlg_);
  const platform::seams::WindowInfo replay = platform::seams::Window(Replay());
  EXPECT_EQ(replay.title, "Replay");
  EXPECT_FALSE(replay.modal);
  EXPECT_GE(replay.top, main.top + main.client_height);

  // Neither the mouse nor the board's Space key edits the replayed maze.
  const core::Grid maze = dlg_.GetModel().MazeGrid;
  const int cell = platform::seams::Window(dlg_).client_height / core::GRID_SIZE;
  const int x = render::PANEL_WIDTH + 3 * cell + cell / 2;
  platform::seams::MouseDown(dlg_, x, cell / 2);
  platform::seams::MouseUp(dlg_, x, cell / 2);
  EXPECT_EQ(dlg_.GetModel().MazeGrid, maze);

  // Closed, the replay leaves its step on the board and everything on again.
  SlideTo(5);
  platform::seams::PressKey(Replay(), Key::Escape);
  ASSERT_TRUE(
      platform::seams::ProcessEventsUntil([&] { return dlg_.GetReplayWindow() == nullptr; }, 10s));
  for (const auto& c : controls) {
    // What only a run turns on stays off.
    const bool run_only = c.id == IDC_STOP || c.id == IDC_PAUSE || c.id == IDC_STEP;
    EXPECT_EQ(platform::seams::Control(dlg_, c.id).enabled, !run_only) << c.id;
  }
  EXPECT_EQ(dlg_.GetModel().RobotCell, live_->states[5].RobotCell);
  EXPECT_EQ(platform::seams::Window(dlg_).title, "");
  platform::seams::MouseDown(dlg_, x, cell / 2);
  platform::seams::MouseUp(dlg_, x, cell / 2);
  EXPECT_EQ(dlg_.GetModel().MazeGrid[core::CellIndex({3, 0})], core::CELL_OBSTACLE);
}

TEST_F(ReplayWindowTest, ClosingTheWindowDuringAReplayAsksNothingAndTakesTheReplayWithIt) {
  ASSERT_NO_FATAL_FAILURE(OpenLive());
  // After the load the maze differs from the one the run began on; no
  // question comes (one would fail the test), as nothing was edited.
  SlideTo(LOAD_STEP + 2);
  ASSERT_EQ(dlg_.GetModel().MazeGrid[core::CellIndex(LOADED_OBSTACLE)], core::CELL_OBSTACLE);
  platform::seams::CloseWindow(dlg_);
  EXPECT_FALSE(platform::seams::IsOpen(dlg_));
  platform::seams::DestroyDialog(dlg_);
  EXPECT_EQ(dlg_.GetReplayWindow(), nullptr);
}

// The window's own run, both passes on a random maze, saved as its
// transcript is, then replayed.
TEST_F(ReplayWindowTest, TheWindowsOwnRunReplaysStepForStep) {
  std::vector<core::Model> live;  // after each tick
  std::uint64_t first_goal = 0;
  std::string transcript;
  {
    CKestruneDlg run;
    platform::seams::ScopedDialog shown(run);
    platform::seams::ClickControl(run, IDC_RANDOM_MAZE);
    MessageBoxAnswer first_box;
    MessageBoxAnswer last_box;
    platform::seams::ClickControl(run, IDC_START);
    live.push_back(run.GetModel());
    for (int tick = 0; tick < 2000 && !last_box.Answered(); ++tick) {
      const bool before = first_box.Answered();
      platform::seams::DeliverTimer(run, SOLVER_TIMER_ID);
      if (!before && first_box.Answered()) first_goal = live.size();
      live.push_back(run.GetModel());
    }
    ASSERT_TRUE(last_box.Answered());
    transcript = run.GetTranscript().Text();
  }
  ASSERT_NO_FATAL_FAILURE(Open(transcript));
  ASSERT_TRUE(
      platform::seams::ProcessEventsUntil([&] { return dlg_.GetReplayWindow() != nullptr; }, 10s));
  const std::uint64_t last = live.size() - 1;
  ASSERT_EQ(Replay().GetController().Steps(), last);
  ASSERT_GT(first_goal, 0u);
  for (const std::uint64_t step : {std::uint64_t{0}, std::uint64_t{3}, first_goal - 1,
                                   first_goal + 2, last, std::uint64_t{1}}) {
    SlideTo(step);
    const core::Model& shown = dlg_.GetModel();
    EXPECT_EQ(shown.RobotCell, live[step].RobotCell) << "step " << step;
    EXPECT_EQ(shown.RobotTrail, live[step].RobotTrail) << "step " << step;
    EXPECT_EQ(shown.WeightGrid, live[step].WeightGrid) << "step " << step;
    // The maze read back is a fresh board with those obstacles.
    EXPECT_TRUE(core::SameObstacles(shown.MazeGrid, live[step].MazeGrid)) << "step " << step;
  }
  // At the first goal the window had already begun the second pass when the
  // tick returned; the replay shows the robot on the goal, with the box.
  SlideTo(first_goal);
  EXPECT_EQ(dlg_.GetModel().RobotCell, core::GOAL_CELL);
  EXPECT_NE(Status().find(app::FIRST_PASS_MESSAGE), std::string::npos);
}

TEST_F(ReplayWindowTest, TheCommandLineOpensTheReplayOnceTheWindowIsUp) {
  {
    std::ofstream file(path_, std::ios::binary);
    file << live_->transcript;
  }
  platform::ProcessArguments() = {"--replay", path_};
  CKestruneApp app;
  std::uint64_t steps = 0;
  core::Grid maze{};
  platform::seams::RunInNextDialog([&](CDialog& dialog) {
    auto& dlg = dynamic_cast<CKestruneDlg&>(dialog);
    if (platform::seams::ProcessEventsUntil([&] { return dlg.GetReplayWindow() != nullptr; }, 10s))
      steps = dlg.GetReplayWindow()->GetController().Steps();
    maze = dlg.GetModel().MazeGrid;
    platform::seams::CloseWindow(dialog);
  });
  EXPECT_EQ(app.InitInstance(), FALSE);
  platform::ProcessArguments().clear();
  PostQuitMessage(0);  // no exit status left for the next test
  EXPECT_EQ(steps, live_->states.size() - 1);
  EXPECT_EQ(maze, live_->states.front().MazeGrid) << "the transcript's own maze";
}

TEST_F(ReplayWindowTest, ADamagedTranscriptGetsTheReadersLineInABoxAndTheWindowOpensAsUsual) {
  const std::string head = "kestrune-transcript 1\nmaze\n" + [] {
    std::string rows;
    for (int row = 0; row < 16; ++row) rows += "0000000000000000\n";
    return rows;
  }() + "robot built-in\n";
  const struct {
    const char* what;
    std::string text;
    std::string message;  // after "Cannot replay PATH"
  } cases[] = {
      {"another version", "kestrune-transcript 2\n", ":\nline 1: "},
      {"a record it does not know", head + "0 > pass 1\n0 ? what\n", ":\nline 21: "},
      // The built-in robot starts on column 0, row 15.
      {"a sense where the moves did not take the robot",
       head + "0 > pass 1\n0 > sense 3 3 0 0 0 0\n",
       ":\nline 21: the sense puts the robot at column 3, row 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CKestruneDlg dlg;
    {
      std::ofstream file(path_, std::ios::binary | std::ios::trunc);
      file << c.text;
    }
    dlg.SetReplayFile(path_);
    MessageBoxAnswer box;
    ASSERT_TRUE(platform::seams::ShowDialog(dlg));
    ASSERT_TRUE(box.Wait());
    EXPECT_EQ(box.Record().caption, "Replay");
    EXPECT_EQ(box.Record().icon, platform::seams::BoxIcon::Critical);
    EXPECT_EQ(box.Record().text.rfind("Cannot replay " + path_ + c.message, 0), 0u)
        << box.Record().text;
    // The window as it opens without a replay.
    EXPECT_EQ(dlg.GetReplayWindow(), nullptr);
    EXPECT_TRUE(platform::seams::Control(dlg, IDC_START).enabled);
    EXPECT_TRUE(platform::seams::Control(dlg, IDC_LOAD_MAZE).enabled);
    platform::seams::DestroyDialog(dlg);
  }
  // A file that is not there says so.
  CKestruneDlg dlg;
  dlg.SetReplayFile(dir_ / "missing.transcript");
  MessageBoxAnswer box;
  ASSERT_TRUE(platform::seams::ShowDialog(dlg));
  ASSERT_TRUE(box.Wait());
  EXPECT_EQ(box.Record().text,
            "Cannot replay " + (dir_ / "missing.transcript") + ": No such file or directory.");
  platform::seams::DestroyDialog(dlg);
}

}  // namespace
