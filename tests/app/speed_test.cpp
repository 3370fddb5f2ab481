// The Speed list: five paces, Normal at first, named by its label; a choice
// during a run re-arms the step timer with the same id at the new period,
// and Start and the second pass use the pace chosen. A short run on the real
// timer shows the ticks coming faster.
#include "app/kestrune_dlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/testing/accessibility.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/drop_down.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"

namespace {

using namespace std::chrono_literals;
using platform::seams::Key;
using platform::seams::MessageBoxAnswer;
using platform::seams::TimerCall;

class SpeedTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::seams::ShowDialog(dlg_)); }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  void FocusSpeed() {
    for (int i = 0; i < 20 && !platform::seams::Control(dlg_, IDC_SPEED).has_focus; ++i)
      platform::seams::PressKey(dlg_, Key::Tab);
    ASSERT_TRUE(platform::seams::Control(dlg_, IDC_SPEED).has_focus);
  }

  std::string Shown() { return platform::seams::Control(dlg_, IDC_SPEED).text; }

  platform::seams::TimersByHand by_hand_;  // the step timer ticks only when the test says
  CKestruneDlg dlg_;
};

// The SetTimer calls of `calls`, as "id period".
std::vector<std::string> Sets(const std::vector<TimerCall>& calls) {
  std::vector<std::string> sets;
  for (const TimerCall& call : calls) {
    if (call.set) sets.push_back(std::to_string(call.id) + " " + std::to_string(call.elapse_ms));
  }
  return sets;
}

using Sets_ = std::vector<std::string>;

TEST_F(SpeedTest, FivePacesNormalAtFirstNamedByItsLabelAndReadInWords) {
  EXPECT_EQ(Shown(), "Normal (1x)");
  EXPECT_EQ(dlg_.GetStepInterval(), STEP_INTERVAL_MS);
  const auto info = platform::seams::Accessible(dlg_, IDC_SPEED);
  EXPECT_EQ(info.labelled_by, std::vector<std::string>{"Speed"});
  EXPECT_EQ(info.value, "Normal (1x)");
  EXPECT_TRUE(info.focusable);

  // Down from the slowest to the fastest by the keyboard.
  FocusSpeed();
  for (int i = 0; i < 2; ++i) platform::seams::PressKey(dlg_, Key::Up);
  struct Pace {
    const char* text;
    std::uint32_t interval_ms;
  };
  const Pace paces[] = {{"Quarter (¼x)", 1000},
                        {"Half (½x)", 500},
                        {"Normal (1x)", 250},
                        {"Double (2x)", 125},
                        {"Fourfold (4x)", 62}};
  for (const Pace& pace : paces) {
    EXPECT_EQ(Shown(), pace.text);
    EXPECT_EQ(platform::seams::Accessible(dlg_, IDC_SPEED).value, pace.text);
    EXPECT_EQ(dlg_.GetStepInterval(), pace.interval_ms) << pace.text;
    platform::seams::PressKey(dlg_, Key::Down);
  }
  EXPECT_EQ(Shown(), "Fourfold (4x)") << "the fastest is the last";
}

TEST_F(SpeedTest, StartTheSecondPassAndEveryChoiceDuringARunUseThePaceChosen) {
  platform::seams::TimerRecorder timers;
  FocusSpeed();
  platform::seams::PressKey(dlg_, Key::Up);  // Half
  EXPECT_TRUE(timers.Take().empty()) << "no timer before Start";

  platform::seams::ClickControl(dlg_, IDC_START);
  EXPECT_EQ(Sets(timers.Take()), Sets_{"10000 500"});
  for (int tick = 0; tick < 3; ++tick) platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);

  // Each means re-arms the one timer once, with the same id.
  FocusSpeed();                                // Start, disabled, gave the focus away
  platform::seams::PressKey(dlg_, Key::Down);  // the keyboard: Normal
  EXPECT_EQ(Sets(timers.Take()), Sets_{"10000 250"});
  platform::seams::ClickControl(dlg_, IDC_SPEED);  // the mouse: Fourfold
  ASSERT_TRUE(platform::seams::ProcessEventsUntil(
      [&] { return platform::seams::ListShown(dlg_, IDC_SPEED); }, 2s));
  platform::seams::ClickListItem(dlg_, IDC_SPEED, 4);
  EXPECT_EQ(Sets(timers.Take()), Sets_{"10000 62"});
  ASSERT_TRUE(
      platform::seams::DoAccessibleAction(dlg_, IDC_SPEED, platform::seams::kShowMenuAction));
  ASSERT_TRUE(platform::seams::ProcessEventsUntil(
      [&] { return platform::seams::ListShown(dlg_, IDC_SPEED); }, 2s));
  platform::seams::PressKeyInList(dlg_, IDC_SPEED, Key::Up);
  platform::seams::PressKeyInList(dlg_, IDC_SPEED, Key::Return);  // assistive technology: Double
  EXPECT_EQ(Sets(timers.Take()), Sets_{"10000 125"});
  EXPECT_EQ(dlg_.GetTimerId(), SOLVER_TIMER_ID);
  EXPECT_TRUE(core::Running(dlg_.GetModel())) << "nothing else of the run changes";
  EXPECT_EQ(dlg_.GetModel().RunPass, 0);

  // A choice while the goal box is open waits for the second pass. The box
  // is modal, so assistive technology drops the list there.
  MessageBoxAnswer first(IDOK, [&] {
    if (!platform::seams::ListShown(dlg_, IDC_SPEED)) {
      platform::seams::DoAccessibleAction(dlg_, IDC_SPEED, platform::seams::kShowMenuAction);
      return false;
    }
    platform::seams::PressKeyInList(dlg_, IDC_SPEED, Key::Up);
    platform::seams::PressKeyInList(dlg_, IDC_SPEED, Key::Return);  // Normal
    return true;
  });
  for (int tick = 0; tick < 100 && !first.Answered(); ++tick)
    platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  ASSERT_TRUE(first.Answered());
  const auto calls = timers.Take();
  ASSERT_FALSE(calls.empty());
  EXPECT_FALSE(calls.front().set) << "the timer stopped at the goal";
  EXPECT_EQ(Sets(calls), Sets_{"10000 250"}) << "only the second pass's start, at the new pace";
  EXPECT_EQ(dlg_.GetModel().RunPass, 1);

  platform::seams::ClickControl(dlg_, IDC_STOP);
  timers.Take();
  FocusSpeed();
  platform::seams::PressKey(dlg_, Key::Down);
  EXPECT_TRUE(timers.Take().empty()) << "after Stop a choice arms nothing";
  EXPECT_EQ(dlg_.GetStepInterval(), 125u);
  platform::seams::ClickControl(dlg_, IDC_START);
  EXPECT_EQ(Sets(timers.Take()), Sets_{"10000 125"});
  platform::seams::ClickControl(dlg_, IDC_STOP);
}

// Real ticks: the time per tick at Fourfold is about a quarter of that at
// Normal. The bounds are wide; what matters is that the ticks come, at the
// pace chosen, from the timer itself.
TEST(SpeedRealTimer, TicksComeAboutFourTimesAsOftenAtFourfold) {
  CKestruneDlg dlg;
  platform::seams::ScopedDialog shown(dlg);
  // A tick on the empty board is one step of the robot, the newest of its
  // trail.
  std::size_t ticks = 0;
  auto per_tick = [&](std::size_t count) {
    const std::size_t before = dlg.GetModel().RobotTrail.Size();
    const auto start = std::chrono::steady_clock::now();
    const bool came = platform::seams::ProcessEventsUntil(
        [&] {
          ticks = dlg.GetModel().RobotTrail.Size() - before;
          return ticks >= count;
        },
        30s);
    EXPECT_TRUE(came) << ticks << " of " << count << " ticks came";
    return (std::chrono::steady_clock::now() - start) / static_cast<double>(count);
  };

  platform::seams::ClickControl(dlg, IDC_START);
  const auto normal = per_tick(4);
  platform::seams::ClickControl(dlg, IDC_STOP);

  ASSERT_TRUE(
      platform::seams::DoAccessibleAction(dlg, IDC_SPEED, platform::seams::kShowMenuAction));
  ASSERT_TRUE(platform::seams::ProcessEventsUntil(
      [&] { return platform::seams::ListShown(dlg, IDC_SPEED); }, 2s));
  for (int i = 0; i < 2; ++i) platform::seams::PressKeyInList(dlg, IDC_SPEED, Key::Down);
  platform::seams::PressKeyInList(dlg, IDC_SPEED, Key::Return);
  ASSERT_EQ(dlg.GetStepInterval(), 62u);

  platform::seams::ClickControl(dlg, IDC_START);
  const auto fourfold = per_tick(16);  // fewer than the 24 steps to the goal
  platform::seams::ClickControl(dlg, IDC_STOP);

  const double ratio = normal / fourfold;
  ::testing::Test::RecordProperty("ratio", std::to_string(ratio));
  EXPECT_GT(ratio, 2.0) << "Normal " << std::chrono::duration<double, std::milli>(normal).count()
                        << " ms a tick, Fourfold "
                        << std::chrono::duration<double, std::milli>(fourfold).count() << " ms";
  EXPECT_LT(ratio, 8.0);
}

}  // namespace
