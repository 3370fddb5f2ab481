// The Transcript window: a window beside the main one, not modal, that shows
// the lines of the run's transcript as they come and saves the transcript.
#pragma once

#include <string>

#include "app/resource.h"
#include "app/run_transcript.h"
#include "platform/dialog.h"

class CTranscriptDlg final : public CDialog, private app::RunTranscript::Viewer {
 public:
  explicit CTranscriptDlg(app::RunTranscript& transcript);
  ~CTranscriptDlg() override;

  enum { IDD = IDD_TRANSCRIPT_DIALOG };

  // Shows the window in front of `owner`, made on first use; it stays until
  // the owner goes (Close and Escape only hide it).
  void Open(CWnd& owner);
  // The window goes, before its owner's does.
  void Close();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Return does nothing: there is no modal loop to end.
  void OnOK() override;
  // Escape, the close box and Close hide the window, and activate its owner.
  void OnCancel() override;

  afx_msg void OnClickedSave();
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  void OnTranscriptBegun() override;
  void OnTranscriptLine(const std::string& line) override;
  // The last line shown, and Save only once there is something to save.
  void ShowEnd();

  app::RunTranscript& m_Transcript;
  CWnd* m_Owner = nullptr;
  CListBox m_Lines;
  CButton m_SaveButton;
};
