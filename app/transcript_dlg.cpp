// The Transcript window: the view follows the transcript's lines, keeping as
// many as the transcript keeps, and Save writes the transcript whole.
#include "app/transcript_dlg.h"

#include "app/file_commands.h"

// clang-format off
BEGIN_MESSAGE_MAP(CTranscriptDlg, CDialog)
  ON_BN_CLICKED(IDC_TRANSCRIPT_SAVE, &CTranscriptDlg::OnClickedSave)
  ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

CTranscriptDlg::CTranscriptDlg(app::RunTranscript& transcript)
    : CDialog(IDD), m_Transcript(transcript) {}

CTranscriptDlg::~CTranscriptDlg() { Close(); }

void CTranscriptDlg::Open(CWnd& owner) {
  m_Owner = &owner;
  if (GetSafeHwnd() == nullptr) {
    Create(IDD, &owner);
    return;
  }
  ShowWindow(SW_SHOW);
}

void CTranscriptDlg::Close() { DestroyWindow(); }

void CTranscriptDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TRANSCRIPT_LINES, m_Lines);
  DDX_Control(pDX, IDC_TRANSCRIPT_SAVE, m_SaveButton);
}

BOOL CTranscriptDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const std::string& line : m_Transcript.Lines()) m_Lines.AddString(line.c_str());
  ShowEnd();
  m_Transcript.SetViewer(this);
  return TRUE;
}

void CTranscriptDlg::OnOK() {}

void CTranscriptDlg::OnCancel() {
  ShowWindow(SW_HIDE);
  // The keyboard goes back to the window it was opened from.
  if (m_Owner != nullptr) m_Owner->ShowWindow(SW_SHOW);
}

void CTranscriptDlg::OnDestroy() {
  m_Transcript.SetViewer(nullptr);
  CDialog::OnDestroy();
}

void CTranscriptDlg::OnClickedSave() { app::OnClickedSaveTranscript(*this, m_Transcript.Text()); }

void CTranscriptDlg::OnTranscriptBegun() {
  m_Lines.ResetContent();
  ShowEnd();
}

void CTranscriptDlg::OnTranscriptLine(const std::string& line) {
  m_Lines.AddString(line.c_str());
  if (m_Lines.GetCount() > static_cast<int>(app::RunTranscript::MAX_LINES)) m_Lines.DeleteString(0);
  ShowEnd();
}

void CTranscriptDlg::ShowEnd() {
  if (const int count = m_Lines.GetCount(); count > 0) m_Lines.SetTopIndex(count - 1);
  m_SaveButton.EnableWindow(m_Transcript.Begun() ? TRUE : FALSE);
}
