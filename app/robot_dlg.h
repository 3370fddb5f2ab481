// The Robot dialog: the built-in robot, or a program of the user's, to drive
// the runs. A program is started and must say that it is ready before the
// dialog takes it.
#pragma once

#include <string>

#include "app/resource.h"
#include "app/robot_link.h"
#include "core/model.h"
#include "platform/dialog.h"

class CRobotDlg : public CDialogEx {
 public:
  // `command` is the program's command, empty for the built-in robot; the
  // check runs through the main window's `link`.
  CRobotDlg(CWnd* pParent, app::RobotLink& link, std::string command);

  enum { IDD = IDD_ROBOT_DIALOG };

  // After IDOK: the command chosen (empty: the built-in robot), and the
  // name the program gave when it said it was ready.
  const std::string& GetCommand() const { return m_Command; }
  const std::string& GetRobotName() const { return m_Name; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // OK takes the built-in robot at once, a program once it is ready.
  void OnOK() override;
  // Cancel also ends a check in progress.
  void OnCancel() override;

  afx_msg void OnClickedKind();

  DECLARE_MESSAGE_MAP()

 private:
  void OnCheckOutcome(const robot::Outcome& outcome);
  // The controls as they are while a check runs, or not.
  void ShowChecking(bool checking);

  app::RobotLink& m_Link;
  std::string m_Command;
  std::string m_Name;
  bool m_Checking = false;
  core::Model m_CheckModel{};  // what a check's program maps goes nowhere
  CButton m_BuiltInButton;
  CButton m_ProgramButton;
  CEdit m_CommandEdit;
  CWnd m_Status;
  CButton m_OkButton;
};
