// Tests of the steps of a robot program's end: which signal each kind of
// program ends by, and that nothing of it is left.
#include "robot/ending.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "robot/protocol.h"
#include "tests/robot/await_event.h"
#include "tests/support/robot_fixtures.h"

namespace robot {
namespace {

using namespace std::chrono_literals;

using test_support::Fixture;

// Started and greeted, as a run starts it; orphans of it come back here, as
// they do to the runner and the window.
std::unique_ptr<ChildProcess> ReadyRobot(const std::string& fixture) {
  ProcessTree::KeepOrphans();
  auto robot = std::make_unique<ChildProcess>(std::vector<std::string>{Fixture(fixture)});
  robot->Write(HelloLine());
  EXPECT_TRUE(ReadLine(*robot, std::chrono::steady_clock::now() + 10s).starts_with("ready"))
      << fixture;
  return robot;
}

TEST(EndingTest, EachProgramEndsByTheFirstStepItHeeds) {
  const struct {
    const char* fixture;
    bool failed;
    ChildExit exit;
  } cases[] = {
      // Ends by itself on `end`: never signalled.
      {"steady.sh", false, {0, 0}},
      // Reads no more: the polite signal after the time to end by itself, or
      // at once after a fault.
      {"hang.sh", false, {0, SIGTERM}},
      {"hang.sh", true, {0, SIGTERM}},
      // Ignores the polite signal: the forced one.
      {"ignores_term.sh", false, {0, SIGKILL}},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<ChildProcess> started = ReadyRobot(c.fixture);
    ChildProcess& robot = *started;
    robot.Write(EndLine());
    robot.CloseInput();
    EndProgram(robot, c.failed, 200ms);
    EXPECT_EQ(robot.Exit(), c.exit) << c.fixture << (c.failed ? " after a fault" : "");
    EXPECT_TRUE(robot.Gone()) << c.fixture;
  }
}

TEST(EndingTest, StepsAreDueAtTheirTimesAndNoneAfterTheLast) {
  const std::unique_ptr<ChildProcess> started = ReadyRobot("ignores_term.sh");
  ChildProcess& robot = *started;
  const auto now = std::chrono::steady_clock::now();
  EndingSteps steps(false, now, 1s);
  EXPECT_EQ(steps.Advance(robot, now), now + 1s) << "nothing is due before its time";
  EXPECT_FALSE(robot.Exit());
  steps.Hurry(now);
  EXPECT_EQ(steps.Advance(robot, now), now + 1s) << "SIGTERM, then the grace again";
  EXPECT_EQ(steps.Advance(robot, now + 1s), std::nullopt);
  EXPECT_TRUE(steps.Done());
  EXPECT_EQ(robot.Exit(), (ChildExit{0, SIGKILL}));
  EXPECT_EQ(steps.Advance(robot, now + 2s), std::nullopt);
}

}  // namespace
}  // namespace robot
