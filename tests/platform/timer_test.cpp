// The layer's own timer: one call once its time has come and never before,
// a new time in place of the old, a stop, its end or a new start from its
// own call, and calls that come inside a modal loop.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/extensions.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "probe_dialog.h"

namespace {

using namespace std::chrono_literals;
using platform::Timer;
using Clock = Timer::Clock;

TEST(PlatformTimer, CallsOnceWhenItsTimeHasComeAndNotBefore) {
  // Window timers held by hand leave it alone: it is not a window's.
  const platform::seams::TimersByHand by_hand;
  std::vector<Clock::time_point> calls;
  Timer timer([&] { calls.push_back(Clock::now()); });
  const Clock::time_point when = Clock::now() + 50ms;
  timer.StartAt(when);
  EXPECT_EQ(timer.When(), when);
  ASSERT_TRUE(platform::seams::ProcessEventsUntil([&] { return !calls.empty(); }, 5s));
  EXPECT_GE(calls[0], when);
  EXPECT_EQ(timer.When(), std::nullopt) << "once the call was made";
  platform::seams::ProcessEvents(100ms);
  EXPECT_EQ(calls.size(), 1u) << "one call, not one per period";
}

TEST(PlatformTimer, ATimePassedIsCalledFromTheEventLoopNotFromStartAt) {
  int calls = 0;
  Timer timer([&] { ++calls; });
  timer.StartAt(Clock::now() - 1s);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(platform::seams::ProcessEventsUntil([&] { return calls == 1; }, 5s));
}

TEST(PlatformTimer, ANewTimeReplacesTheOldAndStopCancelsTheCall) {
  int calls = 0;
  Timer timer([&] { ++calls; });
  timer.StartAt(Clock::now() + 10ms);
  const Clock::time_point later = Clock::now() + 1h;
  timer.StartAt(later);
  EXPECT_EQ(timer.When(), later);
  platform::seams::ProcessEvents(100ms);
  EXPECT_EQ(calls, 0);

  timer.StartAt(Clock::now() + 10ms);
  timer.Stop();
  EXPECT_EQ(timer.When(), std::nullopt);
  platform::seams::ProcessEvents(100ms);
  EXPECT_EQ(calls, 0);
}

TEST(PlatformTimer, ItsOwnCallMayStartItAgainOrDestroyIt) {
  int calls = 0;
  std::unique_ptr<Timer> timer;
  timer = std::make_unique<Timer>([&] {
    if (++calls < 3) {
      timer->StartAt(Clock::now() + 5ms);
    } else {
      timer.reset();
    }
  });
  timer->StartAt(Clock::now());
  ASSERT_TRUE(platform::seams::ProcessEventsUntil([&] { return timer == nullptr; }, 5s));
  platform::seams::ProcessEvents(50ms);  // the clockwork, deleted later, calls nothing more
  EXPECT_EQ(calls, 3);
}

TEST(PlatformTimer, CallsComeInsideAModalLoop) {
  probe::CProbeDlg dlg;
  platform::seams::ScopedDialog shown(dlg);
  int calls = 0;
  Timer timer([&] { ++calls; });
  timer.StartAt(Clock::now() + 20ms);
  const platform::seams::MessageBoxAnswer answer(IDOK, [&] { return calls > 0; });
  EXPECT_EQ(dlg.MessageBox("Waiting", "Timer", MB_OK), IDOK);
  EXPECT_EQ(calls, 1) << "the box was answered once the call had come";
}

}  // namespace
