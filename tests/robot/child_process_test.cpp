// Tests of the robot's child process with fixture robots, driven as the
// program robot of a run: every fault gives its message, leaves no process
// and no descriptor behind, and the next robot still runs.
#include "robot/child_process.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>  // pthread_sigmask
#include <signal.h>
#include <stdlib.h>       // setenv
#include <sys/syscall.h>  // SYS_clock_nanosleep
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/board.h"
#include "core/run.h"
#include "robot/ending.h"
#include "robot/program_robot.h"
#include "robot/protocol.h"
#include "tests/robot/await_event.h"
#include "tests/support/robot_fixtures.h"

namespace robot {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test_support::Fixture;

// As the runner and the window do before their first robot.
const bool KEEPS_ORPHANS = (ProcessTree::KeepOrphans(), ProcessTree::KeepsOrphans());

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd"); dir != nullptr) {
    while (const dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir(dir);
  }
  return count - 1;  // the listing's own
}

// No process of the group is left, not even a zombie.
bool GroupGone(pid_t group) { return ::kill(-group, 0) == -1 && errno == ESRCH; }
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

core::Grid Maze(std::initializer_list<core::Cell> obstacles = {}) {
  core::Grid maze;
  maze.fill(core::CELL_OPEN);
  for (const core::Cell c : obstacles) maze[core::CellIndex(c)] = core::CELL_OBSTACLE;
  return maze;
}

struct Outcome {
  std::string name;
  std::vector<core::Cell> cells;  // where the robot stood after each answer
  core::Grid map{};
  std::string fault;
  pid_t group = 0;
};

// Starts `argv` as the program robot and runs it on `maze` for up to
// `senses` ticks, then ends it as the runner does.
Outcome Drive(const std::vector<std::string>& argv, const core::Grid& maze, int senses,
              TimeLimits limits = {10s, 1s}) {
  Outcome outcome;
  core::Model model;
  core::InitialiseModel(model);
  model.MazeGrid = maze;
  ProgramRobot robot(argv, limits);
  core::Run run(model);
  outcome.group = robot.Process().Pid();
  run.Start(robot);
  for (int tick = 0; tick < senses; ++tick) {
    core::RunEvent event = run.Tick();
    if (event == core::RunEvent::Waiting) event = robot.AnswerRun(run, model);
    if (event == core::RunEvent::RobotFault) {
      outcome.fault = run.FaultMessage();
      break;
    }
    outcome.cells.push_back(model.RobotCell);
  }
  run.Stop();
  outcome.name = robot.Name();
  outcome.map = model.WeightGrid;
  EndProgram(robot.Process(), !outcome.fault.empty());
  return outcome;
}

void ExpectTheNextRobotRuns() {
  const Outcome next = Drive({Fixture("steady.sh")}, Maze(), 2);
  EXPECT_EQ(next.fault, "");
  EXPECT_EQ(next.name, "steady");
  EXPECT_EQ(next.cells, (std::vector<core::Cell>{core::START_CELL, core::START_CELL}));
}

TEST(ChildProcessTest, ARobotThatKeepsTheProtocolRunsToTheEnd) {
  const std::size_t descriptors = OpenDescriptors();
  const Outcome run = Drive({Fixture("steady.sh")}, Maze(), 3);
  EXPECT_EQ(run.fault, "");
  EXPECT_EQ(run.name, "steady");
  EXPECT_EQ(run.cells.size(), 3u);
  EXPECT_EQ(run.map[core::CellIndex(core::START_CELL)], 7);
  EXPECT_TRUE(GroupGone(run.group));
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

struct FaultCase {
  const char* name;
  std::vector<std::string> argv;
  core::Grid maze;
  int senses;
  std::string message;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class RobotFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(RobotFaultTest, GivesItsMessageAndLeavesNothingBehind) {
  const FaultCase& c = GetParam();
  const std::size_t descriptors = OpenDescriptors();
  const Outcome run = Drive(c.argv, c.maze, c.senses);
  EXPECT_EQ(run.fault, c.message);
  EXPECT_TRUE(GroupGone(run.group));
  EXPECT_EQ(OpenDescriptors(), descriptors);
  ExpectTheNextRobotRuns();
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RobotFaultTest,
    testing::Values(
        FaultCase{
            "Hang", {Fixture("hang.sh")}, Maze(), 3, "The robot did not answer within 1 second."},
        FaultCase{"Garbage",
                  {Fixture("garbage.sh")},
                  Maze(),
                  3,
                  "The robot wrote a line that is not in the protocol: \"hello, world\"."},
        FaultCase{
            "LineOfAMegabyte",
            {Fixture("long_line.py")},
            Maze(),
            3,
            "The robot wrote a line longer than 4096 bytes: \"" + std::string(80, 'a') + "...\"."},
        FaultCase{"IntoAnObstacle",
                  {Fixture("blind_up.sh")},
                  Maze({{0, 12}}),
                  5,
                  "The robot ran into an obstacle at column 0, row 12."},
        FaultCase{"OffTheBoard",
                  {Fixture("blind_up.sh")},
                  Maze(),
                  20,
                  "The robot ran off the board at column 0, row -1."},
        FaultCase{"EarlyExit",
                  {Fixture("early_exit.sh")},
                  Maze(),
                  3,
                  "The robot stopped: exit status 3.\ngiving up"},
        FaultCase{"CrashBySignal",
                  {Fixture("crash.sh")},
                  Maze(),
                  3,
                  "The robot stopped: killed by signal 11 (Segmentation fault)."},
        FaultCase{"FloodsWithoutReading",
                  {Fixture("flood.sh")},
                  Maze(),
                  3,
                  "The robot wrote a line that is not in the protocol: \"flood\"."},
        FaultCase{"ClosesItsInput",
                  {Fixture("closed_input.sh")},
                  Maze(),
                  3,
                  "The robot closed its standard input."},
        FaultCase{"ClosesItsInputAfterASense",
                  {Fixture("closes_input_later.sh")},
                  Maze(),
                  3,
                  "The robot closed its standard input."},
        FaultCase{
            "LineWithoutEnd",
            {"/usr/bin/python3", Fixture("endless_line.py")},
            Maze(),
            3,
            "The robot wrote a line longer than 4096 bytes: \"" + std::string(80, 'a') + "...\"."},
        // Its standard error goes with the faults of a program that ended
        // alone: not with the time limit.
        FaultCase{"ThinksAloudAndNeverMoves",
                  {Fixture("thinks_aloud.sh")},
                  Maze(),
                  3,
                  "The robot did not answer within 1 second."},
        FaultCase{"ClosesItsOutput",
                  {Fixture("closed_output.sh")},
                  Maze(),
                  3,
                  "The robot closed its standard output.\nno more answers"},
        FaultCase{"ChildHoldsThePipe",
                  {Fixture("holds_pipe.sh")},
                  Maze(),
                  3,
                  "The robot stopped: exit status 0."},
        FaultCase{"IgnoresThePoliteSignal",
                  {Fixture("ignores_term.sh")},
                  Maze(),
                  3,
                  "The robot did not answer within 1 second."}),
    [](const testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

// The parent of `pid`, from the field after its state in /proc/PID/stat.
pid_t ParentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  char state = 0;
  pid_t parent = 0;
  fields >> state >> parent;
  return parent;
}

TEST(ChildProcessTest, DescendantsThatLeaveTheGroupAreEndedToo) {
  // "child": the robot's own child in a session of its own; "orphan": one
  // whose parent ended, which comes back to this process.
  for (const std::string mode : {"child", "orphan"}) {
    const std::size_t descriptors = OpenDescriptors();
    pid_t group = 0;
    pid_t descendant = 0;
    {
      ChildProcess robot({Fixture("setsid_child.py"), mode});
      group = robot.Pid();
      robot.Write(HelloLine());
      const std::string ready = ReadLine(robot, Clock::now() + 10s);
      ASSERT_TRUE(ready.starts_with("ready ")) << ready;
      descendant = std::stoi(ready.substr(6));
      EXPECT_EQ(::getsid(descendant), mode == "child" ? descendant : ::getpgid(descendant));
      EXPECT_NE(::getpgid(descendant), group) << mode;
      EXPECT_EQ(ParentOf(descendant), mode == "child" ? group : ::getpid()) << mode;
      EndProgram(robot, true);
    }
    EXPECT_TRUE(GroupGone(group)) << mode;
    EXPECT_TRUE(ProcessGone(descendant)) << mode;
    EXPECT_EQ(OpenDescriptors(), descriptors) << mode;
  }
  ExpectTheNextRobotRuns();
}

TEST(ChildProcessTest, SaysWhyAProgramCannotBeStarted) {
  const struct {
    std::string program;
    std::string message;
  } cases[] = {
      {"no-such-robot-anywhere",
       "The robot cannot be started: no-such-robot-anywhere: No such file or directory."},
      {Fixture("missing.py"),
       "The robot cannot be started: " + Fixture("missing.py") + ": No such file or directory."},
      // Not handed to a shell, as execvp would.
      {Fixture("no_interpreter"),
       "The robot cannot be started: " + Fixture("no_interpreter") + ": Exec format error."},
      {Fixture("not_executable.sh"),
       "The robot cannot be started: " + Fixture("not_executable.sh") + ": Permission denied."},
      {KESTRUNE_ROBOT_FIXTURES,
       "The robot cannot be started: " KESTRUNE_ROBOT_FIXTURES ": Permission denied."},
  };
  const std::size_t descriptors = OpenDescriptors();
  for (const auto& c : cases) {
    try {
      ChildProcess child({c.program});
      ADD_FAILURE() << c.program << " started";
    } catch (const StartError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(ChildProcessTest, FindsAProgramOnThePathAsExecvpDoes) {
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path != nullptr ? old_path : "";
  ::setenv("PATH", (std::string(KESTRUNE_ROBOT_FIXTURES) + ":" + saved).c_str(), 1);
  const Outcome run = Drive({"steady.sh"}, Maze(), 1);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(run.fault, "");
  EXPECT_EQ(run.name, "steady");
}

// What /proc says of a process: its open descriptors and its signal masks.
std::vector<std::string> DescriptorsOf(pid_t pid) {
  std::vector<std::string> names;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* dir = ::opendir(folder.c_str()); dir != nullptr) {
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string StatusField(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return line.substr(field.size() + 2);
  }
  return "";
}

// Whether `pid` is blocked in a sleep system call.
bool Sleeping(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long call = -1;
  file >> call;
  return call == SYS_clock_nanosleep || call == SYS_nanosleep;
}

TEST(ChildProcessTest, ARobotGetsThreeDescriptorsAndDefaultSignals) {
  // A descriptor left without close-on-exec, a blocked and an ignored signal:
  // none of them may reach the robot.
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 0);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigset_t old_mask;
  ::sigprocmask(SIG_BLOCK, &usr1, &old_mask);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_usr2 {};
  ::sigaction(SIGUSR2, &ignore, &old_usr2);

  ChildProcess robot({Fixture("hang.sh")});
  ChildProcess other({Fixture("hang.sh")});  // started beside it, as parallel jobs are
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGUSR2, &old_usr2, nullptr);
  ::close(leaked);
  for (ChildProcess* child : {&robot, &other}) {
    child->Write(HelloLine());
    const std::string ready = ReadLine(*child, Clock::now() + 10s);
    EXPECT_EQ(ready, "ready\n");
    // The shell holds its script open until `exec sleep` replaces it, and
    // the loader its libraries while sleep starts: counted once it sleeps.
    const std::vector<std::string> standard = {"0", "1", "2"};
    for (const auto until = Clock::now() + 10s; !Sleeping(child->Pid()) && Clock::now() < until;) {
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(DescriptorsOf(child->Pid()), standard);
    EXPECT_EQ(StatusField(child->Pid(), "SigBlk"), "0000000000000000");
    // glibc's posix_spawn leaves its own two internal signals (32 and 33)
    // ignored, which every glibc program takes back at its start.
    const std::uint64_t ignored = std::stoull(StatusField(child->Pid(), "SigIgn"), nullptr, 16);
    EXPECT_EQ(ignored & ~(std::uint64_t{3} << 31), 0u) << std::hex << ignored;
    EXPECT_EQ(::getpgid(child->Pid()), child->Pid());
  }
}

TEST(ChildProcessTest, ARobotThatStopsReadingNeverBlocksNorKillsTheWriter) {
  ChildProcess robot({Fixture("hang.sh")});
  robot.Write(HelloLine());
  EXPECT_EQ(ReadLine(robot, Clock::now() + 10s), "ready\n");
  const std::string megabyte(1 << 20, 's');
  robot.Write(megabyte);  // returns at once, with the rest queued
  EXPECT_TRUE(robot.WritePending());
  EXPECT_FALSE(robot.InputBroken());
  EndProgram(robot, true);

  // A robot that closed its input: the write fails with EPIPE, and neither
  // a SIGPIPE is left pending nor is SIGPIPE ignored in the process.
  ChildProcess closed({Fixture("closed_input.sh")});
  EXPECT_EQ(ReadLine(closed, Clock::now() + 10s), "ready\n");
  closed.Write("pass 1\n");
  EXPECT_TRUE(closed.InputBroken());
  EXPECT_EQ(closed.InputFd(), -1);
  sigset_t pending;
  ::sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  struct sigaction action {};
  ::sigaction(SIGPIPE, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
}

// Whether SIGPIPE is blocked in this thread.
bool SigpipeBlocked() {
  sigset_t mask;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, SIGPIPE) == 1;
}

TEST(ChildProcessTest, SigpipeIsHeldBackOnlyWhileTheThreadHasRobots) {
  // Once the last robot is gone, a write to a closed pipe of the program's
  // own (its output read by `head`) ends it again.
  ASSERT_FALSE(SigpipeBlocked());
  {
    auto first = std::make_unique<ChildProcess>(std::vector<std::string>{Fixture("hang.sh")});
    EXPECT_TRUE(SigpipeBlocked());
    {
      ChildProcess second({Fixture("hang.sh")});
      EXPECT_TRUE(SigpipeBlocked());
    }
    EXPECT_TRUE(SigpipeBlocked()) << "the first robot still lives";
    first.reset();
    EXPECT_FALSE(SigpipeBlocked());
  }
  // A thread that blocked it itself keeps it blocked.
  std::thread([] {
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &sigpipe, nullptr);
    { ChildProcess robot({Fixture("hang.sh")}); }
    EXPECT_TRUE(SigpipeBlocked());
  }).join();
}

TEST(ChildProcessTest, KeepsTheLastOfAChattyStandardError) {
  ChildProcess robot({Fixture("chatty.sh")});
  robot.Write(HelloLine());
  // The robot writes its log before it answers: drained as it comes, it
  // never blocks the robot.
  EXPECT_EQ(ReadLine(robot, Clock::now() + 10s), "ready steady\n");
  robot.Write(EndLine());
  robot.CloseInput();
  EXPECT_TRUE(robot.WaitForExit(Clock::now() + 10s));
  EndProgram(robot, true);
  EXPECT_EQ(robot.Exit(), (ChildExit{0, 0}));
  const std::string_view kept = robot.Errors().Kept();
  EXPECT_EQ(kept.size(), ErrorLog::KEPT_BYTES);
  EXPECT_EQ(robot.Errors().LeftOut() + kept.size(),
            204800u + std::string("steady: the end\n").size());
  EXPECT_NE(kept.find("chatty robot, thinking aloud\n"), std::string_view::npos);
  EXPECT_TRUE(kept.ends_with("steady: the end\n"));
}

}  // namespace
}  // namespace robot
