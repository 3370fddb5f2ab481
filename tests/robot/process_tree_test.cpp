// Tests of a robot's process tree: what its ending reaches, what it leaves
// alone, and that no robot's end waits on another's.
#include "robot/process_tree.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "robot/child_process.h"
#include "robot/ending.h"
#include "robot/protocol.h"
#include "tests/robot/await_event.h"
#include "tests/support/robot_fixtures.h"

namespace robot {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test_support::Fixture;

// Alive and not a zombie: a killed process that nobody reaped still answers
// kill(pid, 0).
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}
bool Gone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

// Greets `robot` and returns what its `ready` line says after "ready"; the
// whole line when it is none.
std::string Greet(ChildProcess& robot) {
  robot.Write(HelloLine());
  std::string line = ReadLine(robot, Clock::now() + 10s);
  if (line.ends_with('\n')) line.pop_back();
  if (line == "ready") return "";
  return line.starts_with("ready ") ? line.substr(6) : "not ready: " + line;
}

// A process of this program's own, outside any robot, whose parent has
// ended: it came back here. Killed and reaped by the destructor.
class OwnOrphan {
 public:
  OwnOrphan() {
    int report[2];
    if (::pipe(report) != 0) throw std::runtime_error("pipe");
    const pid_t parent = ::fork();
    if (parent == 0) {
      const pid_t orphan = ::fork();
      if (orphan == 0) {
        ::setsid();
        for (;;) ::pause();
      }
      ::_exit(::write(report[1], &orphan, sizeof orphan) == sizeof orphan ? 0 : 1);
    }
    ::close(report[1]);
    if (::read(report[0], &pid_, sizeof pid_) != sizeof pid_) pid_ = -1;
    ::close(report[0]);
    ::waitpid(parent, nullptr, 0);
  }
  ~OwnOrphan() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  OwnOrphan(const OwnOrphan&) = delete;
  OwnOrphan& operator=(const OwnOrphan&) = delete;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

TEST(ProcessTreeTest, EndingARobotEndsItsOrphansAndNothingElse) {
  ProcessTree::KeepOrphans();
  ASSERT_TRUE(ProcessTree::KeepsOrphans());
  const OwnOrphan own;
  ASSERT_GT(own.Pid(), 0);

  // Each robot's helper loses its parent and comes back here, as the
  // orphan of this program's own did; the first one's joins this program's
  // own group, the second one's is in a session of its own.
  auto first =
      std::make_unique<ChildProcess>(std::vector<std::string>{Fixture("setsid_child.py"), "joins"});
  ChildProcess second({Fixture("setsid_child.py"), "orphan"});
  const pid_t first_helper = std::stoi(Greet(*first));
  const pid_t second_helper = std::stoi(Greet(second));
  for (const auto until = Clock::now() + 10s;
       ::getpgid(first_helper) != ::getpgrp() && Clock::now() < until;) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(::getpgid(first_helper), ::getpgrp());
  ASSERT_NE(::getsid(second_helper), ::getsid(0));
  EndProgram(*first, true);
  EXPECT_TRUE(first->Gone());
  first.reset();

  EXPECT_TRUE(Gone(first_helper));
  EXPECT_TRUE(Running(own.Pid())) << "a process no robot started is left alone";
  EXPECT_TRUE(Running(second_helper)) << "another robot's helper is left to its own end";
  EndProgram(second, true);
  EXPECT_TRUE(Gone(second_helper));
  EXPECT_TRUE(second.Gone());
  EXPECT_TRUE(Running(own.Pid()));
}

// A descendant in a session of its own, without the robot's mark, whose
// parent ended before the tree ever saw it: only the cgroup still holds it.
TEST(ProcessTreeTest, TheCgroupEndsADescendantThatLeftEveryOtherTrace) {
  ProcessTree::KeepOrphans();
  ChildProcess robot({Fixture("setsid_child.py"), "escapes"});
  if (!robot.Tree().HoldsProcesses()) {
    GTEST_SKIP() << "no pids cgroup can be made here (or " << RobotCgroup::NO_CGROUP_SEAM
                 << " is set): the orphan sweep alone cannot know such a descendant";
  }
  const pid_t helper = std::stoi(Greet(robot));
  ASSERT_TRUE(Running(helper));
  EndProgram(robot, true);
  EXPECT_TRUE(robot.Gone());
  EXPECT_TRUE(Gone(helper));
}

TEST(ProcessTreeTest, ARobotThatLeftItsGroupIsEndedItself) {
  ProcessTree::KeepOrphans();
  // It joins this program's own group and ignores SIGTERM: the group it
  // started in is empty, and this program's group is not signalled.
  ChildProcess robot({Fixture("leaves_group.py")});
  EXPECT_EQ(Greet(robot), std::to_string(::getpgrp()));
  const pid_t pid = robot.Pid();
  EndProgram(robot, false, 100ms);
  EXPECT_EQ(robot.Exit(), (ChildExit{0, SIGKILL}));
  EXPECT_TRUE(robot.Gone());
  EXPECT_TRUE(Gone(pid));
}

TEST(ProcessTreeTest, RobotsEndingAtOnceDoNotWaitOnOneAnother) {
  ProcessTree::KeepOrphans();
  // One robot's end is told to a tracer of its own, which never asks, until
  // that tracer is ended; the others are plain. None may wait on it.
  constexpr std::size_t ROBOTS = 8;
  std::vector<std::unique_ptr<ChildProcess>> robots;
  std::vector<pid_t> pids;
  for (std::size_t i = 0; i < ROBOTS; ++i) {
    robots.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{Fixture(i == 0 ? "traced.py" : "ignores_term.sh")}));
    pids.push_back(robots.back()->Pid());
  }
  const std::string traced = Greet(*robots[0]);
  if (traced == "free") GTEST_SKIP() << "this system lets no process trace another";
  ASSERT_TRUE(traced.starts_with("traced ")) << traced;
  const pid_t tracer = std::stoi(traced.substr(7));
  for (std::size_t i = 1; i < ROBOTS; ++i) ASSERT_EQ(Greet(*robots[i]), "");

  // Each robot is taken by a thread of its own and ended at the same moment,
  // as the jobs of a batch end theirs.
  std::barrier start(static_cast<std::ptrdiff_t>(ROBOTS));
  std::vector<std::thread> jobs;
  for (std::size_t i = 0; i < ROBOTS; ++i) {
    jobs.emplace_back([&, i] {
      std::unique_ptr<ChildProcess> robot = std::move(robots[i]);
      start.arrive_and_wait();
      EndProgram(*robot, true, 100ms);
      robots[i] = std::move(robot);
    });
  }
  for (std::thread& job : jobs) job.join();
  for (std::size_t i = 0; i < ROBOTS; ++i) {
    EXPECT_TRUE(robots[i]->Gone()) << i;
    EXPECT_TRUE(Gone(pids[i])) << i;
  }
  EXPECT_TRUE(Gone(tracer));
}

TEST(ProcessTreeTest, TheEndingSignalsHandlerEndsEveryRobotAndItsOrphans) {
  ProcessTree::KeepOrphans();  // what the runner leaves comes back here
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t runner = ::fork();
  ASSERT_GE(runner, 0);
  if (runner == 0) {
    // As the runner does: orphans kept, the handlers, robots (one that
    // left its group, one whose helper came back orphaned), then Ctrl-C.
    ::close(report[0]);
    ProcessTree::KeepOrphans();
    InstallRobotEndingHandlers();
    ChildProcess first({Fixture("hang.sh")});
    ChildProcess second({Fixture("leaves_group.py")});
    ChildProcess third({Fixture("setsid_child.py"), "orphan"});
    if (Greet(second) != std::to_string(::getpgrp())) ::_exit(102);
    const pid_t pids[3] = {first.Pid(), second.Pid(), std::stoi(Greet(third))};
    if (::write(report[1], pids, sizeof pids) != sizeof pids) ::_exit(100);
    ::raise(SIGINT);
    ::_exit(101);  // not reached: the signal ends the process
  }
  ::close(report[1]);
  pid_t pids[3] = {0, 0, 0};
  const ssize_t got = ::read(report[0], pids, sizeof pids);
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(runner, &status, 0), runner);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof pids));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  for (const pid_t pid : pids) {
    // Killed at once, and reaped here, where they came back.
    const auto until = Clock::now() + 10s;
    while (!Gone(pid) && Clock::now() < until) {
      ::waitpid(pid, nullptr, WNOHANG);
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(Gone(pid)) << pid;
  }
}

TEST(ProcessTreeTest, RaisesTheDescriptorLimitToTheHardOne) {
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit lowered = before;
  lowered.rlim_cur = std::min<rlim_t>(before.rlim_max, 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const std::size_t robots = RaiseDescriptorLimit();
  rlimit after{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
  EXPECT_EQ(robots, std::min<std::size_t>((after.rlim_cur - 64) / 8, 1024));
}

}  // namespace
}  // namespace robot
