// Pausing a run and stepping it: one step a press for the built-in robot and
// for a program, by button and by key, a program's answer taken while the
// run is paused, and Start, Stop, Speed and the first goal box around a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/kestrune_dlg.h"
#include "core/board.h"
#include "platform/testing/accessibility.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "tests/support/robot_fixtures.h"

namespace {

using namespace std::chrono_literals;
using core::Cell;
using platform::seams::MessageBoxAnswer;
using platform::seams::TimerCall;
using test_support::Fixture;

bool AnySet(const std::vector<TimerCall>& calls) {
  return std::any_of(calls.begin(), calls.end(), [](const TimerCall& c) { return c.set; });
}

class PauseStepTest : public ::testing::Test {
 protected:
  void Show(const std::string& command = "") {
    if (!command.empty()) dlg_.SetRobotCommand(command);
    ASSERT_TRUE(platform::seams::ShowDialog(dlg_));
  }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  bool Enabled(int id) { return platform::seams::Control(dlg_, id).enabled; }
  std::string Text(int id) { return platform::seams::Control(dlg_, id).text; }
  const core::Model& Model() const { return dlg_.GetModel(); }
  // The run's question answered, when a program was asked.
  bool Answered() {
    return platform::seams::ProcessEventsUntil([&] { return !dlg_.GetRun().Asked(); }, 10s);
  }
  // A button's key: the click it gives comes from the event loop.
  void Press(char key) {
    platform::seams::PressCharacter(dlg_, key);
    platform::seams::ProcessEvents(300ms);
  }

  platform::seams::TimersByHand by_hand_;
  CKestruneDlg dlg_;
};

TEST_F(PauseStepTest, PauseAndStepAreForARunGoingAndNamedForAssistiveTechnology) {
  Show();
  EXPECT_FALSE(Enabled(IDC_PAUSE));
  EXPECT_FALSE(Enabled(IDC_STEP));
  Press('P');
  Press('.');
  EXPECT_FALSE(core::Running(Model())) << "their keys start nothing";
  EXPECT_EQ(Model().RobotCell, core::START_CELL);

  platform::seams::ClickControl(dlg_, IDC_START);
  EXPECT_TRUE(Enabled(IDC_PAUSE));
  EXPECT_TRUE(Enabled(IDC_STEP));
  const auto pause = platform::seams::Accessible(dlg_, IDC_PAUSE);
  EXPECT_EQ(pause.name, "Pause");
  EXPECT_NE(std::find(pause.actions.begin(), pause.actions.end(), platform::seams::kPressAction),
            pause.actions.end());
  EXPECT_EQ(pause.shortcut, "P");
  const auto step = platform::seams::Accessible(dlg_, IDC_STEP);
  EXPECT_EQ(step.name, "Step");
  EXPECT_EQ(step.shortcut, ".");

  ASSERT_TRUE(platform::seams::DoAccessibleAction(dlg_, IDC_PAUSE, platform::seams::kPressAction));
  platform::seams::ProcessEvents(300ms);
  EXPECT_TRUE(dlg_.IsPaused());
  EXPECT_EQ(platform::seams::Accessible(dlg_, IDC_PAUSE).name, "Resume");
}

TEST_F(PauseStepTest, TheBuiltInRobotMakesOneStepAPressAndGoesOnAtThePaceChosen) {
  Show();
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  ASSERT_EQ(Model().RobotCell, (Cell{0, 14}));

  platform::seams::TimerRecorder timers;
  Press('P');
  ASSERT_TRUE(dlg_.IsPaused());
  EXPECT_EQ(Text(IDC_PAUSE), "Resume");
  auto calls = timers.Take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].set) << "the step timer goes off";
  EXPECT_TRUE(core::Running(Model())) << "the run goes on";
  EXPECT_TRUE(Enabled(IDC_STOP));

  // By button and by key, one cell each; nothing else arms the timer.
  platform::seams::ClickControl(dlg_, IDC_STEP);
  EXPECT_EQ(Model().RobotCell, (Cell{0, 13}));
  Press('.');
  EXPECT_EQ(Model().RobotCell, (Cell{0, 12}));
  platform::seams::ClickControl(dlg_, IDC_STEP);
  EXPECT_EQ(Model().RobotCell, (Cell{0, 11}));
  EXPECT_FALSE(AnySet(timers.Take()));

  Press('P');
  EXPECT_FALSE(dlg_.IsPaused());
  EXPECT_EQ(Text(IDC_PAUSE), "Pause");
  calls = timers.Take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].set);
  EXPECT_EQ(calls[0].elapse_ms, STEP_INTERVAL_MS);
  platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  EXPECT_EQ(Model().RobotCell, (Cell{0, 10})) << "the timer steps again";
}

TEST_F(PauseStepTest, AStepOfARunGoingPausesItFirst) {
  Show();
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::ClickControl(dlg_, IDC_STEP);
  EXPECT_TRUE(dlg_.IsPaused());
  EXPECT_EQ(Model().RobotCell, (Cell{0, 14}));
}

TEST_F(PauseStepTest, NeitherASpeedNorTheFirstGoalBoxWakesAPausedRun) {
  Show();
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::ClickControl(dlg_, IDC_PAUSE);
  platform::seams::TimerRecorder timers;
  for (int i = 0; i < 20 && !platform::seams::Control(dlg_, IDC_SPEED).has_focus; ++i)
    platform::seams::PressKey(dlg_, platform::seams::Key::Tab);
  platform::seams::PressKey(dlg_, platform::seams::Key::Down);  // Double
  EXPECT_EQ(dlg_.GetStepInterval(), 125u) << "the pace chosen, for later";

  MessageBoxAnswer first;
  int steps = 0;
  while (!first.Answered() && steps < 100) {
    platform::seams::ClickControl(dlg_, IDC_STEP);
    ++steps;
  }
  EXPECT_EQ(steps, 24);
  EXPECT_EQ(first.Record().text, "Maze solved! Next is showing the optimized path!");
  EXPECT_EQ(Model().Phase, core::RunPhase::Replaying);
  EXPECT_EQ(Model().RobotCell, core::START_CELL);
  EXPECT_TRUE(dlg_.IsPaused());
  EXPECT_FALSE(AnySet(timers.Take())) << "no timer armed all along";

  platform::seams::ClickControl(dlg_, IDC_STEP);
  EXPECT_EQ(Model().RobotCell, (Cell{0, 14})) << "the second pass is stepped too";
  platform::seams::ClickControl(dlg_, IDC_PAUSE);
  const auto calls = timers.Take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].elapse_ms, 125u) << "and goes on at the pace chosen";
}

TEST_F(PauseStepTest, StopAndStartAfterAPauseAreAsEver) {
  Show();
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::ClickControl(dlg_, IDC_STEP);
  ASSERT_TRUE(dlg_.IsPaused());
  platform::seams::ClickControl(dlg_, IDC_STOP);
  EXPECT_FALSE(core::Running(Model()));
  EXPECT_FALSE(dlg_.IsPaused());
  EXPECT_EQ(Text(IDC_PAUSE), "Pause");
  EXPECT_FALSE(Enabled(IDC_PAUSE));
  EXPECT_FALSE(Enabled(IDC_STEP));
  EXPECT_TRUE(Enabled(IDC_START));
  EXPECT_EQ(Model().RobotCell, (Cell{0, 14})) << "where it stopped";

  // A pause, then Start: a new run from the start, on its timer.
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::ClickControl(dlg_, IDC_PAUSE);
  platform::seams::TimerRecorder timers;
  platform::seams::ClickControl(dlg_, IDC_STOP);
  platform::seams::ClickControl(dlg_, IDC_START);
  EXPECT_FALSE(dlg_.IsPaused());
  EXPECT_EQ(Model().RobotCell, core::START_CELL);
  EXPECT_TRUE(AnySet(timers.Take()));
  platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  EXPECT_EQ(Model().RobotCell, (Cell{0, 14}));
}

TEST_F(PauseStepTest, AProgramMakesOneStepAPressEachOnceItAnswers) {
  Show(Fixture("corner.sh"));
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::ClickControl(dlg_, IDC_PAUSE);
  for (int row = 14; row >= 12; --row) {
    platform::seams::ClickControl(dlg_, IDC_STEP);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Model().RobotCell, (Cell{0, row}));
  }
  platform::seams::ProcessEvents(200ms);
  EXPECT_EQ(Model().RobotCell, (Cell{0, 12})) << "no step unasked";
  EXPECT_FALSE(dlg_.GetRun().Asked());
}

TEST_F(PauseStepTest, APauseDuringAProgramsThoughtTakesItsAnswerAndPressesMeanwhileAskNoMore) {
  Show(Fixture("slow.sh"));
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  ASSERT_TRUE(dlg_.GetRun().Asked());
  platform::seams::ClickControl(dlg_, IDC_PAUSE);
  platform::seams::ClickControl(dlg_, IDC_STEP);  // while the answer is awaited
  ASSERT_TRUE(dlg_.GetRun().Asked()) << "it thinks for a second";
  ASSERT_TRUE(Answered());
  EXPECT_EQ(Model().RobotCell, (Cell{0, 14})) << "its answer, taken while paused";
  platform::seams::ProcessEvents(1500ms);
  EXPECT_EQ(Model().RobotCell, (Cell{0, 14})) << "one move for the tick and the press";
  EXPECT_FALSE(dlg_.GetRun().Asked());
}

TEST_F(PauseStepTest, APausedRunsProgramStillMeetsItsTimeLimit) {
  Show(Fixture("hang.sh"));
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::ClickControl(dlg_, IDC_STEP);
  ASSERT_TRUE(dlg_.IsPaused());
  MessageBoxAnswer fault;
  EXPECT_TRUE(platform::seams::ProcessEventsUntil([&] { return fault.Answered(); }, 10s));
  EXPECT_EQ(fault.Record().text.rfind("The robot did not answer within 2 seconds.", 0), 0u)
      << fault.Record().text;
  EXPECT_FALSE(core::Running(Model()));
  EXPECT_FALSE(dlg_.IsPaused());
}

}  // namespace
