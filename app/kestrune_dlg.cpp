// The main dialog: its message map, start and end, and the handlers that
// hand mouse editing and the run to the maze model, painting to the board
// painter and the file buttons to the file commands.
#include "app/kestrune_dlg.h"

#include <cstdint>
#include <string>

#include "core/board.h"
#include "core/run_controller.h"
#include "app/file_commands.h"

// The window operations the run controller asks for, done on this dialog.
class CKestruneDlg::DialogRunHost final : public core::RunHost {
 public:
  explicit DialogRunHost(CKestruneDlg& dlg) : m_Dlg(dlg) {}

  void EnableButton(core::RunButton button, bool enabled) override {
    ButtonOf(button).EnableWindow(enabled ? TRUE : FALSE);
  }
  std::uintptr_t SetTimer(std::uintptr_t id, std::uint32_t interval_ms) override {
    return m_Dlg.SetTimer(id, interval_ms, nullptr);
  }
  void KillTimer(std::uintptr_t id) override { m_Dlg.KillTimer(id); }
  void MessageBox(const std::string& text, const std::string& caption,
                  std::uint32_t flags) override {
    m_Dlg.MessageBox(text.c_str(), caption.c_str(), flags);
  }
  void InvalidateClient() override { m_Dlg.m_Painter.InvalidateChanges(m_Dlg, m_Dlg.m_Model); }

 private:
  CButton& ButtonOf(core::RunButton button) {
    switch (button) {
      case core::RunButton::Start:
        return m_Dlg.m_StartButton;
      case core::RunButton::Stop:
        return m_Dlg.m_StopButton;
      case core::RunButton::ClearAll:
        break;
    }
    return m_Dlg.m_ClearAllButton;
  }

  CKestruneDlg& m_Dlg;
};

BEGIN_MESSAGE_MAP(CKestruneDlg, CDialogEx)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_REMOVE_OBSTACLE, &CKestruneDlg::OnClickedRemoveObstacle)
  ON_BN_CLICKED(IDC_PUT_OBSTACLE, &CKestruneDlg::OnClickedPutObstacle)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_BN_CLICKED(IDC_LOAD_MAZE, &CKestruneDlg::OnClickedLoadMaze)
  ON_BN_CLICKED(IDC_SAVE_MAZE, &CKestruneDlg::OnClickedSaveMaze)
  ON_BN_CLICKED(IDC_START, &CKestruneDlg::OnClickedStart)
  ON_BN_CLICKED(IDC_STOP, &CKestruneDlg::OnClickedStop)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_SAVE_WEIGHTS, &CKestruneDlg::OnClickedSaveWeights)
  ON_BN_CLICKED(IDC_CLEAR_ALL, &CKestruneDlg::OnClickedClearAll)
END_MESSAGE_MAP()

CKestruneDlg::CKestruneDlg(CWnd* pParent)
    : CDialogEx(IDD, pParent),
      m_AppIcon(LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

// The members go in reverse order: the buttons, then the drawing objects.
CKestruneDlg::~CKestruneDlg() = default;

void CKestruneDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_REMOVE_OBSTACLE, m_RemoveObstacleButton);
  DDX_Control(pDX, IDC_PUT_OBSTACLE, m_PutObstacleButton);
  DDX_Control(pDX, IDC_START, m_StartButton);
  DDX_Control(pDX, IDC_STOP, m_StopButton);
  DDX_Control(pDX, IDC_CLEAR_ALL, m_ClearAllButton);
}

BOOL CKestruneDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();

  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_AppIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_AppIcon));

  m_StartButton.EnableWindow(TRUE);
  m_StopButton.EnableWindow(FALSE);

  // Heading, robot, mode and pass, then both grids; no click notification.
  core::InitialiseModel(m_Model);
  m_PutObstacleButton.SetCheck(BST_CHECKED);
  return TRUE;
}

void CKestruneDlg::OnPaint() { m_Painter.OnPaint(*this, m_Model, m_AppIcon); }

HCURSOR CKestruneDlg::OnQueryDragIcon() { return m_AppIcon; }

void CKestruneDlg::OnSize(UINT nType, int cx, int cy) {
  CDialogEx::OnSize(nType, cx, cy);
  m_Painter.OnSize(*this);
}

void CKestruneDlg::OnClickedRemoveObstacle() {
  core::ChooseMode(m_Model, core::Mode::RemoveObstacle);
}

void CKestruneDlg::OnClickedPutObstacle() { core::ChooseMode(m_Model, core::Mode::PutObstacle); }

void CKestruneDlg::EditAt(CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (core::EditCellAt(m_Model, point.x, point.y, client.bottom - client.top))
    m_Painter.InvalidateChanges(*this, m_Model);
}

void CKestruneDlg::OnMouseMove(UINT nFlags, CPoint point) {
  if ((nFlags & MK_LBUTTON) != 0) EditAt(point);
  CDialogEx::OnMouseMove(nFlags, point);
}

void CKestruneDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  EditAt(point);
  CDialogEx::OnLButtonDown(nFlags, point);
}

// Releasing the button ends no edit.
void CKestruneDlg::OnLButtonUp(UINT nFlags, CPoint point) { CDialogEx::OnLButtonUp(nFlags, point); }

void CKestruneDlg::OnClickedLoadMaze() {
  app::OnClickedLoadMaze(*this, m_Model.MazeGrid);
  m_Painter.DropComposition();
}

void CKestruneDlg::OnClickedSaveMaze() { app::OnClickedSaveMaze(*this, m_Model.MazeGrid); }

void CKestruneDlg::OnClickedStart() {
  DialogRunHost host(*this);
  core::OnClickedStart(m_Model, host);
}

void CKestruneDlg::OnClickedStop() {
  DialogRunHost host(*this);
  core::OnClickedStop(m_Model, host);
}

void CKestruneDlg::OnTimer(UINT_PTR nIDEvent) {
  DialogRunHost host(*this);
  core::OnTimer(m_Model, host, nIDEvent);
  CDialogEx::OnTimer(nIDEvent);
}

void CKestruneDlg::OnDestroy() {
  if (m_Model.TimerId != 0) KillTimer(m_Model.TimerId);
  CDialogEx::OnDestroy();
}

void CKestruneDlg::OnClickedSaveWeights() {
  app::OnClickedSaveWeights(*this, m_Model.WeightGrid);
}

void CKestruneDlg::OnClickedClearAll() {
  core::ResetGrids(m_Model);
  m_Painter.DropComposition();
  InvalidateRect(nullptr, FALSE);
}
