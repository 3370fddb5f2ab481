// The Replay window's controls and its play timer, over the replay's steps.
#include "app/replay_window.h"

#include <algorithm>
#include <climits>  // INT_MAX
#include <string>
#include <utility>

#include "platform/extensions.h"

// clang-format off
BEGIN_MESSAGE_MAP(CReplayDlg, CDialog)
  ON_BN_CLICKED(IDC_REPLAY_PLAY, &CReplayDlg::OnClickedPlay)
  ON_BN_CLICKED(IDC_REPLAY_BACK, &CReplayDlg::OnClickedBack)
  ON_BN_CLICKED(IDC_REPLAY_FORWARD, &CReplayDlg::OnClickedForward)
  ON_MESSAGE(WM_HSCROLL, &CReplayDlg::OnHScroll)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

CReplayDlg::CReplayDlg(CWnd& owner, std::unique_ptr<app::ReplayController> controller, Host host)
    : CDialog(IDD, &owner),
      m_Owner(owner),
      m_Controller(std::move(controller)),
      m_Host(std::move(host)) {}

CReplayDlg::~CReplayDlg() { DestroyWindow(); }

bool CReplayDlg::Create() {
  if (!CDialog::Create(IDD, &m_Owner)) return false;
  platform::PlaceBeside(*this, m_Owner);
  return true;
}

void CReplayDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_REPLAY_PLAY, m_PlayButton);
  DDX_Control(pDX, IDC_REPLAY_BACK, m_BackButton);
  DDX_Control(pDX, IDC_REPLAY_FORWARD, m_ForwardButton);
  DDX_Control(pDX, IDC_REPLAY_SLIDER, m_Slider);
  DDX_Control(pDX, IDC_REPLAY_STATUS, m_Status);
}

BOOL CReplayDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // A slider holds an int; a run of more steps than that is not made.
  m_Slider.SetRange(0, static_cast<int>(std::min<std::uint64_t>(m_Controller->Steps(), INT_MAX)));
  m_Slider.SetPageSize(10);
  ShowStep(0);
  return TRUE;
}

void CReplayDlg::OnCancel() {
  SetPlaying(false);
  m_Host.closed();
}

void CReplayDlg::ShowStep(std::uint64_t step) {
  const robot::ReplayState& state = m_Controller->MoveTo(step);
  const std::uint64_t at = m_Controller->Step();
  m_Slider.SetPos(static_cast<int>(std::min<std::uint64_t>(at, INT_MAX)));
  m_Status.SetWindowText(m_Controller->Status().c_str());
  m_BackButton.EnableWindow(at > 0 ? TRUE : FALSE);
  m_ForwardButton.EnableWindow(at < m_Controller->Steps() ? TRUE : FALSE);
  m_Host.show(state);
}

void CReplayDlg::SetPlaying(bool playing) {
  m_Playing = playing;
  m_PlayButton.SetWindowText(playing ? "Pause" : "Play");
  if (!playing) {
    if (m_TimerId != 0) KillTimer(m_TimerId);
    m_TimerId = 0;
    return;
  }
  m_TimerInterval = m_Host.interval();
  m_TimerId = SetTimer(REPLAY_TIMER_ID, m_TimerInterval, nullptr);
  if (m_TimerId == 0) SetPlaying(false);  // no timer, no play
}

void CReplayDlg::OnClickedPlay() {
  if (m_Playing) {
    SetPlaying(false);
    return;
  }
  // Played to its end, a replay plays again from the start.
  if (m_Controller->Step() >= m_Controller->Steps()) ShowStep(0);
  SetPlaying(true);
}

// A step by hand pauses the play.
void CReplayDlg::OnClickedBack() {
  SetPlaying(false);
  if (m_Controller->Step() > 0) ShowStep(m_Controller->Step() - 1);
}

void CReplayDlg::OnClickedForward() {
  SetPlaying(false);
  ShowStep(m_Controller->Step() + 1);
}

LRESULT CReplayDlg::OnHScroll(WPARAM, LPARAM) {
  ShowStep(static_cast<std::uint64_t>(std::max(m_Slider.GetPos(), 0)));
  return 0;
}

void CReplayDlg::OnTimer(UINT_PTR nIDEvent) {
  if (m_TimerId == 0 || nIDEvent != m_TimerId) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  ShowStep(m_Controller->Step() + 1);
  if (m_Controller->Step() >= m_Controller->Steps()) {
    SetPlaying(false);
  } else if (m_Host.interval() != m_TimerInterval) {
    SetPlaying(true);  // the Speed chosen meanwhile
  }
}

void CReplayDlg::OnDestroy() {
  if (m_TimerId != 0) KillTimer(m_TimerId);
  m_TimerId = 0;
  CDialog::OnDestroy();
}
