// The Robot dialog and its check of a program.
#include "app/robot_dlg.h"

#include <utility>

#include "robot/protocol.h"

namespace {

constexpr const char* kHint =
    "The program gets what the robot senses on its standard input and answers with its moves "
    "on its standard output.";
constexpr const char* kChecking = "Starting the robot and waiting for it to say it is ready\u2026";

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CRobotDlg, CDialogEx)
  ON_BN_CLICKED(IDC_ROBOT_BUILT_IN, &CRobotDlg::OnClickedKind)
  ON_BN_CLICKED(IDC_ROBOT_PROGRAM, &CRobotDlg::OnClickedKind)
END_MESSAGE_MAP()
// clang-format on

CRobotDlg::CRobotDlg(CWnd* pParent, app::RobotLink& link, std::string command)
    : CDialogEx(IDD, pParent), m_Link(link), m_Command(std::move(command)) {}

void CRobotDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ROBOT_BUILT_IN, m_BuiltInButton);
  DDX_Control(pDX, IDC_ROBOT_PROGRAM, m_ProgramButton);
  DDX_Control(pDX, IDC_ROBOT_COMMAND, m_CommandEdit);
  DDX_Control(pDX, IDC_ROBOT_STATUS, m_Status);
  DDX_Control(pDX, IDOK, m_OkButton);
}

BOOL CRobotDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  const bool program = !m_Command.empty();
  (program ? m_ProgramButton : m_BuiltInButton).SetCheck(BST_CHECKED);
  m_CommandEdit.SetWindowText(m_Command.c_str());
  ShowChecking(false);
  return TRUE;
}

void CRobotDlg::OnClickedKind() { ShowChecking(false); }

void CRobotDlg::ShowChecking(bool checking) {
  m_Checking = checking;
  const bool program = m_ProgramButton.GetCheck() == BST_CHECKED;
  m_BuiltInButton.EnableWindow(checking ? FALSE : TRUE);
  m_ProgramButton.EnableWindow(checking ? FALSE : TRUE);
  m_CommandEdit.EnableWindow(program && !checking ? TRUE : FALSE);
  m_OkButton.EnableWindow(checking ? FALSE : TRUE);
  m_Status.SetWindowText(checking ? kChecking : program ? kHint : "");
}

void CRobotDlg::OnOK() {
  if (m_Checking) return;
  if (m_BuiltInButton.GetCheck() == BST_CHECKED) {
    m_Command.clear();
    m_Name.clear();
    CDialogEx::OnOK();
    return;
  }
  std::string command;
  m_CommandEdit.GetWindowText(command);
  if (!m_Link.StartCommand(*this, command, m_CheckModel,
                           [this](const robot::Outcome& outcome) { OnCheckOutcome(outcome); }))
    return;
  m_Command = command;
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
