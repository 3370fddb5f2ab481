// The limits every robot runs under, outside the sandbox and in it: the fault
// each one ends the robot with, the address-space limit where no memory
// cgroup holds memory, and nothing of the robot left afterwards.
#include "robot/limits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/drive.h"
#include "core/run.h"
#include "robot/cgroup.h"
#include "robot/ending.h"
#include "robot/program_robot.h"
#include "robot/sandbox.h"
#include "tests/support/robot_fixtures.h"
#include "tests/support/temp_dir.h"

namespace robot {
namespace {

using test_support::Fixture;

// Limits small enough to be reached in a moment.
Limits Small() {
  Limits limits;
  limits.memory_mib = 256;
  limits.processes = 8;
  limits.cpu_seconds = 1;
  limits.file_mib = 1;
  limits.open_files = 64;
  return limits;
}

enum class Place { Outside, Sandbox };

// Why a machine cannot run a case, or empty when it can.
std::string Missing(Place place, bool needs_cgroup) {
  if (needs_cgroup && !RobotCgroup::Make(Limits{})) {
    return "no cgroup with memory and pids controllers can be made here";
  }
  if (place == Place::Sandbox) {
    try {
      FindBubblewrap();
    } catch (const SandboxError& error) {
      return error.what();
    }
  }
  return "";
}

class LimitsTest : public testing::TestWithParam<Place> {
 protected:
  // As the window and the runner do: what the robot orphans comes back here.
  static void SetUpTestSuite() { ProcessTree::KeepOrphans(); }
  LimitsTest() { core::InitialiseModel(model); }

  // Drives a run with `argv` under `limits` until it ends; the run's fault.
  core::Fault FaultOf(const std::vector<std::string>& argv, const Limits& limits) {
    Containment containment;
    containment.limits = limits;
    containment.sandbox = GetParam() == Place::Sandbox;
    containment.folder = KESTRUNE_ROBOT_FIXTURES;
    robot = std::make_unique<ProgramRobot>(argv, TimeLimits{}, containment);
    run.Start(*robot);
    const core::DriveResult result = core::DriveToEnd(
        run, 100, {}, [this](core::Run& asked) { return robot->AnswerRun(asked, model); });
    EXPECT_EQ(result.end, core::DriveEnd::Fault);
    return result.fault.value_or(core::Fault{});
  }

  void TearDown() override {
    run.Stop();
    if (!robot) return;
    EndProgram(robot->Process(), true);
    EXPECT_TRUE(robot->Process().Gone()) << "nothing of the robot is left";
  }

  core::Model model{};
  core::Run run{model};
  std::unique_ptr<ProgramRobot> robot;
};

TEST_P(LimitsTest, EachLimitEndsTheRobotWithAFaultThatNamesIt) {
  const test_support::TempDir tmp;
  const struct {
    const char* what;
    std::vector<std::string> argv;
    bool needs_cgroup;
    core::FaultKind kind;
    std::string message;
  } cases[] = {
      {"memory, held by the cgroup",
       {"/usr/bin/python3", Fixture("allocates.py")},
       true,
       core::FaultKind::MemoryLimit,
       "The robot used more than 256 MiB of memory."},
      {"a fork bomb, held by the cgroup",
       {"/usr/bin/python3", Fixture("fork_bomb.py")},
       true,
       core::FaultKind::ProcessLimit,
       "The robot tried to run more than 8 processes at once."},
      {"processor time",
       {Fixture("spins.sh")},
       false,
       core::FaultKind::CpuLimit,
       "The robot used more than 1 seconds of processor time."},
      // Outside into the test's folder; inside into the sandbox's own.
      {"a file's size",
       {Fixture("writes_big.sh"), GetParam() == Place::Outside ? tmp / "big" : "/tmp/big"},
       false,
       core::FaultKind::FileSizeLimit,
       "The robot tried to write a file larger than 1 MiB."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (const std::string missing = Missing(GetParam(), c.needs_cgroup); !missing.empty()) {
      std::cout << "[  SKIPPED ] " << c.what << ": " << missing << "\n";
      continue;
    }
    const core::Fault fault = FaultOf(c.argv, Small());
    EXPECT_EQ(fault.kind, c.kind);
    EXPECT_EQ(fault.message.substr(0, fault.message.find('\n')), c.message);
    TearDown();
    robot.reset();
  }
}

TEST_P(LimitsTest, OpenFilesAndCoreDumpsAreBounded) {
  if (const std::string missing = Missing(GetParam(), false); !missing.empty())
    GTEST_SKIP() << missing;
  Containment containment;
  containment.limits = Small();
  containment.sandbox = GetParam() == Place::Sandbox;
  containment.folder = KESTRUNE_ROBOT_FIXTURES;
  robot = std::make_unique<ProgramRobot>(std::vector<std::string>{Fixture("tells_limits.sh")},
                                         TimeLimits{}, containment);
  ASSERT_EQ(robot->Wait(model).kind, Outcome::Kind::Ready);
  EXPECT_EQ(robot->Name(), "64 0");
}

// Without a memory cgroup the address space is bounded instead: the robot
// sees an allocation fail, and says so on its standard error.
TEST_P(LimitsTest, WithoutACgroupMemoryIsTheAddressSpace) {
  if (const std::string missing = Missing(GetParam(), false); !missing.empty())
    GTEST_SKIP() << missing;
  ASSERT_EQ(::setenv(RobotCgroup::NO_CGROUP_SEAM, "1", 1), 0);
  const core::Fault fault = FaultOf({"/usr/bin/python3", Fixture("allocates.py")}, Small());
  ::unsetenv(RobotCgroup::NO_CGROUP_SEAM);
  EXPECT_FALSE(robot->Process().Tree().HoldsMemory());
  EXPECT_EQ(fault.kind, core::FaultKind::Ended);
  EXPECT_TRUE(fault.message.starts_with("The robot stopped: exit status 1.\n")) << fault.message;
  EXPECT_NE(fault.message.find("MemoryError"), std::string::npos) << fault.message;
}

INSTANTIATE_TEST_SUITE_P(Places, LimitsTest, testing::Values(Place::Outside, Place::Sandbox),
                         [](const testing::TestParamInfo<Place>& place) {
                           return place.param == Place::Outside ? "Outside" : "InTheSandbox";
                         });

}  // namespace
}  // namespace robot
