// A robot program in the window: it drives whole runs with both boxes, its
// faults and its time limit end the run in a box, the window never waits on
// it, Stop and the close box end it and everything it started, and the Robot
// dialog chooses it once it says it is ready.
#include <gtest/gtest.h>

#include <signal.h>  // kill

#include <unistd.h>  // getpid, getppid

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>  // sigabbrev_np
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/kestrune_app.h"
#include "app/kestrune_dlg.h"
#include "app/robot_dlg.h"
#include "core/board.h"
#include "platform/extensions.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "robot/sandbox.h"
#include "tests/support/robot_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using platform::seams::BoxIcon;
using platform::seams::MessageBoxAnswer;

using test_support::Fixture;

// Neither the group nor anything of it is left, not even a zombie.
bool GroupGone(pid_t group) { return ::kill(-group, 0) == -1 && errno == ESRCH; }

class RobotWindowTest : public ::testing::Test {
 protected:
  void Show(const std::string& command) {
    dlg_.SetRobotCommand(command);
    ASSERT_TRUE(platform::seams::ShowDialog(dlg_));
  }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  bool Enabled(int id) { return platform::seams::Control(dlg_, id).enabled; }
  const core::Model& Model() const { return dlg_.GetModel(); }

  // One step timer message, then the event loop until the program's answer
  // has been taken (or the run ended); false when none came in time.
  bool Step() {
    platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
    return platform::seams::ProcessEventsUntil([&] { return !dlg_.GetRun().Asked(); }, 10s);
  }
  // Steps until the armed box was answered; the steps it took, -1 if never.
  int StepUntil(const MessageBoxAnswer& box, int limit = 100) {
    for (int step = 1; step <= limit; ++step) {
      if (!Step()) return -1;
      if (box.Answered()) return step;
    }
    return -1;
  }

  // The step timer ticks only when the test says, so that no real tick
  // comes while an answer is awaited; the link's own timers run.
  platform::seams::TimersByHand by_hand_;
  CKestruneDlg dlg_;
};

TEST_F(RobotWindowTest, AProgramDrivesAWholeRunWithBothBoxes) {
  Show(Fixture("corner.sh"));
  EXPECT_EQ(platform::seams::Window(dlg_).title, "Robot: corner.sh") << "its file's name at first";
  platform::seams::ClickControl(dlg_, IDC_START);
  EXPECT_TRUE(core::Running(Model()));
  EXPECT_FALSE(Enabled(IDC_ROBOT)) << "no other robot is chosen during a run";

  MessageBoxAnswer first;
  EXPECT_EQ(StepUntil(first), 24);
  EXPECT_EQ(first.Record().text, "Maze solved! Next is showing the optimized path!");
  EXPECT_EQ(platform::seams::Window(dlg_).title, "Robot: corner walker") << "the name it gave";
  MessageBoxAnswer second;
  EXPECT_EQ(StepUntil(second), 24);
  EXPECT_EQ(second.Record().text, "The optimized path is completed!");
  EXPECT_EQ(Model().RobotCell, core::GOAL_CELL);
  EXPECT_TRUE(Enabled(IDC_START));
  EXPECT_TRUE(Enabled(IDC_ROBOT));
}

TEST_F(RobotWindowTest, AMoveIntoAnObstacleEndsTheRunInABoxAndLeavesTheMaze) {
  Show(Fixture("blind_up.sh"));
  platform::seams::ResizeClient(dlg_, 700, 480);
  platform::seams::MouseDown(dlg_, 160 + 15, 12 * 30 + 15);  // an obstacle at (0, 12)
  platform::seams::MouseUp(dlg_, 160 + 15, 12 * 30 + 15);
  const core::Grid maze = Model().MazeGrid;
  platform::seams::ClickControl(dlg_, IDC_START);
  MessageBoxAnswer fault;
  EXPECT_EQ(StepUntil(fault), 3);
  EXPECT_EQ(fault.Record().text, "The robot ran into an obstacle at column 0, row 12.");
  EXPECT_EQ(fault.Record().caption, "Robot error");
  EXPECT_EQ(fault.Record().icon, BoxIcon::Critical);
  EXPECT_EQ(Model().RobotCell, (core::Cell{0, 13})) << "where it stood";
  EXPECT_EQ(Model().MazeGrid, maze);
  EXPECT_FALSE(core::Running(Model()));
  EXPECT_TRUE(Enabled(IDC_START));
  EXPECT_FALSE(Enabled(IDC_STOP));
}

TEST_F(RobotWindowTest, AFaultsBoxSaysTheMistakeBehindItAfterItsFirstSentence) {
  Show(Fixture("shouts.sh"));
  platform::seams::ClickControl(dlg_, IDC_START);
  MessageBoxAnswer fault;
  EXPECT_EQ(StepUntil(fault), 1);
  EXPECT_EQ(fault.Record().text,
            "The robot wrote a line that is not in the protocol: \"UP\". It differs from \"up\" "
            "only by case: the protocol's words are lower case, and a line has no spaces at its "
            "ends.");
  EXPECT_EQ(fault.Record().caption, "Robot error");
}

TEST_F(RobotWindowTest, AHangingProgramNeverHoldsTheWindowAndStopEndsItAtOnce) {
  Show(Fixture("ignores_term.sh"));
  platform::seams::ClickControl(dlg_, IDC_START);
  ASSERT_NE(dlg_.GetProgram(), nullptr);
  const pid_t group = dlg_.GetProgram()->Process().Pid();
  platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  EXPECT_TRUE(dlg_.GetRun().Asked());
  platform::seams::ProcessEvents(100ms);
  EXPECT_TRUE(dlg_.GetRun().Asked()) << "it thinks, and the window goes on";

  platform::seams::ClickControl(dlg_, IDC_STOP);
  EXPECT_FALSE(core::Running(Model())) << "Stop ends the wait at once";
  EXPECT_TRUE(Enabled(IDC_START));
  // It ignores its closed input and the polite signal: the forced one ends it.
  EXPECT_TRUE(platform::seams::ProcessEventsUntil([&] { return GroupGone(group); }, 10s));

  // The next run starts a new program.
  platform::seams::ClickControl(dlg_, IDC_START);
  ASSERT_NE(dlg_.GetProgram(), nullptr);
  EXPECT_NE(dlg_.GetProgram()->Process().Pid(), group);
  platform::seams::ClickControl(dlg_, IDC_STOP);
}

TEST_F(RobotWindowTest, AProgramThatKeepsWritingButNeverMovesMeetsItsTimeLimit) {
  Show(Fixture("thinks_aloud.sh"));
  platform::seams::ClickControl(dlg_, IDC_START);
  MessageBoxAnswer fault;
  EXPECT_EQ(StepUntil(fault, 1), 1);
  EXPECT_EQ(fault.Record().text.rfind("The robot did not answer within 2 seconds.", 0), 0u)
      << fault.Record().text;
  EXPECT_FALSE(core::Running(Model()));
}

TEST_F(RobotWindowTest, AProgramThatCannotBeStartedIsSaidAndNoRunBegins) {
  Show("/nonexistent/robot --fast");
  MessageBoxAnswer refused;
  platform::seams::ClickControl(dlg_, IDC_START);
  ASSERT_TRUE(refused.Answered());
  EXPECT_EQ(refused.Record().text,
            "The robot cannot be started: /nonexistent/robot: No such file or directory.");
  EXPECT_FALSE(core::Running(Model()));
  EXPECT_TRUE(Enabled(IDC_START));
}

// Closing is tested on the modal dialog, as the program runs it.
TEST(RobotWindowClose, ClosingTheWindowDuringARunEndsTheProgramAndWhatItStarted) {
  pid_t group = 0;
  pid_t descendant = 0;  // in a session of its own, its parent gone
  const platform::seams::TimersByHand by_hand;
  {
    CKestruneDlg dlg;
    dlg.SetRobotCommand(Fixture("setsid_child.py") + " orphan");
    platform::seams::RunModal(dlg, [&] {
      platform::seams::ClickControl(dlg, IDC_START);
      robot::ProgramRobot* program = dlg.GetProgram();
      ASSERT_NE(program, nullptr);
      group = program->Process().Pid();
      platform::seams::DeliverTimer(dlg, SOLVER_TIMER_ID);
      EXPECT_TRUE(platform::seams::ProcessEventsUntil([&] { return program->IsReady(); }, 10s));
      descendant = std::stoi(program->Name());
      platform::seams::CloseWindow(dlg);
    });
  }
  ASSERT_NE(group, 0);
  ASSERT_NE(descendant, 0);
  EXPECT_TRUE(GroupGone(group));
  EXPECT_TRUE(::kill(descendant, 0) == -1 && errno == ESRCH) << "the descendant that left";
}

// Where a window run by a death test writes its robot's group for the test:
// a file named after the test's process.
std::string GroupFile(pid_t test) {
  return (std::filesystem::temp_directory_path() / ("kestrune-group-" + std::to_string(test)))
      .string();
}

// Start, and once the program is ready the first question; the program,
// or null when it never got that far.
robot::ProgramRobot* StartAndAsk(CKestruneDlg& dlg) {
  platform::seams::ClickControl(dlg, IDC_START);
  robot::ProgramRobot* program = dlg.GetProgram();
  if (program == nullptr ||
      !platform::seams::ProcessEventsUntil([&] { return program->IsReady(); }, 10s))
    return nullptr;
  platform::seams::DeliverTimer(dlg, SOLVER_TIMER_ID);
  return dlg.GetRun().Asked() ? program : nullptr;
}

// The program as it runs, with a changed maze and a run whose robot hangs
// and ignores SIGTERM, sent `signal`; returns only if that did not end it.
void SignalDuringARun(int signal) {
  const platform::seams::TimersByHand by_hand;
  CKestruneApp app;
  platform::ProcessArguments() = {"--robot", Fixture("ignores_term.sh")};
  platform::seams::RunInNextDialog([&](CDialog& dialog) {
    auto& dlg = dynamic_cast<CKestruneDlg&>(dialog);
    platform::seams::ResizeClient(dlg, 700, 480);
    platform::seams::MouseDown(dlg, 160 + 45, 45);
    platform::seams::MouseUp(dlg, 160 + 45, 45);
    robot::ProgramRobot* program = StartAndAsk(dlg);
    if (program == nullptr) return;
    test_support::WriteBytes(GroupFile(::getppid()), std::to_string(program->Process().Pid()));
    ::kill(::getpid(), signal);
    platform::seams::ProcessEvents(10s);
  });
  app.InitInstance();
}

// Each signal that ends a program from its terminal or its session ends the
// window's robot and everything of it, asking nothing, then the program as
// the signal would; in a process of its own.
class RobotWindowDeathTest : public ::testing::TestWithParam<int> {};

TEST_P(RobotWindowDeathTest, AnEndingSignalEndsTheRobotThenTheProgramAsTheSignalWould) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int signal = GetParam();
  const std::string file = GroupFile(::getpid());
  std::filesystem::remove(file);
  EXPECT_EXIT(
      {
        SignalDuringARun(signal);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(signal), "");
  ASSERT_TRUE(std::filesystem::exists(file)) << "the run never asked its robot";
  const pid_t group = std::stoi(test_support::ReadBytes(file));
  std::filesystem::remove(file);
  EXPECT_TRUE(GroupGone(group));
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, RobotWindowDeathTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

// `root` and every process below it now, by their parents in /proc.
std::vector<pid_t> TreeOf(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> parents;  // (process, parent)
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    parents.emplace_back(std::stoi(name), parent);
  }
  std::vector<pid_t> tree = {root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [process, parent] : parents) {
      if (parent == tree[i]) tree.push_back(process);
    }
  }
  return tree;
}

// The process is gone, or ended and not yet reaped.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'Z';
}

// The program as it runs, with a run whose robot answers nothing, killed by
// SIGKILL: outside the sandbox one that never reads again, so that only a
// signal ends it; inside, one with a child in a session of its own.
void KilledDuringARun(bool sandbox) {
  const platform::seams::TimersByHand by_hand;
  const std::string robot =
      sandbox ? Fixture("setsid_child.py") + " child" : Fixture("ignores_term.sh");
  CKestruneApp app;
  platform::seams::RunInNextDialog([&](CDialog& dialog) {
    auto& dlg = dynamic_cast<CKestruneDlg&>(dialog);
    platform::seams::RunInNextDialog([&](CDialog& choice) {
      platform::seams::ClickControl(choice, IDC_ROBOT_PROGRAM);
      platform::seams::TypeText(choice, IDC_ROBOT_COMMAND, robot);
      if (sandbox) platform::seams::ClickControl(choice, IDC_ROBOT_SANDBOX);
      platform::seams::ClickControl(choice, IDOK);
      platform::seams::ProcessEventsUntil([&] { return !platform::seams::IsOpen(choice); }, 10s);
    });
    platform::seams::ClickControl(dlg, IDC_ROBOT);
    robot::ProgramRobot* program = StartAndAsk(dlg);
    if (program == nullptr) return;
    std::string pids;
    for (const pid_t pid : TreeOf(program->Process().Pid())) pids += std::to_string(pid) + " ";
    test_support::WriteBytes(GroupFile(::getppid()), pids);
    ::kill(::getpid(), SIGKILL);
    platform::seams::ProcessEvents(10s);
  });
  app.InitInstance();
}

// Killed with no chance to end anything, the window leaves no robot behind:
// outside the sandbox the robot itself ends (a child it left may stay);
// inside, everything in the sandbox does.
class RobotWindowKilledDeathTest : public ::testing::TestWithParam<bool> {};

TEST_P(RobotWindowKilledDeathTest, NoRobotOutlivesTheWindowKilled) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const bool sandbox = GetParam();
  if (sandbox) {
    try {
      robot::FindBubblewrap();
    } catch (const robot::SandboxError& e) {
      GTEST_SKIP() << e.what();
    }
  }
  const std::string file = GroupFile(::getpid());
  std::filesystem::remove(file);
  EXPECT_EXIT(
      {
        KilledDuringARun(sandbox);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  ASSERT_TRUE(std::filesystem::exists(file)) << "the run never asked its robot";
  std::istringstream pids(test_support::ReadBytes(file));
  std::filesystem::remove(file);
  std::vector<pid_t> tree;
  for (pid_t pid = 0; pids >> pid;) tree.push_back(pid);
  // In the sandbox bubblewrap, the robot and its child.
  ASSERT_GE(tree.size(), sandbox ? 3u : 1u);
  for (std::size_t i = 0; i < (sandbox ? tree.size() : 1); ++i) {
    EXPECT_TRUE(platform::seams::ProcessEventsUntil([&] { return Ended(tree[i]); }, 10s))
        << "process " << i << " of " << tree.size();
  }
  // What is left is the test's to end: the child the robot left outside.
  for (const pid_t pid : tree) ::kill(pid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Places, RobotWindowKilledDeathTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "InTheSandbox" : "Outside");
                         });

// A script that answers the greeting only once `gate` exists, with `then`.
std::string GatedRobot(const test_support::TempDir& folder, const std::string& then) {
  const std::string path = folder / "gated.sh";
  test_support::WriteBytes(path, "#!/bin/sh\nread -r hello\nwhile [ ! -e " + folder / "gate" +
                                     " ]; do sleep 0.01; done\n" + then + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// --robot's program is checked at start as the Robot dialog checks one,
// while the window goes on.
TEST(RobotCommandLine, TheProgramIsCheckedAtStartWithoutHoldingTheWindow) {
  const struct {
    std::string then;   // what the program does once let through
    std::string title;  // the window's title then
    std::string box;    // the start of the box it gets; none when it is taken
  } cases[] = {
      {"echo 'ready gate keeper'\nwhile read -r line; do :; done", "Robot: gate keeper", ""},
      {"exit 4", "Robot: gated.sh", "The robot stopped: exit status 4"},
      {"echo up", "Robot: gated.sh", "The robot answered the greeting with \"up\""},
  };
  for (const auto& c : cases) {
    const test_support::TempDir folder;
    // Named by its program file, not by its interpreter, until it answers.
    const std::string command = "sh " + GatedRobot(folder, c.then);
    CKestruneApp app;
    platform::ProcessArguments() = {"--robot", command};
    platform::seams::RunInNextDialog([&](CDialog& dialog) {
      auto& dlg = dynamic_cast<CKestruneDlg&>(dialog);
      EXPECT_TRUE(
          platform::seams::ProcessEventsUntil([&] { return dlg.GetProgram() != nullptr; }, 10s))
          << "started without a Start";
      EXPECT_EQ(platform::seams::Window(dlg).title, "Robot: gated.sh");
      EXPECT_TRUE(platform::seams::Control(dlg, IDC_START).enabled) << "the window goes on";
      std::optional<MessageBoxAnswer> box;
      if (!c.box.empty()) box.emplace();
      test_support::WriteBytes(folder / "gate", "");
      if (box) {
        ASSERT_TRUE(box->Wait());
        EXPECT_EQ(box->Record().text.rfind(c.box, 0), 0u) << box->Record().text;
        EXPECT_EQ(box->Record().caption, "Robot error");
      } else {
        EXPECT_TRUE(platform::seams::ProcessEventsUntil(
            [&] { return platform::seams::Window(dlg).title == c.title; }, 10s));
      }
      EXPECT_EQ(platform::seams::Window(dlg).title, c.title);
      EXPECT_EQ(dlg.GetRobotCommand(), command) << "the command stays chosen";
      EXPECT_FALSE(core::Running(dlg.GetModel()));
      platform::seams::CloseWindow(dlg);
    });
    EXPECT_EQ(app.InitInstance(), FALSE);
    platform::ProcessArguments().clear();
  }
}

// The Robot dialog, run by the program's own application object so that the
// choice is kept in its settings.
TEST(RobotDialog, AProgramIsTakenOnceItSaysItIsReadyAndKeptForTheNextStart) {
  const std::string corner = Fixture("corner.sh");
  {
    CKestruneApp app;
    platform::seams::RunInNextDialog([&](CDialog& dialog) {
      auto& dlg = dynamic_cast<CKestruneDlg&>(dialog);
      EXPECT_EQ(platform::seams::Window(dlg).title, "") << "the built-in robot: no title";
      platform::seams::RunInNextDialog([&](CDialog& robot) {
        // A program that ends before it is ready is refused; the dialog stays.
        platform::seams::ClickControl(robot, IDC_ROBOT_PROGRAM);
        platform::seams::TypeText(robot, IDC_ROBOT_COMMAND, "false");
        MessageBoxAnswer refused;
        platform::seams::ClickControl(robot, IDOK);
        ASSERT_TRUE(refused.Wait());
        EXPECT_EQ(refused.Record().text.rfind("The robot stopped: exit status 1", 0), 0u)
            << refused.Record().text;
        EXPECT_TRUE(platform::seams::Control(robot, IDOK).enabled) << "it may be tried again";
        // One that keeps the protocol is taken once it said it was ready.
        platform::seams::TypeText(robot, IDC_ROBOT_COMMAND, corner);
        platform::seams::ClickControl(robot, IDOK);
        EXPECT_TRUE(platform::seams::ProcessEventsUntil(
            [&] { return dynamic_cast<CRobotDlg&>(robot).GetRobotName() == "corner walker"; },
            10s));
      });
      platform::seams::ClickControl(dlg, IDC_ROBOT);
      EXPECT_EQ(dlg.GetRobotCommand(), corner);
      EXPECT_EQ(platform::seams::Window(dlg).title, "Robot: corner walker");
      platform::seams::CloseWindow(dlg);
    });
    EXPECT_EQ(app.InitInstance(), FALSE);
  }
  {
    // --robot runs with another robot, and leaves the choice kept alone.
    CKestruneApp app;
    platform::ProcessArguments() = {"--robot", ""};
    platform::seams::RunInNextDialog([&](CDialog& dialog) {
      auto& dlg = dynamic_cast<CKestruneDlg&>(dialog);
      EXPECT_EQ(dlg.GetRobotCommand(), "") << "the built-in robot, for this start";
      EXPECT_EQ(platform::seams::Window(dlg).title, "");
      platform::seams::CloseWindow(dlg);
    });
    EXPECT_EQ(app.InitInstance(), FALSE);
    platform::ProcessArguments().clear();
  }
  {
    CKestruneApp app;
    platform::seams::RunInNextDialog([&](CDialog& dialog) {
      auto& dlg = dynamic_cast<CKestruneDlg&>(dialog);
      EXPECT_EQ(dlg.GetRobotCommand(), corner) << "the choice is kept";
      EXPECT_EQ(platform::seams::Window(dlg).title, "Robot: corner.sh");
      // Back to the built-in robot, which needs no check.
      platform::seams::RunInNextDialog([&](CDialog& robot) {
        EXPECT_EQ(platform::seams::Control(robot, IDC_ROBOT_COMMAND).text, corner);
        platform::seams::ClickControl(robot, IDC_ROBOT_BUILT_IN);
        platform::seams::ClickControl(robot, IDOK);
      });
      platform::seams::ClickControl(dlg, IDC_ROBOT);
      EXPECT_EQ(dlg.GetRobotCommand(), "");
      EXPECT_EQ(platform::seams::Window(dlg).title, "");
      platform::seams::CloseWindow(dlg);
    });
    EXPECT_EQ(app.InitInstance(), FALSE);
  }
}

}  // namespace
