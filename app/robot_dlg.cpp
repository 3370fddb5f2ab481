// The Robot dialog, its check of a program, and the choice as the settings
// keep it.
#include "app/robot_dlg.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/file_dialog.h"
#include "platform/winapp.h"
#include "robot/command.h"
#include "robot/robot_name.h"

#include "robot/protocol.h"

namespace {

constexpr const char* kHint =
    "The program gets what the robot senses on its standard input and answers with its moves "
    "on its standard output.";
constexpr const char* kChecking = "Starting the robot and waiting for it to say it is ready\u2026";
constexpr const char* kProgramFilter = "All files (*.*)|*.*|";

// Where the settings keep the choice, beside the window's own entries.
constexpr const char* kSettingsSection = "Settings";
constexpr const char* kRobotEntry = "Robot";
constexpr const char* kFolderEntry = "RobotFolder";
constexpr const char* kSandboxEntry = "RobotSandbox";

// A word as a shell reads it back as that one word: as it stands when it
// holds nothing a shell treats specially, else in single quotes.
std::string Quoted(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("_-./+,:@%=", c) != nullptr;
  });
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// `command` with `file` as its program: in place of its program file, or
// after an interpreter given alone; `file` alone for any other command.
std::string WithProgramFile(const std::string& command, const std::string& file) {
  std::vector<std::string> words = robot::SplitCommand(command).words;
  if (words.empty()) return Quoted(file);
  // An interpreter is told by the word it would take after it.
  const bool interpreter = robot::FindProgramWord({words.front(), "file"}).index == 1;
  const robot::ProgramWord program = robot::FindProgramWord(words);
  if (interpreter && program.index == 0) {
    // No program file of its own: the interpreter's code is inline.
    if (words.size() > 1) return Quoted(file);
    words.push_back(file);
  } else if (program.file) {
    words[program.index] = file;
  } else {
    return Quoted(file);
  }
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + Quoted(word);
  return joined;
}

std::string WorkingFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

}  // namespace

namespace app {

RobotChoice LoadRobotChoice() {
  RobotChoice choice;
  if (const CWinApp* app = AfxGetApp()) {
    choice.command = app->GetProfileString(kSettingsSection, kRobotEntry, "");
    if (!choice.command.empty())
      choice.place.folder = app->GetProfileString(kSettingsSection, kFolderEntry, "");
    choice.place.sandbox = app->GetProfileInt(kSettingsSection, kSandboxEntry, 0) == 1u;
  }
  return choice;
}

void SaveRobotChoice(const RobotChoice& choice) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return;
  const bool program = !choice.command.empty();
  app->WriteProfileString(kSettingsSection, kRobotEntry,
                          program ? choice.command.c_str() : nullptr);
  app->WriteProfileString(
      kSettingsSection, kFolderEntry,
      program && !choice.place.folder.empty() ? choice.place.folder.c_str() : nullptr);
  app->WriteProfileString(kSettingsSection, kSandboxEntry, choice.place.sandbox ? "1" : nullptr);
}

}  // namespace app

// clang-format off
BEGIN_MESSAGE_MAP(CRobotDlg, CDialogEx)
  ON_BN_CLICKED(IDC_ROBOT_BUILT_IN, &CRobotDlg::OnClickedKind)
  ON_BN_CLICKED(IDC_ROBOT_PROGRAM, &CRobotDlg::OnClickedKind)
  ON_BN_CLICKED(IDC_ROBOT_BROWSE, &CRobotDlg::OnClickedBrowse)
END_MESSAGE_MAP()
// clang-format on

CRobotDlg::CRobotDlg(CWnd* pParent, app::RobotLink& link, std::string command,
                     app::StartPlace place)
    : CDialogEx(IDD, pParent),
      m_Link(link),
      m_Command(std::move(command)),
      m_Place(std::move(place)) {}

void CRobotDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ROBOT_BUILT_IN, m_BuiltInButton);
  DDX_Control(pDX, IDC_ROBOT_PROGRAM, m_ProgramButton);
  DDX_Control(pDX, IDC_ROBOT_COMMAND, m_CommandEdit);
  DDX_Control(pDX, IDC_ROBOT_BROWSE, m_BrowseButton);
  DDX_Control(pDX, IDC_ROBOT_SANDBOX, m_SandboxButton);
  DDX_Control(pDX, IDC_ROBOT_STATUS, m_Status);
  DDX_Control(pDX, IDOK, m_OkButton);
}

BOOL CRobotDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  const bool program = !m_Command.empty();
  (program ? m_ProgramButton : m_BuiltInButton).SetCheck(BST_CHECKED);
  m_CommandEdit.SetWindowText(m_Command.c_str());
  m_SandboxButton.SetCheck(m_Place.sandbox ? BST_CHECKED : BST_UNCHECKED);
  ShowChecking(false);
  return TRUE;
}

void CRobotDlg::OnClickedKind() { ShowChecking(false); }

void CRobotDlg::OnClickedBrowse() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kProgramFilter,
                     this);
  if (dialog.DoModal() != IDOK) return;
  const std::string file = dialog.GetPathName();
  std::string command;
  m_CommandEdit.GetWindowText(command);
  m_CommandEdit.SetWindowText(WithProgramFile(command, file).c_str());
  m_BrowsedFolder = std::filesystem::path(file).parent_path().string();
}

void CRobotDlg::ShowChecking(bool checking) {
  m_Checking = checking;
  const bool program = m_ProgramButton.GetCheck() == BST_CHECKED;
  m_BuiltInButton.EnableWindow(checking ? FALSE : TRUE);
  m_ProgramButton.EnableWindow(checking ? FALSE : TRUE);
  const BOOL editable = program && !checking ? TRUE : FALSE;
  m_CommandEdit.EnableWindow(editable);
  m_BrowseButton.EnableWindow(editable);
  m_SandboxButton.EnableWindow(editable);
  m_OkButton.EnableWindow(checking ? FALSE : TRUE);
  m_Status.SetWindowText(checking ? kChecking : program ? kHint : "");
}

void CRobotDlg::OnOK() {
  if (m_Checking) return;
  m_Place.sandbox = m_SandboxButton.GetCheck() == BST_CHECKED;
  if (m_BuiltInButton.GetCheck() == BST_CHECKED) {
    m_Command.clear();
    m_Name.clear();
    CDialogEx::OnOK();
    return;
  }
  std::string command;
  m_CommandEdit.GetWindowText(command);
  // The kept command keeps its folder; a new one runs where it was chosen.
  app::StartPlace place = m_Place;
  if (!m_BrowsedFolder.empty()) {
    place.folder = m_BrowsedFolder;
  } else if (command != m_Command) {
    place.folder = WorkingFolder();
  }
  if (!m_Link.StartCommand(
          *this, command, m_CheckModel,
          [this](const robot::Outcome& outcome) { OnCheckOutcome(outcome); }, place))
    return;
  m_Command = command;
  m_Place = place;
  ShowChecking(true);
}

void CRobotDlg::OnCheckOutcome(const robot::Outcome& outcome) {
  if (outcome.kind == robot::Outcome::Kind::Nothing) return;
  const std::string name = m_Link.Current() != nullptr ? m_Link.Current()->Name() : "";
  m_Link.Finish(outcome.kind == robot::Outcome::Kind::Failed);
  if (outcome.kind == robot::Outcome::Kind::Ready) {
    m_Name = name;
    ShowChecking(false);
    CDialogEx::OnOK();
    return;
  }
  // Anything else before `ready` is a fault: a move or a map line out of
  // turn says so in its message too.
  ShowChecking(false);
  MessageBox(robot::WithHint(outcome.fault).c_str(), app::ROBOT_ERROR_CAPTION,
             MB_OK | MB_ICONERROR);
}

void CRobotDlg::OnCancel() {
  if (m_Checking) m_Link.Finish();
  m_Checking = false;
  CDialogEx::OnCancel();
}
