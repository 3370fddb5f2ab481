// The progress line on a clock of the test's own: when it appears, how often
// it is redrawn, what it says, and how it is wiped.
#include "runner/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;

class ProgressTest : public ::testing::Test {
 protected:
  // What was written since the last call.
  std::string Written() {
    std::string text = err_.str();
    err_.str("");
    return text;
  }

  std::ostringstream err_;
  std::chrono::steady_clock::time_point now_{};
  runner::Progress::Clock clock_ = [this] { return now_; };
};

TEST_F(ProgressTest, AppearsAfterASecondAndIsRedrawnAtMostFourTimesASecond) {
  runner::Progress progress(err_, 1000, true, clock_);
  now_ += 500ms;
  progress.Done(100);
  EXPECT_EQ(Written(), "");
  now_ += 500ms;
  progress.Done(200);
  const std::string first = "kestrune-sim: 200 of 1000 mazes, 200 a second, 0:04 left";
  EXPECT_EQ(Written(), "\r" + first);
  now_ += 100ms;
  progress.Done(210);
  EXPECT_EQ(Written(), "");
  now_ += 150ms;
  progress.Done(250);
  EXPECT_EQ(Written(), "\rkestrune-sim: 250 of 1000 mazes, 200 a second, 0:04 left");

  // Wiped for another line, then drawn again at once.
  progress.Wipe();
  EXPECT_EQ(Written(), "\r" + std::string(first.size(), ' ') + "\r");
  progress.Wipe();
  EXPECT_EQ(Written(), "");
  progress.Done(260);
  EXPECT_EQ(Written(), "\rkestrune-sim: 260 of 1000 mazes, 208 a second, 0:04 left");

  now_ += 1000ms;
  progress.Done(1000);
  EXPECT_EQ(Written(), "\rkestrune-sim: 1000 of 1000 mazes, 444 a second, 0:00 left");
}

TEST_F(ProgressTest, ALineThatShrinksIsBlankedOutAndTheEndWipesIt) {
  const std::string longer = "kestrune-sim: 10000 of 100000 mazes, 10000 a second, 0:09 left";
  {
    runner::Progress progress(err_, 100000, true, clock_);
    now_ += 1000ms;
    progress.Done(10000);
    EXPECT_EQ(Written(), "\r" + longer);
    now_ += 250ms;
    progress.Done(10000);
    EXPECT_EQ(Written(), "\rkestrune-sim: 10000 of 100000 mazes, 8000 a second, 0:11 left ");
  }
  EXPECT_EQ(Written(), "\r" + std::string(longer.size(), ' ') + "\r");
}

TEST_F(ProgressTest, NothingWhenNotShown) {
  {
    runner::Progress progress(err_, 10, false, clock_);
    now_ += 10s;
    progress.Done(5);
    progress.Wipe();
  }
  EXPECT_EQ(Written(), "");
}

TEST(ProgressLineTest, SaysTheRateAndTheTimeLeftOnceThereIsOne) {
  // Each row: mazes done, of all, seconds so far, then the line.
  const struct {
    std::size_t done;
    std::size_t total;
    double seconds;
    const char* line;
  } cases[] = {
      {0, 10, 1.5, "kestrune-sim: 0 of 10 mazes"},
      {5000, 10000, 1.0, "kestrune-sim: 5000 of 10000 mazes, 5000 a second, 0:01 left"},
      {10, 610, 1.0, "kestrune-sim: 10 of 610 mazes, 10 a second, 1:00 left"},
      {1, 10001, 1.0, "kestrune-sim: 1 of 10001 mazes, 1 a second, 2:46:40 left"},
  };
  for (const auto& c : cases) EXPECT_EQ(runner::Progress::Line(c.done, c.total, c.seconds), c.line);
}

}  // namespace
