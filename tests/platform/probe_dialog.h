// A small dialog for the platform tests: its template and icon, registered
// as this test program's resources, and a dialog class that logs the
// messages its handlers receive. Included by one source file per program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/resources.h"
#include "tests/platform/depths_icon.h"
#include "tests/support/solid_icon.h"

namespace probe {

inline constexpr UINT IDD_PROBE = 200;
inline constexpr UINT IDD_FIXED = 201;  // no resizable frame, no caption
inline constexpr UINT IDI_PROBE = 300;
inline constexpr UINT IDI_DEPTHS = 301;  // each size in several depths
inline constexpr int IDC_ONE = 10;
inline constexpr int IDC_TWO = 11;
inline constexpr int IDC_ALPHA = 20;
inline constexpr int IDC_BETA = 21;
inline constexpr int IDC_GAMMA = 22;  // no tab stop

inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

inline constexpr platform::DialogItemTemplate kItems[] = {
    {platform::ControlKind::GroupBox, -1, "Group", 7, 7, 85, 58, kChild | BS_GROUPBOX},
    {platform::ControlKind::AutoRadioButton, IDC_ONE, "One", 15, 26, 57, 10,
     kChild | BS_AUTORADIOBUTTON},
    {platform::ControlKind::AutoRadioButton, IDC_TWO, "Two", 15, 42, 57, 10,
     kChild | BS_AUTORADIOBUTTON},
    {platform::ControlKind::PushButton, IDC_ALPHA, "Alpha", 7, 71, 50, 14, kChild | WS_TABSTOP},
    {platform::ControlKind::PushButton, IDC_BETA, "Beta", 7, 87, 50, 14, kChild | WS_TABSTOP},
    {platform::ControlKind::PushButton, IDC_GAMMA, "Gamma", 7, 105, 50, 14, kChild},
};

// clang-format off
inline constexpr platform::DialogTemplate kDialogs[] = {
    {IDD_PROBE, 0, 0, 401, 200,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SHELLFONT,
     WS_EX_APPWINDOW, "", "MS Shell Dlg", 8, 400, false, kItems},
    {IDD_FIXED, 0, 0, 100, 50, WS_POPUP | WS_VISIBLE | DS_SHELLFONT, 0, "Fixed", "MS Shell Dlg", 8,
     400, false, {}},
};
// clang-format on

// Opaque red.
inline const std::vector<unsigned char> kIconBytes = test_support::SolidIcon(0xFFFF0000u);
inline const std::vector<unsigned char> kDepthsBytes = DepthsIcon();
inline const platform::IconResource kIcons[] = {{IDI_PROBE, kIconBytes},
                                                {IDI_DEPTHS, kDepthsBytes}};
inline const platform::VersionResource kVersion = {"1.0.0.1", "Probe", "Probe.exe"};
inline const platform::ModuleResources kResources = {kDialogs, kIcons, &kVersion};
inline const platform::ResourceRegistration kRegistration{kResources};

// Logs what its handlers get; the base handlers do the default processing.
class CProbeDlg : public CDialogEx {
 public:
  explicit CProbeDlg(UINT id = IDD_PROBE) : CDialogEx(id) {}

  std::vector<std::string> log;
  int paints = 0;
  HICON icon = nullptr;  // drawn by every paint at (icon_x, icon_y) when set
  int icon_x = 0;
  int icon_y = 0;
  bool drew_icon = false;
  bool window_during_destroy = false;
  int end_in_init = 0;  // EndDialog code from OnInitDialog, when not 0

  // The next-to-last log entry, or the last when `back` is 1.
  const std::string& Last(std::size_t back = 1) const { return log.at(log.size() - back); }

  using CWnd::Default;

 protected:
  BOOL OnInitDialog() override {
    CDialogEx::OnInitDialog();
    log.push_back("init");
    if (end_in_init != 0) EndDialog(end_in_init);
    return TRUE;
  }
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy) { log.push_back(Format("size", nType, cx, cy)); }
  afx_msg void OnMouseMove(UINT nFlags, CPoint point) {
    log.push_back(Format("move", nFlags, point.x, point.y));
  }
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {
    log.push_back(Format("down", nFlags, point.x, point.y));
  }
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point) {
    log.push_back(Format("up", nFlags, point.x, point.y));
  }
  afx_msg void OnTimer(UINT_PTR nIDEvent) { log.push_back("timer " + std::to_string(nIDEvent)); }
  afx_msg void OnDestroy() {
    RECT client{};
    GetClientRect(&client);
    window_during_destroy = GetSafeHwnd() != nullptr && client.right > 0;
    log.push_back("destroy");
    CDialogEx::OnDestroy();
  }
  afx_msg void OnClickedOne() { log.push_back("click one"); }
  afx_msg void OnClickedTwo() { log.push_back("click two"); }
  afx_msg void OnClickedAlpha() { log.push_back("click alpha"); }
  afx_msg void OnClickedBeta() { log.push_back("click beta"); }
  afx_msg void OnClickedGamma() { log.push_back("click gamma"); }

  DECLARE_MESSAGE_MAP()

 private:
  static std::string Format(const char* what, UINT a, int b, int c) {
    return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
           std::to_string(c);
  }
};

inline void CProbeDlg::OnPaint() {
  CPaintDC dc(this);
  ++paints;
  if (icon != nullptr) drew_icon = DrawIcon(dc.GetSafeHdc(), icon_x, icon_y, icon) != FALSE;
}

// clang-format off
BEGIN_MESSAGE_MAP(CProbeDlg, CDialogEx)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_ONE, &CProbeDlg::OnClickedOne)
  ON_BN_CLICKED(IDC_TWO, &CProbeDlg::OnClickedTwo)
  ON_BN_CLICKED(IDC_ALPHA, &CProbeDlg::OnClickedAlpha)
  ON_BN_CLICKED(IDC_BETA, &CProbeDlg::OnClickedBeta)
  ON_BN_CLICKED(IDC_GAMMA, &CProbeDlg::OnClickedGamma)
END_MESSAGE_MAP()
// clang-format on

}  // namespace probe
