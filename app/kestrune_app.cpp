// The application object's start-up: the library set-up calls in their
// order, then the main dialog, run modally on this function's stack.
#include "app/kestrune_app.h"

#include <signal.h>  // SIGINT, SIGTERM, SIGHUP

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/kestrune_dlg.h"
#include "cli/options.h"
#include "cli/robot_option.h"
#include "kestrune/version.h"
#include "platform/extensions.h"
#include "render/com_exception.h"
#include "robot/command.h"
#include "robot/protocol.h"

namespace {

constexpr const char* kUsage =
    "Usage: kestrune [--robot COMMAND] [FILE.maze | --replay TRANSCRIPT]\n"
    "Shows the maze robot, with the maze FILE.maze loaded when one is given.\n"
    "\n";

// What the command line asks for.
struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> robot;  // a robot program instead of the one chosen last
  std::optional<std::string> file;
  std::optional<std::string> replay;  // a transcript to play again
  std::string error;                  // empty when the command line is right
  std::string help_text;              // what --help prints
};

// At most one file; "--" makes the arguments after it file names.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::string robot;
  std::string replay;
  const std::vector<cli::Option> options = {
      {.name = "robot",
       .value = "COMMAND",
       .help = "run with this robot program (its words split as a shell splits them, "
               "and never run through one); '' for the built-in robot",
       .take = cli::RobotCommand(
           robot, cli::EmptyCommand::BuiltInRobot,
           [](std::string_view command) { return robot::SplitCommand(command).error.empty(); })},
      {.name = "replay",
       .value = "TRANSCRIPT",
       .help = "play the run a transcript holds again, on its maze, without its robot",
       .take = cli::Text(replay)},
      {.name = "help",
       .letter = 'h',
       .help = "show this help",
       .take = cli::Set(line.help),
       .ends = true},
      {.name = "version", .help = "show the version", .take = cli::Set(line.version), .ends = true},
  };
  const cli::Parsed parsed = cli::Parse(options, arguments);
  line.help_text = kUsage + cli::Help(options);
  line.error = parsed.error;
  if (line.error.empty() && parsed.operands.size() > 1) line.error = "more than one file";
  if (!parsed.operands.empty()) line.file = parsed.operands.front();
  if (std::find(parsed.given.begin(), parsed.given.end(), "robot") != parsed.given.end())
    line.robot = robot;
  if (std::find(parsed.given.begin(), parsed.given.end(), "replay") != parsed.given.end()) {
    line.replay = replay;
    // The transcript holds its own maze.
    if (line.error.empty() && line.file) line.error = "a maze file and --replay together";
  }
  return line;
}

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CKestruneApp, CWinApp)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()
// clang-format on

CKestruneApp::CKestruneApp() {
  m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CKestruneApp::~CKestruneApp() = default;

BOOL CKestruneApp::InitInstance() {
  const CommandLine line = ReadCommandLine(platform::ProcessArguments());
  if (!line.error.empty()) {
    std::fprintf(stderr, "kestrune: %s\n%s\n", line.error.c_str(),
                 cli::TryHelp("kestrune").c_str());
    PostQuitMessage(2);
    return FALSE;
  }
  if (line.help) {
    std::fputs(line.help_text.c_str(), stdout);
    return FALSE;
  }
  if (line.version) {
    std::printf("kestrune %s\n", kestrune::VERSION);
    return FALSE;
  }

  INITCOMMONCONTROLSEX InitCtrls{};
  InitCtrls.dwSize = sizeof(InitCtrls);
  InitCtrls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&InitCtrls);

  CWinApp::InitInstance();

  AfxEnableControlContainer();

  std::unique_ptr<CShellManager> pShellManager(new (std::nothrow) CShellManager);

  CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));

  SetRegistryKey("Local AppWizard-Generated Applications");

  // The signals that end a program from its terminal or session end the
  // window's robots first, asking nothing (not even about a changed maze),
  // then the program as the signal would. Made before the window, so that
  // a signal while it goes is raised again once its robots are ended.
  CKestruneDlg* window = nullptr;
  const platform::SignalWatch ending_signals({SIGINT, SIGTERM, SIGHUP}, [&window](int signal) {
    if (window != nullptr) window->EndRobots();
    platform::EndBySignal(signal);
  });
  {
    CKestruneDlg dlg;
    if (line.file) dlg.SetStartFile(*line.file);
    if (line.robot) dlg.SetRobotCommand(*line.robot, true);
    if (line.replay) dlg.SetReplayFile(*line.replay);
    m_pMainWnd = &dlg;
    window = &dlg;
    // Whether the dialog could be shown or was closed, the steps are the same.
    dlg.DoModal();
    window = nullptr;

    pShellManager.reset();
    ControlBarCleanUp();
  }
  m_pMainWnd = nullptr;  // the dialog is gone

  // No message loop of the application's own: the program ends here.
  return FALSE;
}

std::string CKestruneApp::DescribeException(std::exception_ptr error) const {
  try {
    std::rethrow_exception(error);
  } catch (const render::ComException& e) {
    char result[16];
    std::snprintf(result, sizeof result, "0x%08X", static_cast<std::uint32_t>(e.hr));
    return "Kestrune cannot draw the board and has to close.\n\nThe call " + e.text +
           " failed with the result " + result + ".";
  } catch (...) {
  }
  return platform::ExceptionText(error);
}

void CKestruneApp::ProcessWndProcException(std::exception_ptr error, UINT) {
  platform::EndWithError(DescribeException(error));
}
