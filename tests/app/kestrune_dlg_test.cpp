// The main dialog on the offscreen platform: its start, mouse editing, the
// mode buttons, whole runs driven by timer messages, Stop, and closing.
#include "app/kestrune_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/board.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "render/board_geometry.h"
#include "tests/support/maze_text.h"

namespace {

using namespace std::chrono_literals;
using core::Cell;
using core::Mode;
using platform::ControlKind;
using platform::seams::BoxIcon;
using platform::seams::MessageBoxAnswer;
using test_support::OpenGrid;

std::int32_t MazeAt(const CKestruneDlg& dlg, Cell cell) {
  return dlg.GetModel().MazeGrid[core::CellIndex(cell)];
}

class KestruneDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::seams::ShowDialog(dlg_)); }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  bool Enabled(int id) { return platform::seams::Control(dlg_, id).enabled; }
  bool Checked(int id) { return platform::seams::Control(dlg_, id).checked; }
  const core::Model& Model() const { return dlg_.GetModel(); }

  // Ticks until the armed box was answered; the number of ticks it took.
  int TickUntil(const MessageBoxAnswer& box, int limit = 200) {
    for (int tick = 1; tick <= limit; ++tick) {
      platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
      if (box.Answered()) return tick;
    }
    return -1;
  }

  platform::seams::TimersByHand by_hand_;  // the step timer ticks only when the test says
  CKestruneDlg dlg_;
};

TEST_F(KestruneDlgTest, StartsWithPutObstacleCheckedStartEnabledAndStopDisabled) {
  struct Expected {
    int id;
    ControlKind kind;
    const char* text;
    bool enabled;
    bool checked;
  };
  const Expected expected[] = {
      {IDC_STATIC, ControlKind::GroupBox, "Mouse Click Operation", true, false},
      {IDC_PUT_OBSTACLE, ControlKind::AutoRadioButton, "Put Obstacle", true, true},
      {IDC_REMOVE_OBSTACLE, ControlKind::AutoRadioButton, "Remove Obstacle", true, false},
      {IDC_START, ControlKind::PushButton, "Start", true, false},
      {IDC_STOP, ControlKind::PushButton, "Stop", false, false},
      {IDC_CLEAR_ALL, ControlKind::PushButton, "Clear All Obs", true, false},
      {IDC_LOAD_MAZE, ControlKind::PushButton, "Load Maze", true, false},
      {IDC_SAVE_MAZE, ControlKind::PushButton, "Save Maze", true, false},
      {IDC_SAVE_WEIGHTS, ControlKind::PushButton, "Save Weights", true, false},
      {IDC_SHOW_MAP, ControlKind::AutoCheckBox, "Show Map", true, false},
      {IDC_SPEED_LABEL, ControlKind::Static, "Speed", true, false},
      {IDC_SPEED, ControlKind::ComboBox, "Normal (1x)", true, false},
      {IDC_RANDOM_MAZE, ControlKind::PushButton, "Random Maze", true, false},
      {IDC_ROBOT, ControlKind::PushButton, "Robot\u2026", true, false},
      {IDC_PAUSE, ControlKind::PushButton, "Pause", false, false},
      {IDC_STEP, ControlKind::PushButton, "Step", false, false},
      {IDC_TRANSCRIPT, ControlKind::PushButton, "Transcript", true, false},
      {IDC_BOARD, ControlKind::Custom, "Board", true, false},
  };
  const auto controls = platform::seams::Controls(dlg_);
  ASSERT_GE(controls.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(controls[i].id, expected[i].id) << expected[i].text;
    EXPECT_EQ(controls[i].kind, expected[i].kind) << expected[i].text;
    EXPECT_EQ(controls[i].text, expected[i].text);
    EXPECT_EQ(controls[i].enabled, expected[i].enabled) << expected[i].text;
    EXPECT_EQ(controls[i].checked, expected[i].checked) << expected[i].text;
    EXPECT_TRUE(controls[i].visible) << expected[i].text;
    EXPECT_FALSE(controls[i].is_default) << expected[i].text;
    if (controls[i].id != IDC_BOARD) {
      EXPECT_LE(controls[i].rect.right, render::PANEL_WIDTH)
          << expected[i].text << " lies in the strip";
    }
  }
  EXPECT_TRUE(platform::seams::Control(dlg_, IDC_START).has_focus);

  const core::Model& model = Model();
  EXPECT_EQ(model.Heading, core::Direction::Up);
  EXPECT_EQ(model.RobotCell, core::START_CELL);
  EXPECT_EQ(model.BoardMode, Mode::PutObstacle);
  EXPECT_FALSE(core::Running(model));
  EXPECT_EQ(model.RunPass, 0);
  EXPECT_EQ(dlg_.GetTimerId(), 0u);
  EXPECT_EQ(model.MazeGrid, OpenGrid());
  EXPECT_EQ(model.WeightGrid, OpenGrid());
}

TEST_F(KestruneDlgTest, TheWindowIsTheTemplatesAndCarriesTheProgramIcon) {
  const auto window = platform::seams::Window(dlg_);
  EXPECT_EQ(window.title, "");
  EXPECT_EQ(window.client_width, 602);
  EXPECT_EQ(window.client_height,
            platform::seams::MapDialogRect(dlg_, RECT{0, 0, 401, 200}).bottom);
  EXPECT_TRUE(window.resizable);
  EXPECT_TRUE(window.own_window);
  EXPECT_TRUE(window.close_button);
  EXPECT_FALSE(window.minimize_button);
  EXPECT_FALSE(window.maximize_button);
  EXPECT_TRUE(window.has_icon);

  HICON icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
  ASSERT_NE(icon, nullptr) << "the icon group decodes";
  EXPECT_EQ(dlg_.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(icon));
}

// The mapping of points to cells is the board's (its own tests hold the whole
// table); these rows show that a press reaches it with the client height.
TEST_F(KestruneDlgTest, MouseEditsTheCellUnderAPressInBothModes) {
  platform::seams::ResizeClient(dlg_, 700, 480);  // cell size 30
  struct Case {
    const char* what;
    int x, y;
    bool edits;
    Cell cell;
  };
  const Case cases[] = {
      {"an inner cell", 405, 215, true, {8, 7}},
      {"the start cell is refused", 160, 450, false, {}},
      {"a press in the strip, off the controls, is off the board", 130, 60, false, {}},
  };
  platform::seams::InvalidationRecorder invalidations;
  for (const Case& c : cases) {
    const core::Grid before = Model().MazeGrid;
    platform::seams::MouseDown(dlg_, c.x, c.y);
    platform::seams::MouseUp(dlg_, c.x, c.y);
    core::Grid expected = before;
    if (c.edits) expected[core::CellIndex(c.cell)] = core::CELL_OBSTACLE;
    EXPECT_EQ(Model().MazeGrid, expected) << c.what;
    const auto records = invalidations.Take();
    ASSERT_EQ(records.size(), c.edits ? 1u : 0u) << c.what;
    if (c.edits) {
      // The edited cell's square with the grid lines on its edges, cut to the board.
      const RECT cell{render::PANEL_WIDTH + std::max(c.cell.x * 30 - 1, 0),
                      std::max(c.cell.y * 30 - 1, 0), render::PANEL_WIDTH + c.cell.x * 30 + 31,
                      c.cell.y * 30 + 31};
      EXPECT_FALSE(records[0].whole_client) << c.what;
      EXPECT_EQ(records[0].rect.left, cell.left) << c.what;
      EXPECT_EQ(records[0].rect.top, cell.top) << c.what;
      EXPECT_EQ(records[0].rect.right, cell.right) << c.what;
      EXPECT_EQ(records[0].rect.bottom, cell.bottom) << c.what;
      EXPECT_EQ(records[0].erase, FALSE) << c.what;
    }
  }
  EXPECT_EQ(Model().WeightGrid, OpenGrid()) << "editing never touches the robot's map";

  platform::seams::ClickControl(dlg_, IDC_REMOVE_OBSTACLE);
  EXPECT_EQ(Model().BoardMode, Mode::RemoveObstacle);
  platform::seams::MouseDown(dlg_, 405, 215);
  EXPECT_EQ(MazeAt(dlg_, {8, 7}), core::CELL_OPEN);
  EXPECT_EQ(invalidations.Take().size(), 1u);
  platform::seams::MouseUp(dlg_, 405, 215);
  platform::seams::MouseDown(dlg_, 405, 215);
  platform::seams::MouseUp(dlg_, 405, 215);
  EXPECT_TRUE(invalidations.Take().empty()) << "removing from an open cell changes nothing";

  platform::seams::ClickControl(dlg_, IDC_PUT_OBSTACLE);
  EXPECT_EQ(Model().BoardMode, Mode::PutObstacle);
}

TEST_F(KestruneDlgTest, DraggingWithTheButtonHeldEditsAlongThePathAndMovesWithoutItDoNot) {
  platform::seams::ResizeClient(dlg_, 700, 480);
  platform::seams::MouseMove(dlg_, 200, 200);
  platform::seams::MouseMove(dlg_, 260, 200);
  EXPECT_EQ(Model().MazeGrid, OpenGrid()) << "moves without the button";

  platform::seams::InvalidationRecorder invalidations;
  platform::seams::MouseDown(dlg_, 200, 200);  // cell (1, 6)
  platform::seams::MouseMove(dlg_, 210, 200);  // still (1, 6): already an obstacle
  platform::seams::MouseMove(dlg_, 230, 200);  // (2, 6)
  platform::seams::MouseMove(dlg_, 260, 200);  // (3, 6)
  platform::seams::MouseUp(dlg_, 260, 200);
  EXPECT_EQ(MazeAt(dlg_, {1, 6}), core::CELL_OBSTACLE);
  EXPECT_EQ(MazeAt(dlg_, {2, 6}), core::CELL_OBSTACLE);
  EXPECT_EQ(MazeAt(dlg_, {3, 6}), core::CELL_OBSTACLE);
  EXPECT_EQ(std::count(Model().MazeGrid.begin(), Model().MazeGrid.end(), core::CELL_OBSTACLE), 3);
  EXPECT_EQ(invalidations.Take().size(), 3u)
      << "one per changed cell, none for the cell already set";

  const core::Model before = Model();
  dlg_.SendMessage(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(Model().MazeGrid, before.MazeGrid) << "releasing the button changes nothing";
}

TEST_F(KestruneDlgTest, TheCellSizeFollowsTheClientHeight) {
  platform::seams::ResizeClient(dlg_, 700, 500);   // cell size 31
  platform::seams::MouseDown(dlg_, 160 + 30, 30);  // (1, 1) at the cell size 30 of height 480
  platform::seams::MouseUp(dlg_, 160 + 30, 30);
  EXPECT_EQ(MazeAt(dlg_, {0, 0}), core::CELL_OBSTACLE);
  EXPECT_EQ(MazeAt(dlg_, {1, 1}), core::CELL_OPEN);
}

TEST_F(KestruneDlgTest, ResizingMovesNoControl) {
  const auto before = platform::seams::Controls(dlg_);
  platform::seams::ResizeClient(dlg_, 900, 640);
  const auto after = platform::seams::Controls(dlg_);
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].id == IDC_BOARD) continue;  // it covers the board, which follows the size
    EXPECT_EQ(before[i].rect.left, after[i].rect.left) << before[i].text;
    EXPECT_EQ(before[i].rect.top, after[i].rect.top) << before[i].text;
    EXPECT_EQ(before[i].rect.right, after[i].rect.right) << before[i].text;
  }
}

TEST_F(KestruneDlgTest, ClearAllObsResetsBothGridsAndRepaintsWithoutErasing) {
  platform::seams::ResizeClient(dlg_, 700, 480);
  platform::seams::MouseDown(dlg_, 405, 215);
  platform::seams::MouseUp(dlg_, 405, 215);
  ASSERT_NE(Model().MazeGrid, OpenGrid());
  platform::seams::InvalidationRecorder invalidations;
  platform::seams::ClickControl(dlg_, IDC_CLEAR_ALL);
  EXPECT_EQ(Model().MazeGrid, OpenGrid());
  EXPECT_EQ(Model().WeightGrid, OpenGrid());
  const auto records = invalidations.Take();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].whole_client);
  EXPECT_EQ(records[0].erase, FALSE);
}

TEST_F(KestruneDlgTest, AWholeRunOnAnEmptyBoard) {
  platform::seams::ClickControl(dlg_, IDC_REMOVE_OBSTACLE);
  platform::seams::TimerRecorder timers;
  platform::seams::InvalidationRecorder invalidations;
  MessageBoxAnswer first;
  MessageBoxAnswer second;

  platform::seams::ClickControl(dlg_, IDC_START);
  EXPECT_FALSE(Enabled(IDC_START));
  EXPECT_TRUE(Enabled(IDC_STOP));
  EXPECT_FALSE(Enabled(IDC_CLEAR_ALL));
  EXPECT_TRUE(Enabled(IDC_LOAD_MAZE));
  EXPECT_TRUE(Enabled(IDC_SAVE_MAZE));
  EXPECT_TRUE(Enabled(IDC_SAVE_WEIGHTS));
  EXPECT_TRUE(core::Running(Model()));
  EXPECT_EQ(dlg_.GetTimerId(), SOLVER_TIMER_ID);
  EXPECT_TRUE(invalidations.Take().empty()) << "Start leaves the repaint to the first tick";
  auto calls = timers.Take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].set);
  EXPECT_EQ(calls[0].id, SOLVER_TIMER_ID);
  EXPECT_EQ(calls[0].elapse_ms, STEP_INTERVAL_MS);
  EXPECT_EQ(calls[0].window, dlg_.GetSafeHwnd());

  EXPECT_EQ(TickUntil(first), 24);
  EXPECT_EQ(first.Record().text, "Maze solved! Next is showing the optimized path!");
  EXPECT_EQ(first.Record().caption, "Congrats");
  EXPECT_EQ(first.Record().icon, BoxIcon::Warning);
  EXPECT_EQ(first.Record().buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(first.Record().owner, dlg_.GetSafeHwnd());
  EXPECT_EQ(Model().RunPass, 1);
  EXPECT_EQ(Model().RobotCell, core::START_CELL);
  EXPECT_TRUE(core::Running(Model()));
  calls = timers.Take();
  ASSERT_EQ(calls.size(), 2u) << "the timer stops before the box and starts again after it";
  EXPECT_FALSE(calls[0].set);
  EXPECT_TRUE(calls[1].set);
  // Each tick repaints the robot's old and new cells, and nothing else.
  const auto ticks = invalidations.Take();
  EXPECT_EQ(ticks.size(), 2u * 24u);
  const int cell = platform::seams::Window(dlg_).client_height / core::GRID_SIZE;
  EXPECT_TRUE(std::all_of(ticks.begin(), ticks.end(), [cell](const auto& r) {
    return !r.whole_client && !r.erase && r.rect.right - r.rect.left <= cell + 4 &&
           r.rect.bottom - r.rect.top <= cell + 4;
  }));

  EXPECT_EQ(TickUntil(second), 24);
  EXPECT_EQ(second.Record().text, "The optimized path is completed!");
  EXPECT_EQ(second.Record().caption, "Congrats");

  EXPECT_TRUE(Enabled(IDC_START));
  EXPECT_FALSE(Enabled(IDC_STOP));
  EXPECT_TRUE(Enabled(IDC_CLEAR_ALL));
  EXPECT_EQ(Model().BoardMode, Mode::RemoveObstacle);
  EXPECT_EQ(Model().RobotCell, core::GOAL_CELL);
  EXPECT_EQ(Model().RunPass, 1);
  EXPECT_EQ(Model().MazeGrid, OpenGrid()) << "a run never edits the maze";
}

TEST_F(KestruneDlgTest, DuringARunTheMouseEditsNothingAndTheRadioButtonsChangeNoMode) {
  platform::seams::ResizeClient(dlg_, 700, 480);
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::MouseDown(dlg_, 405, 215);
  platform::seams::MouseUp(dlg_, 405, 215);
  EXPECT_EQ(Model().MazeGrid, OpenGrid());

  platform::seams::ClickControl(dlg_, IDC_REMOVE_OBSTACLE);
  EXPECT_TRUE(Checked(IDC_REMOVE_OBSTACLE)) << "the button shows checked";
  EXPECT_TRUE(core::Running(Model()));

  platform::seams::ClickControl(dlg_, IDC_STOP);
  EXPECT_EQ(Model().BoardMode, Mode::PutObstacle) << "the mode saved at Start, whatever is shown";
  EXPECT_TRUE(Checked(IDC_REMOVE_OBSTACLE));
}

TEST_F(KestruneDlgTest, StopInEitherPassRestoresTheButtonsAndStopsTheTimer) {
  platform::seams::ClickControl(dlg_, IDC_REMOVE_OBSTACLE);
  for (const int pass : {0, 1}) {
    platform::seams::ClickControl(dlg_, IDC_START);
    EXPECT_EQ(Model().RunPass, 0);
    EXPECT_EQ(Model().RobotCell, core::START_CELL);
    EXPECT_EQ(Model().Heading, core::Direction::Up);
    EXPECT_EQ(Model().WeightGrid, OpenGrid()) << "Start forgets what earlier runs learnt";
    if (pass == 1) {
      MessageBoxAnswer first;
      ASSERT_EQ(TickUntil(first), 24);
    }
    for (int tick = 0; tick < 3; ++tick) platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
    ASSERT_EQ(Model().RunPass, pass);

    platform::seams::TimerRecorder timers;
    platform::seams::ClickControl(dlg_, IDC_STOP);
    EXPECT_TRUE(Enabled(IDC_START)) << "pass " << pass;
    EXPECT_FALSE(Enabled(IDC_STOP)) << "pass " << pass;
    EXPECT_TRUE(Enabled(IDC_CLEAR_ALL)) << "pass " << pass;
    EXPECT_EQ(Model().BoardMode, Mode::RemoveObstacle) << "pass " << pass;
    EXPECT_EQ(Model().RunPass, pass);
    EXPECT_EQ(dlg_.GetTimerId(), SOLVER_TIMER_ID) << "kept after Stop";
    const auto calls = timers.Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].set);
    EXPECT_EQ(calls[0].id, SOLVER_TIMER_ID);
  }
}

TEST_F(KestruneDlgTest, ATimerMessageWithAnotherIdChangesNothing) {
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  const core::Model before = Model();
  platform::seams::InvalidationRecorder invalidations;
  platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID + 1);
  EXPECT_EQ(Model().RobotCell, before.RobotCell);
  EXPECT_EQ(Model().WeightGrid, before.WeightGrid);
  EXPECT_EQ(Model().Heading, before.Heading);
  EXPECT_TRUE(invalidations.Take().empty());
  platform::seams::ClickControl(dlg_, IDC_STOP);
}

TEST_F(KestruneDlgTest, AFailedTimerLeavesTheRunWaitingForStop) {
  platform::seams::FailNextTimers(1);
  platform::seams::ClickControl(dlg_, IDC_START);
  EXPECT_EQ(dlg_.GetTimerId(), 0u);
  EXPECT_TRUE(core::Running(Model()));
  EXPECT_TRUE(Enabled(IDC_STOP));
  platform::seams::TimerRecorder timers;
  platform::seams::ClickControl(dlg_, IDC_STOP);
  EXPECT_TRUE(timers.Take().empty()) << "no KillTimer for a timer that never started";
  EXPECT_EQ(Model().BoardMode, Mode::PutObstacle);
}

TEST_F(KestruneDlgTest, AFailedTimerForTheSecondPassLeavesItWaitingForStop) {
  platform::seams::ClickControl(dlg_, IDC_START);
  MessageBoxAnswer first(IDOK, [] {
    platform::seams::FailNextTimers(1);
    return true;
  });
  ASSERT_EQ(TickUntil(first), 24);
  EXPECT_EQ(Model().RunPass, 1);
  EXPECT_EQ(Model().RobotCell, core::START_CELL);
  EXPECT_EQ(dlg_.GetTimerId(), 0u);
  platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  EXPECT_EQ(Model().RobotCell, core::START_CELL) << "no timer, no tick";
  platform::seams::TimerRecorder timers;
  platform::seams::ClickControl(dlg_, IDC_STOP);
  EXPECT_TRUE(timers.Take().empty()) << "no KillTimer for a timer that never started";
  EXPECT_TRUE(Enabled(IDC_START));
}

// The first goal box runs a nested message loop. It blocks the user's input
// to the dialog, but a command sent to the dialog still arrives there: a run
// stopped, or stopped and started again, inside the box is not resumed when
// the box closes.
void Command(CWnd& dialog, int id) {
  dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(id) | (WPARAM{BN_CLICKED} << 16), 0);
}

TEST_F(KestruneDlgTest, StopInsideTheFirstGoalBoxEndsTheRunForGood) {
  platform::seams::ClickControl(dlg_, IDC_REMOVE_OBSTACLE);
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::TimerRecorder timers;
  MessageBoxAnswer first(IDOK, [&] {
    Command(dlg_, IDC_STOP);
    return true;
  });
  ASSERT_EQ(TickUntil(first), 24);
  const auto calls = timers.Take();
  EXPECT_EQ(calls.size(), 2u) << "killed at the goal, and by Stop";
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const auto& c) { return c.set; }))
      << "nothing armed after the box";
  EXPECT_FALSE(core::Running(Model()));
  EXPECT_EQ(Model().RunPass, 0);
  EXPECT_EQ(Model().RobotCell, core::GOAL_CELL);
  EXPECT_EQ(Model().BoardMode, Mode::RemoveObstacle);
  EXPECT_TRUE(Enabled(IDC_START));
  EXPECT_FALSE(Enabled(IDC_STOP));
}

TEST_F(KestruneDlgTest, StopAndStartInsideTheFirstGoalBoxLeaveTheNewRunAlone) {
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::TimerRecorder timers;
  MessageBoxAnswer first(IDOK, [&] {
    Command(dlg_, IDC_STOP);
    Command(dlg_, IDC_START);
    return true;
  });
  ASSERT_EQ(TickUntil(first), 24);
  // The new run is at its start; the old tick did not move it on.
  EXPECT_TRUE(core::Running(Model()));
  EXPECT_EQ(Model().RunPass, 0);
  EXPECT_EQ(Model().RobotCell, core::START_CELL);
  EXPECT_EQ(Model().WeightGrid, OpenGrid());
  const auto calls = timers.Take();
  ASSERT_FALSE(calls.empty());
  EXPECT_TRUE(calls.back().set) << "the new run's timer is the last one armed";

  MessageBoxAnswer again;
  EXPECT_EQ(TickUntil(again), 24) << "the new run explores from the start";
  MessageBoxAnswer done;
  EXPECT_EQ(TickUntil(done), 24);
  EXPECT_EQ(done.Record().text, "The optimized path is completed!");
}

TEST_F(KestruneDlgTest, ASpeedThatCannotReArmTheTimerKeepsTheOldOne) {
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::FailNextTimers(1);
  for (int i = 0; i < 20 && !platform::seams::Control(dlg_, IDC_SPEED).has_focus; ++i)
    platform::seams::PressKey(dlg_, platform::seams::Key::Tab);
  platform::seams::PressKey(dlg_, platform::seams::Key::Down);  // Double
  EXPECT_EQ(dlg_.GetStepInterval(), 125u);
  EXPECT_EQ(dlg_.GetTimerId(), SOLVER_TIMER_ID) << "the timer that still runs";
  const Cell before = Model().RobotCell;
  platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  EXPECT_NE(Model().RobotCell, before);
  platform::seams::ClickControl(dlg_, IDC_STOP);
}

// Closing is tested on the modal dialog, as the program runs it.
TEST(KestruneDlgClose, ClosingDuringARunStopsTheTimerBeforeTheWindowGoes) {
  struct Case {
    const char* what;
    bool run;
    void (*close)(CWnd&);
  };
  const Case cases[] = {
      {"Escape during a run", true,
       [](CWnd& w) { platform::seams::PressKey(w, platform::seams::Key::Escape); }},
      {"close box during a run", true, [](CWnd& w) { platform::seams::CloseWindow(w); }},
      {"close box, no run ever", false, [](CWnd& w) { platform::seams::CloseWindow(w); }},
  };
  for (const Case& c : cases) {
    CKestruneDlg dlg;
    platform::seams::TimerRecorder timers;
    HWND window = nullptr;
    const INT_PTR result = platform::seams::RunModal(dlg, [&] {
      window = dlg.GetSafeHwnd();
      if (c.run) platform::seams::ClickControl(dlg, IDC_START);
      c.close(dlg);
    });
    EXPECT_EQ(result, IDCANCEL) << c.what;
    std::vector<platform::seams::TimerCall> kills;
    for (const auto& call : timers.Take()) {
      if (!call.set) kills.push_back(call);
    }
    if (c.run) {
      ASSERT_EQ(kills.size(), 1u) << c.what;
      EXPECT_EQ(kills[0].id, SOLVER_TIMER_ID) << c.what;
      EXPECT_EQ(kills[0].window, window) << c.what << ": while the window still exists";
    } else {
      EXPECT_TRUE(kills.empty()) << c.what;
    }
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr) << c.what;
  }
}

// The whole run is driven tick by tick above; here real timer messages arrive
// on their own, each one steps the robot, and none comes after Stop.
TEST(KestruneDlgRealTimer, RealTicksArriveAndStepTheRobotUntilStop) {
  CKestruneDlg dlg;
  platform::seams::ScopedDialog shown(dlg);
  platform::seams::InvalidationRecorder invalidations;
  platform::seams::ClickControl(dlg, IDC_START);
  // Each tick repaints two cells: the robot's old one and its new one.
  std::size_t repainted = 0;
  ASSERT_TRUE(platform::seams::ProcessEventsUntil(
      [&] { return (repainted += invalidations.Take().size()) >= 4; }, 10s))
      << "two ticks of 250 ms";
  const std::size_t ticks = repainted / 2;
  const Cell moved = dlg.GetModel().RobotCell;
  EXPECT_NE(moved, core::START_CELL);
  EXPECT_EQ(std::abs(moved.x - core::START_CELL.x) + std::abs(moved.y - core::START_CELL.y),
            static_cast<int>(ticks))
      << "one cell per tick on an empty board";
  platform::seams::ClickControl(dlg, IDC_STOP);
  const Cell stopped = dlg.GetModel().RobotCell;
  platform::seams::ProcessEvents(600ms);
  EXPECT_EQ(dlg.GetModel().RobotCell, stopped) << "no tick arrives after Stop";
}

}  // namespace
