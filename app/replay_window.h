// The Replay window: play, pause, a step back or forward and a slider over
// the steps of a recorded run, which the main dialog's board shows. A window
// of its own beside the main dialog, so that the dialog keeps its layout.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/replay_controller.h"
#include "app/resource.h"
#include "platform/dialog.h"

// The play timer of the Replay window.
inline constexpr UINT_PTR REPLAY_TIMER_ID = 10001;

class CReplayDlg : public CDialog {
 public:
  // What the window asks of the dialog that shows the replay; all three are
  // given.
  struct Host {
    std::function<void(const robot::ReplayState&)> show;  // a step to show
    std::function<UINT()> interval;                       // the pace of play, in ms
    // The user closed the window; called from inside its handler, so the
    // host ends the replay later, never from the call.
    std::function<void()> closed;
  };

  CReplayDlg(CWnd& owner, std::unique_ptr<app::ReplayController> controller, Host host);
  ~CReplayDlg() override;

  enum { IDD = IDD_REPLAY_DIALOG };

  // Shows the window, without a modal loop, beside its owner's, at step 0;
  // false when it cannot be made. Destroyed with the object, which goes
  // before the owner's window does.
  bool Create();

  const app::ReplayController& GetController() const { return *m_Controller; }
  bool IsPlaying() const { return m_Playing; }
  // The id SetTimer answered for the play timer; 0 while none runs.
  UINT_PTR GetTimerId() const { return m_TimerId; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Return does not close the window; Escape and the close box do.
  void OnOK() override {}
  void OnCancel() override;

  afx_msg void OnClickedPlay();
  afx_msg void OnClickedBack();
  afx_msg void OnClickedForward();
  afx_msg LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  // Shows `step` on the host's board, the slider and the status line.
  void ShowStep(std::uint64_t step);
  void SetPlaying(bool playing);

  CWnd& m_Owner;
  std::unique_ptr<app::ReplayController> m_Controller;
  Host m_Host;
  bool m_Playing = false;
  UINT_PTR m_TimerId = 0;
  UINT m_TimerInterval = 0;
  CButton m_PlayButton;
  CButton m_BackButton;
  CButton m_ForwardButton;
  CSliderCtrl m_Slider;
  CWnd m_Status;
};
