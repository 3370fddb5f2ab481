// The main dialog: the whole user interface, owner of the maze model, the
// program icon and the bound buttons for its whole life.
#pragma once

#include "app/resource.h"
#include "core/model.h"
#include "platform/dialog.h"
#include "render/board_painter.h"

class CKestruneDlg : public CDialogEx {
 public:
  explicit CKestruneDlg(CWnd* pParent = nullptr);
  ~CKestruneDlg() override;

  enum { IDD = IDD_KESTRUNE_DIALOG };

  const core::Model& GetModel() const { return m_Model; }
  const render::BoardPainter& GetPainter() const { return m_Painter; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClickedRemoveObstacle();
  afx_msg void OnClickedPutObstacle();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnClickedLoadMaze();
  afx_msg void OnClickedSaveMaze();
  afx_msg void OnClickedStart();
  afx_msg void OnClickedStop();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg void OnClickedSaveWeights();
  afx_msg void OnClickedClearAll();
  afx_msg void OnClickedShowMap();
  afx_msg void OnSelChangeSpeed();

  DECLARE_MESSAGE_MAP()

 private:
  class DialogRunHost;

  // Editing at a client point, shared by a press and a drag.
  void EditAt(CPoint point);
  // The map option and the speed as the settings keep them.
  void LoadViewSettings();

  // Declared first, so destroyed last: the seven drawing objects go after the
  // buttons, the icon and the model.
  render::BoardPainter m_Painter;
  core::Model m_Model{};
  HICON m_AppIcon;
  CButton m_RemoveObstacleButton;
  CButton m_PutObstacleButton;
  CButton m_StartButton;
  CButton m_StopButton;
  CButton m_ClearAllButton;
  CButton m_ShowMapButton;
  CComboBox m_SpeedCombo;
};
