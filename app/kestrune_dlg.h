// The main dialog: the whole user interface, owner of the maze model, the
// drawing resources, the program icon and the bound buttons.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/replay_window.h"
#include "app/resource.h"
#include "app/robot_link.h"
#include "app/run_transcript.h"
#include "app/transcript_dlg.h"
#include "core/built_in_robot.h"
#include "core/model.h"
#include "core/run.h"
#include "platform/dialog.h"
#include "render/board_painter.h"
#include "render/drawing_resources.h"
#include "robot/transcript.h"

// The step timer of a run: its id, and its period at Normal speed.
inline constexpr UINT_PTR SOLVER_TIMER_ID = 10000;
inline constexpr UINT STEP_INTERVAL_MS = 250;

class CKestruneDlg : public CDialogEx {
 public:
  explicit CKestruneDlg(CWnd* pParent = nullptr);
  ~CKestruneDlg() override;

  enum { IDD = IDD_KESTRUNE_DIALOG };

  const core::Model& GetModel() const { return m_Model; }
  // The id SetTimer last answered for the step timer (0: none was made),
  // and the period the next one is armed with.
  UINT_PTR GetTimerId() const { return m_TimerId; }
  UINT GetStepInterval() const { return m_StepIntervalMs; }
  const render::BoardPainter& GetPainter() const { return m_Painter; }

  // A .maze file to load, as Load Maze loads a chosen one, once the dialog
  // is shown; set before the dialog starts.
  void SetStartFile(const std::string& path) { m_StartFile = path; }
  // The robot program to run with, its command as a shell would split it,
  // instead of the one the settings keep; set before the dialog starts.
  // With `check`, it is started once the window is up and checked by its
  // `ready` (OnCheckGivenRobot).
  void SetRobotCommand(const std::string& command, bool check = false) {
    m_RobotCommand = command;
    m_RobotGiven = true;
    m_CheckGivenRobot = check;
  }
  // A transcript to replay once the dialog is shown, with the maze it
  // holds, instead of a maze to load; set before the dialog starts.
  void SetReplayFile(const std::string& path) { m_ReplayFile = path; }
  // The Replay window while a replay is open, else null.
  CReplayDlg* GetReplayWindow() { return m_ReplayWindow.get(); }
  // The program's command, empty for the built-in robot.
  const std::string& GetRobotCommand() const { return m_RobotCommand; }
  const core::Run& GetRun() const { return m_Run; }
  // The program of the run going, or of the last one until it is ended.
  robot::ProgramRobot* GetProgram() { return m_RobotLink.Current(); }
  // A run going with its step timer off: it moves only when stepped.
  bool IsPaused() const { return m_Paused; }
  // The transcript of the last run begun, and the window that shows it.
  const app::RunTranscript& GetTranscript() const { return m_Transcript; }
  CTranscriptDlg& GetTranscriptDlg() { return m_TranscriptDlg; }
  // Ends every robot program of the window at once, waiting for them within
  // the bound of their ending: for a program that ends without closing it.
  void EndRobots() { m_RobotLink.EndAll(); }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Enter and Escape, and the close box: first the question whether to save
  // a changed maze.
  void OnOK() override;
  void OnCancel() override;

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
  afx_msg void OnClickedRandomMaze();
  afx_msg void OnDropFiles(HDROP hDropInfo);
  afx_msg LRESULT OnLoadStartFile(WPARAM wParam, LPARAM lParam);
  // The program of --robot started and checked by its `ready`, as the Robot
  // dialog checks one; the title names it once it answers, and a fault is
  // told in a box. The command stays chosen either way.
  afx_msg LRESULT OnCheckGivenRobot(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClickedShowMap();
  afx_msg void OnSelChangeSpeed();
  afx_msg void OnClickedRobot();
  afx_msg LRESULT OnStartReplay(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEndReplay(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClickedPause();
  afx_msg void OnClickedStep();
  afx_msg void OnClickedTranscript();

  DECLARE_MESSAGE_MAP()

 private:
  // The board's keyboard control: hands its keys and focus to the dialog.
  class BoardControl final : public CWnd {
   public:
    explicit BoardControl(CKestruneDlg& dlg) : m_Dlg(dlg) {}

   protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);

    DECLARE_MESSAGE_MAP()

   private:
    CKestruneDlg& m_Dlg;
  };

  void OnBoardKey(UINT nChar);
  void OnBoardFocus(bool focused);
  // Keeps the board's control over the board, whose side is the client height.
  void PlaceBoardControl();
  // Tells assistive technology the cursor's cell and what it holds, when that changed.
  void DescribeCursorCell();
  // The load of Load Maze, the start file and a drop; a maze read becomes
  // the one kept.
  void LoadMaze(const std::string& path);
  // After a load, a clear or a random maze: the whole board composed anew
  // and repainted, erased first when `erase`.
  void RepaintNewMaze(BOOL erase);
  // Whether the window may close: at once when the maze is the one kept,
  // else as the user answers the question whether to save it.
  bool MayClose();

  // Editing at a client point, shared by a press and a drag.
  void EditAt(CPoint point);
  // What a tick or a robot's answer did, in the window: a repaint, the
  // timer stopped and a box at the goal or on a fault, the buttons.
  void OnRunEvent(core::RunEvent event);
  void ShowRunButtons(bool running);
  // The robot of the next run: the built-in one, or the chosen program
  // started afresh; null, with the reason said, when it cannot be started.
  core::Robot* StartRobot();
  // What the program's output, end or time limit came to, for the run.
  void OnRobotOutcome(const robot::Outcome& outcome);
  // The window's title names the robot when it is not the built-in one.
  void UpdateTitle();
  // (Re-)arms the step timer at the chosen pace.
  void StartStepTimer();
  // Pauses the run going, or lets it go on; Pause's text says which it does.
  void SetPaused(bool paused);
  // A new transcript for the run about to start, with the maze and robot
  // as they are now.
  void BeginTranscript();
  // The run's end in its transcript.
  void EndTranscript(robot::RunEnding::How how);
  // The map option and the speed as the settings keep them.
  void LoadViewSettings();
  // A step of the replay on the board; the controls that would change the
  // maze or start a run off while a replay is open.
  void ShowReplayState(const robot::ReplayState& state);
  void ShowReplayControls(bool replaying);

  // First, so that the drawing objects are released last.
  render::DrawingResources m_Resources;
  render::BoardPainter m_Painter{m_Resources};
  core::Model m_Model{};
  core::Run m_Run{m_Model};
  core::BuiltInRobot m_BuiltInRobot;
  UINT_PTR m_TimerId = 0;
  UINT m_StepIntervalMs = STEP_INTERVAL_MS;
  HICON m_AppIcon;
  CButton m_RemoveObstacleButton;
  CButton m_PutObstacleButton;
  CButton m_StartButton;
  CButton m_StopButton;
  CButton m_ClearAllButton;

  CButton m_RandomMazeButton;
  BoardControl m_Board{*this};
  // The maze as last loaded, saved or shown at start, to know whether
  // closing would lose it.
  core::Grid m_KeptMaze{};
  std::string m_StartFile;
  core::Cell m_Cursor{};  // the keyboard's cell on the board
  std::string m_CursorText;
  std::uint32_t m_NextMazeSeed = 0;
  CButton m_ShowMapButton;
  CComboBox m_SpeedCombo;
  CButton m_RobotButton;
  std::string m_RobotCommand;  // empty: the built-in robot
  bool m_RobotGiven = false;   // from the command line, not the settings
  app::StartPlace m_RobotPlace;
  bool m_CheckGivenRobot = false;
  std::string m_RobotName;  // what the program said with `ready`
  // Before the link: its programs tell the transcript until they are ended.
  app::RunTranscript m_Transcript;
  app::RobotLink m_RobotLink;
  std::string m_ReplayFile;
  std::unique_ptr<CReplayDlg> m_ReplayWindow;
  CButton m_PauseButton;
  CButton m_StepButton;
  bool m_Paused = false;
  CButton m_TranscriptButton;
  CTranscriptDlg m_TranscriptDlg{m_Transcript};
  // The built-in robot of the run going, its passes, senses and moves
  // written to the transcript.
  std::optional<robot::TranscribedRobot> m_TranscribedRobot;
  std::uint64_t m_RunMoves = 0;  // the moves of the run going: its transcript's step
  std::string m_MazePath;        // the file the kept maze was loaded from
};
