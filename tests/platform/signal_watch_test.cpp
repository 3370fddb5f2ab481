// The layer's signal watch and the end by a signal: a caught signal is
// handed on from the event loop and no longer ends the program, an ignored
// one stays ignored, the dispositions come back at the watch's end with a
// signal not yet handed on raised again, and the end by a signal gives the
// exit status of that signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/extensions.h"
#include "platform/testing/input.h"

namespace {

using namespace std::chrono_literals;

// The handler of `signal` now.
void (*HandlerOf(int signal))(int) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

TEST(PlatformSignalWatch, HandsTheSignalsOnFromTheEventLoopAndTheProgramGoesOn) {
  std::vector<int> caught;
  {
    const platform::SignalWatch watch({SIGHUP, SIGUSR1},
                                      [&](int signal) { caught.push_back(signal); });
    ::raise(SIGUSR1);
    ::raise(SIGHUP);
    EXPECT_TRUE(caught.empty()) << "not from the handler";
    ASSERT_TRUE(platform::seams::ProcessEventsUntil([&] { return caught.size() == 2; }, 5s));
    EXPECT_EQ(caught, (std::vector<int>{SIGUSR1, SIGHUP}));
    EXPECT_THROW(platform::SignalWatch({SIGHUP}, [](int) {}), std::logic_error);
  }
  EXPECT_EQ(HandlerOf(SIGHUP), SIG_DFL) << "the disposition before is back";
  // A watch may follow the one before.
  const platform::SignalWatch again({SIGUSR1}, [&](int signal) { caught.push_back(signal); });
  ::raise(SIGUSR1);
  EXPECT_TRUE(platform::seams::ProcessEventsUntil([&] { return caught.size() == 3; }, 5s));
}

TEST(PlatformSignalWatch, LeavesAnIgnoredSignalIgnored) {
  ::signal(SIGUSR2, SIG_IGN);
  bool caught = false;
  {
    const platform::SignalWatch watch({SIGUSR2}, [&](int) { caught = true; });
    EXPECT_EQ(HandlerOf(SIGUSR2), SIG_IGN);
    ::raise(SIGUSR2);
    platform::seams::ProcessEvents(50ms);
  }
  EXPECT_FALSE(caught);
  ::signal(SIGUSR2, SIG_DFL);
}

TEST(PlatformSignalWatchDeathTest, EndsTheProgramAsTheSignalWould) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Caught first, then the program ended by it, as a program that tidies up.
  EXPECT_EXIT(
      {
        const platform::SignalWatch watch({SIGTERM}, [](int signal) {
          std::fputs("tidied up\n", stderr);
          platform::EndBySignal(signal);
        });
        ::raise(SIGTERM);
        platform::seams::ProcessEvents(5s);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "tidied up");
  // A signal the watch caught but did not hand on yet is raised at its end.
  EXPECT_EXIT(
      {
        {
          const platform::SignalWatch watch({SIGINT}, [](int) {});
          ::raise(SIGINT);
        }
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
  // A signal whose default is not to end a program.
  EXPECT_EXIT(platform::EndBySignal(SIGCHLD), ::testing::ExitedWithCode(128 + SIGCHLD), "");
}

}  // namespace
