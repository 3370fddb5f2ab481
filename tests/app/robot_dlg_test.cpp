// The Robot dialog: its texts read whole in both dialogs at any scale,
// Browse… takes a program file and its folder, a command runs in the folder
// it was chosen in wherever Kestrune is started later, and "Run it in a
// sandbox" is kept, refused in words without bubblewrap and runs the robot
// in the sandbox with it.
#include "app/robot_dlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>  // setenv

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/kestrune_app.h"
#include "app/kestrune_dlg.h"
#include "platform/testing/accessibility.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "platform/testing/layout.h"
#include "platform/testing/settings.h"
#include "robot/sandbox.h"
#include "tests/support/robot_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::seams::FileDialogAnswer;
using platform::seams::MessageBoxAnswer;
using test_support::Fixture;
using test_support::TempDir;

// A robot that says where it runs: its working folder and its home as its
// name, then reads to the end.
constexpr const char* kWhereAmI =
    "#!/bin/sh\nread -r hello\necho \"ready $(pwd) $HOME\"\nwhile read -r line; do :; done\n";

void WriteScript(const std::string& path, const std::string& text) {
  test_support::WriteBytes(path, text);
  fs::permissions(path, fs::perms::owner_all);
}

// The working folder is `folder` while the object lives.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const fs::path& folder) : m_previous(fs::current_path()) {
    fs::current_path(folder);
  }
  ~ScopedWorkingFolder() { fs::current_path(m_previous); }
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  fs::path m_previous;
};

// An environment variable set while the object lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_previous = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() { ::setenv(m_name, m_previous.c_str(), 1); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* m_name;
  std::string m_previous;
};

// One start of the program, with `in_robot_dialog` run in the Robot dialog
// opened from its window (none: the dialog is not opened) and `in_window`
// in the window after it; what its settings file holds then.
std::string RunProgram(const std::function<void(CDialog&)>& in_robot_dialog,
                       const std::function<void(CKestruneDlg&)>& in_window = nullptr) {
  CKestruneApp app;
  platform::seams::RunInNextDialog([&](CDialog& dialog) {
    auto& dlg = dynamic_cast<CKestruneDlg&>(dialog);
    if (in_robot_dialog) {
      platform::seams::RunInNextDialog(in_robot_dialog);
      platform::seams::ClickControl(dlg, IDC_ROBOT);
    }
    if (in_window) in_window(dlg);
    platform::seams::CloseWindow(dlg);
  });
  EXPECT_EQ(app.InitInstance(), FALSE);
  const std::string file = platform::seams::ProfileFile(app);
  return fs::exists(file) ? test_support::ReadBytes(file) : std::string();
}

// OK, then the event loop until the check is over; the name the program gave.
std::string TakeProgram(CDialog& robot) {
  platform::seams::ClickControl(robot, IDOK);
  auto& dlg = dynamic_cast<CRobotDlg&>(robot);
  EXPECT_TRUE(
      platform::seams::ProcessEventsUntil([&] { return !platform::seams::IsOpen(robot); }, 10s))
      << "the program was not taken";
  return dlg.GetRobotName();
}

// Whether the control lies inside the dialog's client area.
bool Inside(CWnd& dialog, const platform::seams::ControlInfo& control) {
  const platform::seams::WindowInfo window = platform::seams::Window(dialog);
  return control.rect.left >= 0 && control.rect.top >= 0 &&
         control.rect.right <= window.client_width && control.rect.bottom <= window.client_height;
}

// Run once at the default scale and once more, by CTest, at twice it.
TEST(RobotDialogLayout, NoTextOfEitherDialogIsCutAndEveryControlStaysInside) {
  if (const char* scale = std::getenv("QT_SCALE_FACTOR"); scale != nullptr) {
    // The scale truly took effect: the window's pixels are the scale's.
    CKestruneDlg main;
    platform::seams::ScopedDialog shown(main);
    EXPECT_EQ(platform::seams::GrabClient(main).width,
              std::atoi(scale) * platform::seams::Window(main).client_width);
  }
  app::RobotLink link;
  CKestruneDlg main;
  CRobotDlg robot(nullptr, link, "python3 dfs.py");
  for (CDialog* dialog : std::vector<CDialog*>{&main, &robot}) {
    platform::seams::ScopedDialog shown(*dialog);
    for (const platform::seams::ControlInfo& control : platform::seams::Controls(*dialog)) {
      // The main dialog's push buttons have the sizes its layout gives them.
      if (dialog != &main || control.kind != platform::ControlKind::PushButton) {
        EXPECT_TRUE(platform::seams::TextFits(*dialog, control.id))
            << '"' << control.text << "\" is cut";
      }
      if (control.id != IDC_BOARD) {
        EXPECT_TRUE(Inside(*dialog, control)) << '"' << control.text << "\" leaves the dialog";
      }
    }
  }
  // The help line reads in full, and so does the line of a check.
  platform::seams::ScopedDialog shown(robot);
  EXPECT_EQ(platform::seams::Control(robot, IDC_ROBOT_STATUS).text.rfind("The program gets", 0),
            0u);
  EXPECT_TRUE(platform::seams::TextFits(robot, IDC_ROBOT_STATUS));
  EXPECT_EQ(platform::seams::Control(robot, IDC_ROBOT_COMMAND_LABEL).text, "Command:");
}

TEST(RobotDialog, ControlsOfAProgramAreOnlyForAProgramAndReachedByTabAndAssistiveTechnology) {
  app::RobotLink link;
  CRobotDlg robot(nullptr, link, "");
  platform::seams::ScopedDialog shown(robot);
  for (const int id : {IDC_ROBOT_COMMAND, IDC_ROBOT_BROWSE, IDC_ROBOT_SANDBOX})
    EXPECT_FALSE(platform::seams::Control(robot, id).enabled) << id;
  platform::seams::ClickControl(robot, IDC_ROBOT_PROGRAM);
  for (const int id : {IDC_ROBOT_COMMAND, IDC_ROBOT_BROWSE, IDC_ROBOT_SANDBOX})
    EXPECT_TRUE(platform::seams::Control(robot, id).enabled) << id;
  const std::vector<int> order = platform::seams::TabOrder(robot);
  // Tab enters the radio buttons at the checked one.
  const std::vector<int> expected = {
      IDC_ROBOT_PROGRAM, IDC_ROBOT_COMMAND, IDC_ROBOT_BROWSE, IDC_ROBOT_SANDBOX, IDOK, IDCANCEL};
  EXPECT_EQ(order, expected);

  // Named by their texts, the command by its label, and driven by their
  // actions as a click drives them.
  using platform::seams::Accessible;
  EXPECT_EQ(Accessible(robot, IDC_ROBOT_COMMAND).labelled_by, std::vector<std::string>{"Command:"});
  EXPECT_EQ(Accessible(robot, IDC_ROBOT_BROWSE).name, "Browse\u2026");
  EXPECT_EQ(Accessible(robot, IDC_ROBOT_SANDBOX).name, "Run it in a sandbox");
  ASSERT_TRUE(platform::seams::DoAccessibleAction(robot, IDC_ROBOT_SANDBOX,
                                                  platform::seams::kToggleAction));
  EXPECT_TRUE(Accessible(robot, IDC_ROBOT_SANDBOX).checked);
  FileDialogAnswer cancelled(std::nullopt);
  ASSERT_TRUE(
      platform::seams::DoAccessibleAction(robot, IDC_ROBOT_BROWSE, platform::seams::kPressAction));
  EXPECT_TRUE(cancelled.Wait()) << "Browse… opens the file dialog";
}

TEST(RobotDialog, BrowseTakesTheProgramFileInPlaceOfTheCommandsProgram) {
  TempDir folder;
  const std::string file = folder / "my walker.sh";
  WriteScript(file, kWhereAmI);
  const struct {
    std::string typed;
    std::string after;
  } cases[] = {
      // Nothing typed: the file alone, quoted as a shell reads it back.
      {"", "'" + file + "'"},
      // An interpreter alone: the file after it.
      {"sh", "sh '" + file + "'"},
      // The interpreter's words stay; its program file is replaced.
      {"sh -e old.sh --fast", "sh -e '" + file + "' --fast"},
      // A program run directly is replaced.
      {"./old --fast", "'" + file + "' --fast"},
      // An interpreter given its code inline, or a module: the file alone.
      {"python3 -c 'print(1)'", "'" + file + "'"},
      {"python3 -m walker", "'" + file + "'"},
  };
  for (const auto& c : cases) {
    app::RobotLink link;
    CRobotDlg robot(nullptr, link, c.typed);
    platform::seams::ScopedDialog shown(robot);
    platform::seams::ClickControl(robot, IDC_ROBOT_PROGRAM);
    const FileDialogAnswer chosen(file);
    platform::seams::ClickControl(robot, IDC_ROBOT_BROWSE);
    ASSERT_TRUE(chosen.Answered());
    EXPECT_EQ(platform::seams::Control(robot, IDC_ROBOT_COMMAND).text, c.after) << c.typed;
  }
  // Cancelled, it changes nothing.
  app::RobotLink link;
  CRobotDlg robot(nullptr, link, "sh old.sh");
  platform::seams::ScopedDialog shown(robot);
  const FileDialogAnswer cancelled(std::nullopt);
  platform::seams::ClickControl(robot, IDC_ROBOT_BROWSE);
  EXPECT_EQ(platform::seams::Control(robot, IDC_ROBOT_COMMAND).text, "sh old.sh");
}

TEST(RobotDialog, ACommandRunsInTheFolderItWasChosenInWhereverKestruneStartsLater) {
  TempDir chosen_in;
  TempDir browsed_in;
  TempDir elsewhere;
  WriteScript(chosen_in / "where.sh", kWhereAmI);
  WriteScript(browsed_in / "where.sh", kWhereAmI);
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  {
    // Typed with a relative path in one folder...
    const ScopedWorkingFolder working(chosen_in.path());
    RunProgram([&](CDialog& robot) {
      platform::seams::ClickControl(robot, IDC_ROBOT_PROGRAM);
      platform::seams::TypeText(robot, IDC_ROBOT_COMMAND, "sh where.sh");
      EXPECT_EQ(TakeProgram(robot), chosen_in.path().string() + " " + home);
    });
  }
  {
    // ...it runs there when Kestrune starts in another, and is named by its
    // file until it answers.
    const ScopedWorkingFolder working(elsewhere.path());
    RunProgram(nullptr, [&](CKestruneDlg& dlg) {
      EXPECT_EQ(platform::seams::Window(dlg).title, "Robot: where.sh");
      platform::seams::ClickControl(dlg, IDC_START);
      ASSERT_NE(dlg.GetProgram(), nullptr);
      robot::ProgramRobot* program = dlg.GetProgram();
      EXPECT_TRUE(platform::seams::ProcessEventsUntil([&] { return program->IsReady(); }, 10s));
      EXPECT_EQ(program->Name(), chosen_in.path().string() + " " + home);
      platform::seams::ClickControl(dlg, IDC_STOP);
    });
    // The kept command taken again keeps its folder; a file chosen with
    // Browse… runs in its own.
    RunProgram([&](CDialog& robot) {
      EXPECT_EQ(TakeProgram(robot), chosen_in.path().string() + " " + home);
    });
    RunProgram([&](CDialog& robot) {
      const FileDialogAnswer file(browsed_in / "where.sh");
      platform::seams::ClickControl(robot, IDC_ROBOT_BROWSE);
      EXPECT_EQ(TakeProgram(robot), browsed_in.path().string() + " " + home);
      EXPECT_EQ(dynamic_cast<CRobotDlg&>(robot).GetPlace().folder, browsed_in.path().string());
    });
  }
}

TEST(RobotDialog, KeepsAFolderOnlyWithAProgramAndTheSandboxOnlyWhenTicked) {
  TempDir folder;
  WriteScript(folder / "where.sh", kWhereAmI);
  const ScopedWorkingFolder working(folder.path());
  const std::string program = RunProgram([&](CDialog& robot) {
    platform::seams::ClickControl(robot, IDC_ROBOT_PROGRAM);
    platform::seams::TypeText(robot, IDC_ROBOT_COMMAND, "./where.sh");
    TakeProgram(robot);
  });
  EXPECT_NE(program.find("Robot=./where.sh"), std::string::npos) << program;
  EXPECT_NE(program.find("RobotFolder=" + folder.path().string()), std::string::npos) << program;
  EXPECT_EQ(program.find("RobotSandbox"), std::string::npos) << program;
  // Back to the built-in robot: the settings hold what they held before
  // any robot was chosen.
  const std::string built_in = RunProgram([&](CDialog& robot) {
    platform::seams::ClickControl(robot, IDC_ROBOT_BUILT_IN);
    platform::seams::ClickControl(robot, IDOK);
  });
  EXPECT_EQ(built_in.find("Robot"), std::string::npos) << built_in;
}

TEST(RobotDialog, TheSandboxIsKeptRefusedInWordsWithoutBubblewrapAndRunsTheRobotInIt) {
  TempDir folder;
  TempDir elsewhere;
  WriteScript(folder / "where.sh", kWhereAmI);
  const std::string where = "./where.sh";
  TempDir empty;
  {
    const ScopedWorkingFolder working(folder.path());
    RunProgram([&](CDialog& robot) {
      EXPECT_FALSE(platform::seams::Control(robot, IDC_ROBOT_SANDBOX).checked) << "off at first";
      platform::seams::ClickControl(robot, IDC_ROBOT_PROGRAM);
      platform::seams::TypeText(robot, IDC_ROBOT_COMMAND, where);
      platform::seams::ClickControl(robot, IDC_ROBOT_SANDBOX);
      {
        // Where bubblewrap cannot be found, the dialog says so and stays.
        const ScopedVariable path("PATH", empty.path().string());
        MessageBoxAnswer refused;
        platform::seams::ClickControl(robot, IDOK);
        ASSERT_TRUE(refused.Answered());
        EXPECT_EQ(refused.Record().text,
                  "The sandbox needs bwrap, which is not installed: install Debian's package "
                  "bubblewrap.");
        EXPECT_EQ(refused.Record().caption, "Robot error");
        EXPECT_TRUE(platform::seams::IsOpen(robot));
        EXPECT_TRUE(platform::seams::Control(robot, IDOK).enabled);
      }
      platform::seams::ClickControl(robot, IDCANCEL);
    });
    try {
      robot::FindBubblewrap();
    } catch (const robot::SandboxError& e) {
      GTEST_SKIP() << e.what();
    }
    RunProgram([&](CDialog& robot) {
      EXPECT_FALSE(platform::seams::Control(robot, IDC_ROBOT_SANDBOX).checked) << "not kept";
      platform::seams::ClickControl(robot, IDC_ROBOT_PROGRAM);
      platform::seams::TypeText(robot, IDC_ROBOT_COMMAND, where);
      platform::seams::ClickControl(robot, IDC_ROBOT_SANDBOX);
      // Inside, the robot's folder is its own and its home the sandbox's.
      EXPECT_EQ(TakeProgram(robot),
                folder.path().string() + " " + std::string(robot::SANDBOX_HOME));
    });
  }
  // Kept, and found in its folder from wherever Kestrune starts.
  const ScopedWorkingFolder working(elsewhere.path());
  RunProgram([&](CDialog& robot) {
    EXPECT_TRUE(platform::seams::Control(robot, IDC_ROBOT_SANDBOX).checked) << "kept";
    EXPECT_EQ(TakeProgram(robot), folder.path().string() + " " + std::string(robot::SANDBOX_HOME));
  });
  RunProgram([&](CDialog& robot) {
    platform::seams::ClickControl(robot, IDC_ROBOT_SANDBOX);
    EXPECT_EQ(TakeProgram(robot).rfind(folder.path().string() + " /", 0), 0u);
  });
  RunProgram([&](CDialog& robot) {
    EXPECT_FALSE(platform::seams::Control(robot, IDC_ROBOT_SANDBOX).checked) << "off, kept";
    platform::seams::ClickControl(robot, IDCANCEL);
  });
}

}  // namespace
