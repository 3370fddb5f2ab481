// kestrune-sim --robot: the example flood-fill program against the built-in
// robot, the faults of a program in the JSON, the log and the exit status,
// and the ending of every robot when the runner is told to end.
#include <gtest/gtest.h>

#include <signal.h>     // kill
#include <sys/prctl.h>  // PR_SET_CHILD_SUBREAPER
#include <sys/wait.h>   // waitpid
#include <unistd.h>     // fork, execv

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/maze_generator.h"
#include "csv/ofstream.h"
#include "files/maze_file.h"
#include "runner/generate.h"
#include "tests/runner/json.h"
#include "tests/support/child_process.h"
#include "tests/support/robot_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

using test_support::Fixture;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

test_support::CapturedOutcome Sim(std::vector<std::string> args) {
  args.insert(args.begin(), KESTRUNE_SIM);
  return test_support::RunCaptured(args);
}

class RunnerRobotTest : public ::testing::Test {
 protected:
  std::string WriteMaze(const std::string& name, const core::Grid& maze) {
    csv::ofstream writer;
    files::WriteMaze(writer, maze);
    const std::string path = temp_ / name;
    test_support::WriteBytes(path, writer.contents());
    return path;
  }
  std::string Open(const std::string& name) {
    core::Grid maze;
    maze.fill(core::CELL_OPEN);
    return WriteMaze(name, maze);
  }

  test_support::TempDir temp_;
};

// Whether the built-in robot's run of `line` ever stood on an obstacle or
// off the board: there the protocol ends a program's run, so the two differ.
bool SteppedOntoAnObstacle(const testjson::Value& run) {
  const auto& rows = run["maze"].array();
  for (const char* pass : {"pass1_path", "pass2_path"}) {
    for (const testjson::Value& cell : run[pass].array()) {
      const std::int64_t x = cell[0].integer();
      const std::int64_t y = cell[1].integer();
      if (x < 0 || x > 15 || y < 0 || y > 15) return true;
      if (rows[static_cast<std::size_t>(y)].string()[static_cast<std::size_t>(x)] == '1')
        return true;
    }
  }
  return false;
}

TEST_F(RunnerRobotTest, TheFloodFillExampleRunsAsTheBuiltInRobotDoes) {
  std::vector<std::string> mazes;
  std::map<std::string, bool> start_blocked;
  for (std::uint32_t number = 1; number <= 200; ++number) {
    const std::uint32_t seed = runner::MazeSeed(1812, number);
    core::Grid maze =
        number % 3 == 0 ? core::GenerateMaze(core::MazeKind::Corridors, seed)
                        : core::GenerateMaze(core::MazeKind::Scatter, seed, 0.1 * (1 + number % 4));
    // Files a user made by hand: an obstacle on the start cell itself, where
    // the robot stands at first, or on the goal.
    if (number % 5 == 0) maze[core::CellIndex(core::START_CELL)] = core::CELL_OBSTACLE;
    if (number % 23 == 0) maze[core::CellIndex(core::GOAL_CELL)] = core::CELL_OBSTACLE;
    const std::string name = runner::MazeFileName(number, 200);
    mazes.push_back(WriteMaze(name, maze));
    start_blocked[mazes.back()] = number % 5 == 0;
  }
  std::vector<std::string> built_in_args = {"--max-ticks", "2000", "--weights-dir",
                                            temp_ / "built_in"};
  std::vector<std::string> program_args = {
      "--max-ticks",   "2000",
      "--robot",       "python3 " KESTRUNE_EXAMPLE_ROBOTS "/flood_fill.py",
      "--weights-dir", temp_ / "program"};
  built_in_args.insert(built_in_args.end(), mazes.begin(), mazes.end());
  program_args.insert(program_args.end(), mazes.begin(), mazes.end());
  const test_support::CapturedOutcome built_in = Sim(built_in_args);
  const test_support::CapturedOutcome program = Sim(program_args);
  const std::vector<std::string> expected = Lines(built_in.out);
  const std::vector<std::string> lines = Lines(program.out);
  ASSERT_EQ(expected.size(), mazes.size()) << built_in.err;
  ASSERT_EQ(lines.size(), mazes.size()) << program.err;

  int compared = 0;
  int compared_start_blocked = 0;
  for (std::size_t i = 0; i < mazes.size(); ++i) {
    const testjson::Value run = testjson::Parser(expected[i]).ParseDocument();
    if (SteppedOntoAnObstacle(run)) continue;
    ++compared;
    if (start_blocked[mazes[i]]) ++compared_start_blocked;
    const std::string kept = ",\"robot_error\":null}";
    ASSERT_GE(lines[i].size(), kept.size());
    EXPECT_EQ(lines[i].substr(lines[i].size() - kept.size()), kept) << mazes[i];
    EXPECT_EQ(lines[i].substr(0, lines[i].size() - kept.size()) + "}", expected[i]) << mazes[i];
    const std::string name = std::filesystem::path(mazes[i]).stem().string() + ".wei";
    EXPECT_EQ(test_support::ReadBytes(temp_ / ("program/" + name)),
              test_support::ReadBytes(temp_ / ("built_in/" + name)))
        << "the map of " << mazes[i];
  }
  EXPECT_GE(compared, 160) << "most mazes are walked the same way";
  EXPECT_GE(compared_start_blocked, 20) << "among them files with an obstacle on the start";
}

TEST_F(RunnerRobotTest, AProgramsFaultIsItsLinesRobotErrorWithItsLogAndStatus3) {
  const std::string a = Open("a.maze");
  const std::string b = Open("b.maze");
  const test_support::CapturedOutcome out = Sim({"--robot", Fixture("early_exit.sh"), a, b});
  EXPECT_EQ(out.status, 3) << out.err;
  const std::vector<std::string> lines = Lines(out.out);
  ASSERT_EQ(lines.size(), 2u);
  testjson::Parser parser(lines[0]);
  const testjson::Value run = parser.ParseDocument();
  EXPECT_EQ(parser.top_level_keys.back(), "robot_error");
  EXPECT_EQ(run["robot_error"].string(), "The robot stopped: exit status 3.\ngiving up");
  EXPECT_FALSE(run["completed"].boolean());
  EXPECT_EQ(run["ticks"].integer(), 0);
  // Each maze's log after it, in file order, its lines after the file's name.
  EXPECT_EQ(out.err, a + ": giving up\n" + b + ": giving up\n");
  const test_support::CapturedOutcome summed =
      Sim({"--summary", "--robot", Fixture("early_exit.sh"), a, b});
  EXPECT_NE(summed.err.find("kestrune-sim: 2 mazes: 0 completed, 0 at the tick limit, 2 failed "
                            "by the robot, 0 unreadable\n"),
            std::string::npos)
      << summed.err;

  // A program that keeps the protocol: robot_error is null, and with a file
  // that cannot be read too, that status comes first.
  const test_support::CapturedOutcome fine =
      Sim({"--robot", Fixture("corner.sh"), a, temp_ / "missing.maze"});
  EXPECT_EQ(fine.status, 1);
  ASSERT_EQ(Lines(fine.out).size(), 1u);
  const testjson::Value done = testjson::Parser(Lines(fine.out)[0]).ParseDocument();
  EXPECT_TRUE(done["robot_error"].is_null());
  EXPECT_TRUE(done["completed"].boolean());
  EXPECT_EQ(done["pass1_ticks"].integer(), 24);
}

TEST_F(RunnerRobotTest, TimeLimitsFaultsAndProgramsThatCannotStart) {
  const std::string a = Open("a.maze");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string robot_error;  // of the one line; none when no line
    std::string err;          // the start of standard error
  };
  const Case cases[] = {
      {"a hang, with its limit",
       {"--robot", Fixture("hang.sh"), "--robot-timeout", "200", a},
       3,
       "The robot did not answer within 200 milliseconds.",
       ""},
      {"a move off the board",
       {"--robot", Fixture("blind_up.sh"), a},
       3,
       "The robot ran off the board at column 0, row -1.",
       ""},
      {"a program that is not there",
       {"--robot", "/nonexistent/robot", a},
       3,
       "",
       "kestrune-sim: The robot cannot be started: /nonexistent/robot: No such file or "
       "directory.\n"},
      {"a command a shell could not split",
       {"--robot", "'open", a},
       1,
       "",
       "kestrune-sim: --robot takes a command with its quotes closed and no backslash at its "
       "end, not ''open'\n"},
      {"an empty command",
       {"--robot", "", a},
       1,
       "",
       "kestrune-sim: --robot takes a command that is not empty, not ''\n"},
      {"a limit without a robot",
       {"--robot-timeout", "200", a},
       1,
       "",
       "kestrune-sim: --robot-timeout needs --robot\n"},
  };
  for (const Case& c : cases) {
    const test_support::CapturedOutcome out = Sim(c.args);
    EXPECT_EQ(out.status, c.status) << c.what << ": " << out.err;
    const std::vector<std::string> lines = Lines(out.out);
    if (c.robot_error.empty()) {
      EXPECT_TRUE(lines.empty()) << c.what;
      EXPECT_EQ(out.err.substr(0, c.err.size()), c.err) << c.what;
    } else {
      ASSERT_EQ(lines.size(), 1u) << c.what;
      EXPECT_EQ(testjson::Parser(lines[0]).ParseDocument()["robot_error"].string(), c.robot_error)
          << c.what;
    }
  }
}

TEST_F(RunnerRobotTest, JobsGiveTheSameOutputAsOneJob) {
  std::vector<std::string> args = {"--robot", Fixture("corner.sh")};
  for (int i = 0; i < 12; ++i) args.push_back(Open("m" + std::to_string(i) + ".maze"));
  args.push_back(Open("last.maze"));
  std::vector<std::string> one = args;
  one.insert(one.begin(), {"--jobs", "1"});
  std::vector<std::string> four = args;
  four.insert(four.begin(), {"--jobs", "4"});
  const test_support::CapturedOutcome a = Sim(one);
  const test_support::CapturedOutcome b = Sim(four);
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, a.status);
  EXPECT_EQ(b.out, a.out);
  EXPECT_EQ(b.err, a.err);
  EXPECT_EQ(Lines(a.out).size(), 13u);
}

TEST_F(RunnerRobotTest, SigtermToTheRunnerEndsEveryRobotFirst) {
  const std::string pids = temp_ / "pids";
  // A time limit longer than the test: the robots hang until the signal.
  const std::vector<std::string> args = {
      KESTRUNE_SIM,   "--jobs=2",    "--robot-timeout=600000", "--robot", Fixture("writes_pid.sh"),
      Open("a.maze"), Open("b.maze")};
  // The robots come back to this process once the runner is gone, to be
  // reaped here.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
  const pid_t runner = ::fork();
  ASSERT_GE(runner, 0);
  if (runner == 0) {
    ::setenv("KESTRUNE_PID_FILE", pids.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // Both robots have started and hang, each waiting for its move. The file
  // may also name the program as it was started once and ended at once, to
  // see that it can be started: only the living count.
  std::vector<pid_t> robots;
  for (int i = 0; i < 400 && robots.size() < 2; ++i) {
    std::this_thread::sleep_for(50ms);
    robots.clear();
    std::ifstream in(pids);
    for (pid_t pid; in >> pid;) {
      if (::kill(pid, 0) == 0) robots.push_back(pid);
    }
  }
  if (robots.size() != 2) ::kill(runner, SIGKILL);  // nothing left running
  ASSERT_EQ(robots.size(), 2u);
  ASSERT_EQ(::kill(runner, SIGTERM), 0);
  int raw = 0;
  ASSERT_EQ(::waitpid(runner, &raw, 0), runner);
  EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM) << "it ends by the signal, as ever";
  // Killed before the runner ended; reaped by whoever is their parent now.
  for (const pid_t robot : robots) {
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
      while (::waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      gone = ::kill(robot, 0) == -1 && errno == ESRCH;
      if (!gone) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(gone) << "robot " << robot;
  }
}

}  // namespace

namespace {

// The processes whose command line names `folder`: a robot's, in the
// sandbox or not, started from a copy of the fixtures there.
std::vector<pid_t> ProcessesOf(const std::string& folder) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline");
    const std::string cmdline((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (cmdline.find(folder) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

bool NoneLeft(const std::string& folder) {
  for (int i = 0; i < 100; ++i) {
    if (ProcessesOf(folder).empty()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

}  // namespace

TEST_F(RunnerRobotTest, SandboxWithoutBubblewrapFailsBeforeAnyMaze) {
  ASSERT_EQ(::setenv("KESTRUNE_TESTING_NO_BUBBLEWRAP", "1", 1), 0);
  const test_support::CapturedOutcome out =
      Sim({"--sandbox", "--robot", Fixture("corner.sh"), Open("a.maze")});
  ::unsetenv("KESTRUNE_TESTING_NO_BUBBLEWRAP");
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err,
            "kestrune-sim: The sandbox needs bwrap, which is not installed: install Debian's "
            "package bubblewrap.\n");
}

// Hostile robots run in the sandbox: each is held, ends with its message
// where it has one, leaves no process behind, and the next run works.
TEST_F(RunnerRobotTest, HostileRobotsInTheSandboxAreHeldAndLeaveNothing) {
  if (!std::filesystem::exists("/usr/bin/bwrap")) GTEST_SKIP() << "bubblewrap is not installed";
  // A folder of the robots' own, so that their processes are known by it.
  const std::string robots = temp_ / "robots";
  std::filesystem::copy(KESTRUNE_ROBOT_FIXTURES, robots);
  const std::string outside = temp_ / "outside";
  test_support::WriteBytes(temp_ / "secret", "the teacher's secret\n");
  const std::string maze = Open("a.maze");
  const struct {
    const char* comment;
    std::vector<std::string> robot;  // its words; the options before them
    std::vector<std::string> options;
    std::string robot_error;  // the start of the message
  } cases[] = {
      {"writes outside its folder", {robots + "/writes_outside.sh", outside}, {}, ""},
      {"reads outside its folder", {robots + "/reads_outside.sh", temp_ / "secret"}, {}, ""},
      {"forks without end",
       {"/usr/bin/python3", robots + "/fork_bomb.py"},
       {"--robot-processes=16"},
       "The robot tried to run more than 16 processes at once."},
      {"allocates without end",
       {"/usr/bin/python3", robots + "/allocates.py"},
       {"--robot-memory=256"},
       "The robot used more than 256 MiB of memory."},
      {"kills its parent", {robots + "/kills_parent.sh"}, {}, ""},
      {"leaves a setsid grandchild",
       {"/usr/bin/python3", robots + "/setsid_child.py", "orphan"},
       {},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    std::string command;
    for (const std::string& word : c.robot) command += (command.empty() ? "" : " ") + word;
    std::vector<std::string> args = {"--sandbox", "--max-ticks=5"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--robot", command, maze});
    const test_support::CapturedOutcome out = Sim(args);
    const testjson::Value run = testjson::Parser(Lines(out.out).at(0)).ParseDocument();
    if (c.robot_error.empty()) {
      EXPECT_EQ(out.status, 2) << out.err;  // held to the tick limit
      EXPECT_TRUE(run["robot_error"].is_null()) << out.out;
    } else {
      EXPECT_EQ(out.status, 3) << out.err;
      EXPECT_TRUE(run["robot_error"].string().starts_with(c.robot_error)) << out.out;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_TRUE(NoneLeft(robots)) << "left: " << ProcessesOf(robots).size();
    const test_support::CapturedOutcome next =
        Sim({"--sandbox", "--robot", robots + "/corner.sh", maze});
    EXPECT_EQ(next.status, 0) << next.err;
  }
}

// The runner killed with no chance to end its robots: they end all the same.
TEST_F(RunnerRobotTest, SigkillToTheRunnerEndsItsRobots) {
  const std::string robots = temp_ / "robots";
  std::filesystem::copy(KESTRUNE_ROBOT_FIXTURES, robots);
  const bool sandbox = std::filesystem::exists("/usr/bin/bwrap");
  for (const bool in_sandbox : {false, sandbox}) {
    SCOPED_TRACE(in_sandbox ? "in the sandbox" : "outside");
    std::vector<std::string> args = {KESTRUNE_SIM,  "--jobs=2",           "--robot-timeout=600000",
                                     "--robot",     robots + "/waits.sh", Open("a.maze"),
                                     Open("b.maze")};
    if (in_sandbox) args.insert(args.begin() + 1, "--sandbox");
    const pid_t runner = ::fork();
    ASSERT_GE(runner, 0);
    if (runner == 0) {
      std::vector<char*> argv;
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    std::size_t running = 0;
    for (int i = 0; i < 400 && running < 2; ++i) {
      std::this_thread::sleep_for(50ms);
      running = 0;
      for (const pid_t pid : ProcessesOf(robots)) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
        std::string comm;
        in >> comm;
        if (comm == "waits.sh") ++running;
      }
    }
    ASSERT_EQ(::kill(runner, SIGKILL), 0);
    ASSERT_EQ(::waitpid(runner, nullptr, 0), runner);
    EXPECT_EQ(running, 2u);
    EXPECT_TRUE(NoneLeft(robots)) << "left: " << ProcessesOf(robots).size();
    if (!in_sandbox && !sandbox) break;
  }
}

// A standard error of one single line longer than what is kept: its last
// bytes are the tail, after the count of those left out.
TEST_F(RunnerRobotTest, AStandardErrorOfOneLineKeepsItsTail) {
  const std::string maze = Open("a.maze");
  const test_support::CapturedOutcome out = Sim({"--robot", Fixture("one_line_errors.sh"), maze});
  EXPECT_EQ(out.status, 3);
  EXPECT_EQ(out.err, maze + ": [" + std::to_string(204801 - 65536) +
                         " bytes of the robot's standard error left out before what follows]\n" +
                         maze + ": " + std::string(65535, 'x') + "\n");
}
