// The Robot dialog: the built-in robot, or a program of the user's, to drive
// the runs. A program is started and must say that it is ready before the
// dialog takes it.
#pragma once

#include <string>

#include "app/resource.h"
#include "app/robot_link.h"
#include "core/model.h"
#include "platform/dialog.h"

namespace app {

// The robot the Robot dialog chose, as the settings keep it.
struct RobotChoice {
  std::string command;  // empty: the built-in robot
  StartPlace place;
};
// From the application's settings; the built-in robot, outside the sandbox,
// when there is no application or nothing is kept.
RobotChoice LoadRobotChoice();
// Into the application's settings; the built-in robot and no sandbox leave
// no entry of their own.
void SaveRobotChoice(const RobotChoice& choice);

}  // namespace app

class CRobotDlg : public CDialogEx {
 public:
  // `command` is the program's command, empty for the built-in robot, kept
  // with its `place`; the check runs through the main window's `link`.
  CRobotDlg(CWnd* pParent, app::RobotLink& link, std::string command, app::StartPlace place = {});

  enum { IDD = IDD_ROBOT_DIALOG };

  // After IDOK: the command chosen (empty: the built-in robot), where it
  // runs, and the name the program gave when it said it was ready. A
  // command is kept with the folder it was chosen in: the one the file
  // came from with Browse…, Kestrune's working folder for one typed anew.
  const std::string& GetCommand() const { return m_Command; }
  const app::StartPlace& GetPlace() const { return m_Place; }
  const std::string& GetRobotName() const { return m_Name; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // OK takes the built-in robot at once, a program once it is ready.
  void OnOK() override;
  // Cancel also ends a check in progress.
  void OnCancel() override;

  afx_msg void OnClickedKind();
  // Chooses the program file: it takes the place of the command's program
  // word (the interpreter's words stay), and its folder is the robot's.
  afx_msg void OnClickedBrowse();

  DECLARE_MESSAGE_MAP()

 private:
  void OnCheckOutcome(const robot::Outcome& outcome);
  // The controls as they are while a check runs, or not.
  void ShowChecking(bool checking);

  app::RobotLink& m_Link;
  std::string m_Command;
  app::StartPlace m_Place;
  std::string m_BrowsedFolder;  // the folder of the file Browse… chose last
  std::string m_Name;
  bool m_Checking = false;
  core::Model m_CheckModel{};  // what a check's program maps goes nowhere
  CButton m_BuiltInButton;
  CButton m_ProgramButton;
  CEdit m_CommandEdit;
  CButton m_BrowseButton;
  CButton m_SandboxButton;
  CWnd m_Status;
  CButton m_OkButton;
};
