// The main dialog: its message map, start and end, and the handlers that
// hand mouse editing and the run to the maze model, painting to the board
// painter and the file buttons to the file commands.
#include "app/kestrune_dlg.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/cell_description.h"
#include "app/file_commands.h"
#include "app/goal_boxes.h"
#include "app/robot_dlg.h"
#include "core/board.h"
#include "core/maze_generator.h"
#include "platform/extensions.h"
#include "platform/winapp.h"
#include "render/board_geometry.h"
#include "robot/command.h"
#include "robot/protocol.h"
#include "robot/robot_name.h"

namespace {

// The paces of the Speed list, slowest first, and the one chosen at first.
struct SpeedStep {
  std::uint32_t interval_ms;
  const char* text;
};
constexpr SpeedStep kSpeedSteps[] = {
    {1000, "Quarter (¼x)"}, {500, "Half (½x)"},    {STEP_INTERVAL_MS, "Normal (1x)"},
    {125, "Double (2x)"},   {62, "Fourfold (4x)"},
};
constexpr int kNormalSpeed = 2;

// Where the settings keep the two choices.
constexpr const char* kSettingsSection = "Settings";
constexpr const char* kShowMapEntry = "ShowMap";
constexpr const char* kStepIntervalEntry = "StepIntervalMs";

int SpeedStepOf(std::uint32_t interval_ms) {
  for (int i = 0; i < static_cast<int>(std::size(kSpeedSteps)); ++i) {
    if (kSpeedSteps[i].interval_ms == interval_ms) return i;
  }
  return -1;
}

// The two boxes at the goal.
constexpr UINT kGoalBoxFlags = MB_OK | MB_ICONWARNING;
constexpr const char* kGoalBoxCaption = app::GOAL_BOX_CAPTION;
constexpr const char* kFirstPassMessage = app::FIRST_PASS_MESSAGE;
constexpr const char* kSecondPassMessage = app::SECOND_PASS_MESSAGE;

// Pause's text while a run goes, and while it is paused.
constexpr const char* kPauseText = "Pause";
constexpr const char* kResumeText = "Resume";
// The keys of the run's buttons; the board and the dialog use none of them.
constexpr const char* kPauseKey = "P";
constexpr const char* kStepKey = ".";
constexpr const char* kTranscriptKey = "T";

// Posted by OnInitDialog when a file is to be loaded once the window is up.
constexpr UINT WM_LOAD_START_FILE = WM_APP + 1;
// Posted to open the replay once the window is up, and to end it once the
// Replay window's own handler has returned.
constexpr UINT WM_START_REPLAY = WM_APP + 20;
constexpr UINT WM_END_REPLAY = WM_APP + 21;
// Posted by OnInitDialog when the command line gave a robot program to check.
constexpr UINT WM_CHECK_GIVEN_ROBOT = WM_APP + 8;
// A new random maze is drawn again, with the next seed, while it has the
// obstacles of the maze it replaces.
constexpr int kMazeDraws = 8;

}  // namespace

// clang-format off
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
  ON_BN_CLICKED(IDC_RANDOM_MAZE, &CKestruneDlg::OnClickedRandomMaze)
  ON_WM_DROPFILES()
  ON_MESSAGE(WM_LOAD_START_FILE, &CKestruneDlg::OnLoadStartFile)
  ON_MESSAGE(WM_CHECK_GIVEN_ROBOT, &CKestruneDlg::OnCheckGivenRobot)
  ON_BN_CLICKED(IDC_SHOW_MAP, &CKestruneDlg::OnClickedShowMap)
  ON_CBN_SELCHANGE(IDC_SPEED, &CKestruneDlg::OnSelChangeSpeed)
  ON_BN_CLICKED(IDC_ROBOT, &CKestruneDlg::OnClickedRobot)
  ON_MESSAGE(WM_START_REPLAY, &CKestruneDlg::OnStartReplay)
  ON_MESSAGE(WM_END_REPLAY, &CKestruneDlg::OnEndReplay)
  ON_BN_CLICKED(IDC_PAUSE, &CKestruneDlg::OnClickedPause)
  ON_BN_CLICKED(IDC_STEP, &CKestruneDlg::OnClickedStep)
  ON_BN_CLICKED(IDC_TRANSCRIPT, &CKestruneDlg::OnClickedTranscript)
END_MESSAGE_MAP()
// clang-format on

// clang-format off
BEGIN_MESSAGE_MAP(CKestruneDlg::BoardControl, CWnd)
  ON_WM_KEYDOWN()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()
// clang-format on

void CKestruneDlg::BoardControl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  m_Dlg.OnBoardKey(nChar);
  CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CKestruneDlg::BoardControl::OnSetFocus(CWnd* pOldWnd) {
  CWnd::OnSetFocus(pOldWnd);
  m_Dlg.OnBoardFocus(true);
}

void CKestruneDlg::BoardControl::OnKillFocus(CWnd* pNewWnd) {
  CWnd::OnKillFocus(pNewWnd);
  m_Dlg.OnBoardFocus(false);
}

CKestruneDlg::CKestruneDlg(CWnd* pParent)
    : CDialogEx(IDD, pParent),
      m_AppIcon(LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

CKestruneDlg::~CKestruneDlg() = default;

void CKestruneDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_REMOVE_OBSTACLE, m_RemoveObstacleButton);
  DDX_Control(pDX, IDC_PUT_OBSTACLE, m_PutObstacleButton);
  DDX_Control(pDX, IDC_START, m_StartButton);
  DDX_Control(pDX, IDC_STOP, m_StopButton);
  DDX_Control(pDX, IDC_CLEAR_ALL, m_ClearAllButton);
  DDX_Control(pDX, IDC_RANDOM_MAZE, m_RandomMazeButton);
  DDX_Control(pDX, IDC_BOARD, m_Board);
  DDX_Control(pDX, IDC_SHOW_MAP, m_ShowMapButton);
  DDX_Control(pDX, IDC_SPEED, m_SpeedCombo);
  DDX_Control(pDX, IDC_ROBOT, m_RobotButton);
  DDX_Control(pDX, IDC_PAUSE, m_PauseButton);
  DDX_Control(pDX, IDC_STEP, m_StepButton);
  DDX_Control(pDX, IDC_TRANSCRIPT, m_TranscriptButton);
}

BOOL CKestruneDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();

  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_AppIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_AppIcon));

  m_StartButton.EnableWindow(TRUE);
  m_StopButton.EnableWindow(FALSE);
  // Like Stop, only for a run going.
  m_PauseButton.EnableWindow(FALSE);
  m_StepButton.EnableWindow(FALSE);
  platform::SetButtonKey(m_PauseButton, kPauseKey);
  platform::SetButtonKey(m_StepButton, kStepKey);
  platform::SetButtonKey(m_TranscriptButton, kTranscriptKey);

  // Heading, robot, mode and pass, then both grids; no click notification.
  core::InitialiseModel(m_Model);
  m_PutObstacleButton.SetCheck(BST_CHECKED);
  LoadViewSettings();
  m_KeptMaze = m_Model.MazeGrid;
  m_NextMazeSeed = std::random_device{}();
  PlaceBoardControl();
  DescribeCursorCell();
  DragAcceptFiles(TRUE);
  platform::SetDropPatterns(*this, "*.maze");
  if (!m_StartFile.empty()) PostMessage(WM_LOAD_START_FILE);
  if (!m_ReplayFile.empty()) PostMessage(WM_START_REPLAY);
  if (m_CheckGivenRobot && !m_RobotCommand.empty()) PostMessage(WM_CHECK_GIVEN_ROBOT);
  return TRUE;
}

void CKestruneDlg::OnOK() {
  if (MayClose()) CDialogEx::OnOK();
}

void CKestruneDlg::OnCancel() {
  if (MayClose()) CDialogEx::OnCancel();
}

bool CKestruneDlg::MayClose() {
  if (core::SameObstacles(m_Model.MazeGrid, m_KeptMaze)) return true;
  switch (MessageBox("Save the maze before closing?", nullptr, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      if (!app::OnClickedSaveMaze(*this, m_Model.MazeGrid)) return false;
      m_KeptMaze = m_Model.MazeGrid;
      return true;
    case IDNO:
      return true;
    default:
      return false;
  }
}

void CKestruneDlg::LoadViewSettings() {
  bool show_map = false;
  int speed = kNormalSpeed;
  // A value the program never writes counts as missing: the default holds.
  if (const CWinApp* app = AfxGetApp()) {
    show_map = app->GetProfileInt(kSettingsSection, kShowMapEntry, 0) == 1u;
    const int step = SpeedStepOf(app->GetProfileInt(kSettingsSection, kStepIntervalEntry,
                                                    static_cast<int>(STEP_INTERVAL_MS)));
    if (step >= 0) speed = step;
  }
  m_ShowMapButton.SetCheck(show_map ? BST_CHECKED : BST_UNCHECKED);
  m_Painter.SetShowMap(show_map);
  for (const SpeedStep& step : kSpeedSteps) m_SpeedCombo.AddString(step.text);
  m_SpeedCombo.SetCurSel(speed);
  m_StepIntervalMs = kSpeedSteps[speed].interval_ms;
  // A robot given on the command line runs where Kestrune was started.
  const app::RobotChoice kept = app::LoadRobotChoice();
  m_RobotPlace.sandbox = kept.place.sandbox;
  if (!m_RobotGiven) {
    m_RobotCommand = kept.command;
    m_RobotPlace.folder = kept.place.folder;
  }
  if (!m_RobotCommand.empty()) UpdateTitle();
}

void CKestruneDlg::OnPaint() {
  if (!IsIconic()) {
    m_Painter.OnPaint(*this, m_Model);
    return;
  }
  // Minimised: the program icon, centred on the erased background.
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  const int cxIcon = GetSystemMetrics(SM_CXICON);
  const int cyIcon = GetSystemMetrics(SM_CYICON);
  CRect rect;
  GetClientRect(&rect);
  const int x = (rect.Width() - cxIcon + 1) / 2;
  const int y = (rect.Height() - cyIcon + 1) / 2;
  DrawIcon(dc.GetSafeHdc(), x, y, m_AppIcon);
}

HCURSOR CKestruneDlg::OnQueryDragIcon() { return m_AppIcon; }

void CKestruneDlg::OnSize(UINT nType, int cx, int cy) {
  CDialogEx::OnSize(nType, cx, cy);
  m_Painter.OnSize(*this);
  PlaceBoardControl();
}

void CKestruneDlg::PlaceBoardControl() {
  CRect client;
  GetClientRect(&client);
  const LONG side = std::min(client.Height(), std::max(client.Width() - render::PANEL_WIDTH, 0));
  m_Board.MoveWindow(render::PANEL_WIDTH, 0, side, side, FALSE);
}

void CKestruneDlg::OnClickedRemoveObstacle() {
  core::ChooseMode(m_Model, core::Mode::RemoveObstacle);
}

void CKestruneDlg::OnClickedPutObstacle() { core::ChooseMode(m_Model, core::Mode::PutObstacle); }

void CKestruneDlg::EditAt(CPoint point) {
  if (m_ReplayWindow) return;
  CRect client;
  GetClientRect(&client);
  if (render::EditCellAt(m_Model, point.x, point.y, client.bottom - client.top)) {
    m_Painter.InvalidateChanges(*this, m_Model);
    DescribeCursorCell();  // the cell edited may be the cursor's
  }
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
  const std::string path = app::AskMazeToLoad(*this);
  if (!path.empty()) LoadMaze(path);
}

void CKestruneDlg::OnClickedSaveMaze() {
  if (app::OnClickedSaveMaze(*this, m_Model.MazeGrid)) {
    m_KeptMaze = m_Model.MazeGrid;
    m_MazePath.clear();  // kept in a file whose name the command keeps to itself
  }
}

void CKestruneDlg::LoadMaze(const std::string& path) {
  const bool opened = app::LoadMazeFromPath(*this, m_Model.MazeGrid, path);
  if (opened) m_KeptMaze = m_Model.MazeGrid;
  m_MazePath = opened ? path : std::string();
  // The following ticks sense the maze loaded: so does a replay.
  if (core::Running(m_Model)) m_Transcript.MazeLoaded(m_RunMoves, m_MazePath, m_Model.MazeGrid);
  // A file read in part has changed the maze too.
  RepaintNewMaze(TRUE);
}

void CKestruneDlg::RepaintNewMaze(BOOL erase) {
  m_Painter.DropComposition();
  InvalidateRect(nullptr, erase);
  DescribeCursorCell();
}

LRESULT CKestruneDlg::OnLoadStartFile(WPARAM, LPARAM) {
  LoadMaze(m_StartFile);
  return 0;
}

LRESULT CKestruneDlg::OnCheckGivenRobot(WPARAM, LPARAM) {
  // A run may have started the program already.
  if (m_RobotLink.Current() != nullptr) return 0;
  m_RobotLink.StartCommand(
      *this, m_RobotCommand, m_Model,
      [this](const robot::Outcome& outcome) {
        if (outcome.kind == robot::Outcome::Kind::Nothing) return;
        const bool failed = outcome.kind == robot::Outcome::Kind::Failed;
        if (!failed && m_RobotLink.Current() != nullptr) {
          m_RobotName = m_RobotLink.Current()->Name();
          UpdateTitle();
        }
        m_RobotLink.Finish(failed);
        if (failed)
          MessageBox(outcome.fault.message.c_str(), app::ROBOT_ERROR_CAPTION, MB_OK | MB_ICONERROR);
      },
      m_RobotPlace);
  return 0;
}

// A drop takes the first file; the window takes only drags of .maze files.
void CKestruneDlg::OnDropFiles(HDROP hDropInfo) {
  std::string path;
  if (DragQueryFile(hDropInfo, 0xFFFFFFFFu, nullptr, 0) > 0) {
    std::vector<char> name(DragQueryFile(hDropInfo, 0, nullptr, 0) + std::size_t{1});
    const UINT length = DragQueryFile(hDropInfo, 0, name.data(), static_cast<UINT>(name.size()));
    path.assign(name.data(), length);
  }
  DragFinish(hDropInfo);
  if (!path.empty()) LoadMaze(path);
}

void CKestruneDlg::ShowRunButtons(bool running) {
  m_StartButton.EnableWindow(running ? FALSE : TRUE);
  m_StopButton.EnableWindow(running ? TRUE : FALSE);
  m_ClearAllButton.EnableWindow(running ? FALSE : TRUE);
  // Random Maze, like Clear All Obs, replaces the maze: not during a run;
  // nor is another robot chosen.
  m_RandomMazeButton.EnableWindow(running ? FALSE : TRUE);
  m_RobotButton.EnableWindow(running ? FALSE : TRUE);
  m_PauseButton.EnableWindow(running ? TRUE : FALSE);
  m_StepButton.EnableWindow(running ? TRUE : FALSE);
  // A run that begins or ends is not paused.
  SetPaused(false);
}

void CKestruneDlg::SetPaused(bool paused) {
  m_Paused = paused;
  m_PauseButton.SetWindowText(paused ? kResumeText : kPauseText);
}

// Pause turns the step timer off and nothing else: a program's answer
// awaited still comes and is taken, within its time limit.
void CKestruneDlg::OnClickedPause() {
  if (!core::Running(m_Model)) return;
  if (m_Paused) {
    SetPaused(false);
    // While the first goal box is open the timer stays off; the second pass
    // starts it as ever.
    if (m_Model.Phase != core::RunPhase::AtFirstGoal) StartStepTimer();
    return;
  }
  SetPaused(true);
  if (m_TimerId != 0) KillTimer(m_TimerId);
}

// A step is one tick, as the timer gives it: a program's answer comes when
// it comes, and a press while it is awaited asks nothing more.
void CKestruneDlg::OnClickedStep() {
  if (!core::Running(m_Model)) return;
  if (!m_Paused) OnClickedPause();
  if (m_Model.Phase == core::RunPhase::AtFirstGoal) return;
  OnRunEvent(m_Run.Tick());
  DescribeCursorCell();
}

void CKestruneDlg::StartStepTimer() {
  m_TimerId = SetTimer(SOLVER_TIMER_ID, m_StepIntervalMs, nullptr);
}

// Start leaves the repaint to the first tick.
void CKestruneDlg::OnClickedStart() {
  // A run still going ends before the next robot starts, as the link may be
  // the robot of both.
  if (core::Running(m_Model)) {
    m_Run.Stop();
    EndTranscript(robot::RunEnding::How::Stopped);
  }
  BeginTranscript();
  core::Robot* robot = StartRobot();
  if (robot == nullptr) return;
  ShowRunButtons(true);
  m_Run.Start(*robot);
  StartStepTimer();
  DescribeCursorCell();  // the robot is back on the start
}

core::Robot* CKestruneDlg::StartRobot() {
  m_RunMoves = 0;
  if (m_RobotCommand.empty()) {
    m_TranscribedRobot.emplace(m_BuiltInRobot, m_Transcript.Writer());
    return &*m_TranscribedRobot;
  }
  m_TranscribedRobot.reset();  // its writer was the last run's
  // The link drives the run for the program it starts.
  const bool started = m_RobotLink.StartCommand(
      *this, m_RobotCommand, m_Model,
      [this](const robot::Outcome& outcome) { OnRobotOutcome(outcome); }, m_RobotPlace,
      &m_Transcript);
  return started ? &m_RobotLink : nullptr;
}

void CKestruneDlg::BeginTranscript() {
  robot::TranscriptHead head;
  // An edited maze has no file of its own.
  if (core::SameObstacles(m_Model.MazeGrid, m_KeptMaze)) head.maze_file = m_MazePath;
  head.maze = m_Model.MazeGrid;
  head.built_in = m_RobotCommand.empty();
  head.robot_name = m_RobotName;
  head.command = m_RobotCommand;
  m_Transcript.Begin(head);
}

void CKestruneDlg::EndTranscript(robot::RunEnding::How how) {
  robot::RunEnding ending;
  ending.how = how;
  if (how == robot::RunEnding::How::Fault && m_Run.LastFault()) ending.fault = *m_Run.LastFault();
  m_Transcript.End(m_RunMoves, ending);
}

void CKestruneDlg::OnClickedTranscript() { m_TranscriptDlg.Open(*this); }

void CKestruneDlg::OnRobotOutcome(const robot::Outcome& outcome) {
  if (const robot::ProgramRobot* program = m_RobotLink.Current();
      program != nullptr && program->Name() != m_RobotName && !program->Name().empty()) {
    m_RobotName = program->Name();
    UpdateTitle();
  }
  switch (outcome.kind) {
    case robot::Outcome::Kind::Nothing:
    case robot::Outcome::Kind::Ready:
      return;
    case robot::Outcome::Kind::Moved:
      OnRunEvent(m_Run.Answer(outcome.move));
      DescribeCursorCell();
      return;
    case robot::Outcome::Kind::Failed:
      OnRunEvent(m_Run.Fault(outcome.fault));
      return;
  }
}

void CKestruneDlg::UpdateTitle() {
  // The program's file name until it gives its own.
  const std::string name =
      m_RobotName.empty() ? robot::ProgramFileName(m_RobotCommand) : m_RobotName;
  SetWindowText(m_RobotCommand.empty() ? "" : ("Robot: " + name).c_str());
}

void CKestruneDlg::OnClickedStop() {
  const bool running = core::Running(m_Model);
  ShowRunButtons(false);
  m_Run.Stop();
  if (m_TimerId != 0) KillTimer(m_TimerId);
  if (running) EndTranscript(robot::RunEnding::How::Stopped);
}

void CKestruneDlg::OnTimer(UINT_PTR nIDEvent) {
  // A TimerId of 0 means no timer was made, so no message can be the run's.
  // A paused run's timer is off; a tick that was on its way when it went
  // off moves nothing.
  if (m_TimerId != 0 && nIDEvent == m_TimerId && !m_Paused) {
    OnRunEvent(m_Run.Tick());
    DescribeCursorCell();  // the robot may have come or gone
  }
  CDialogEx::OnTimer(nIDEvent);
}

void CKestruneDlg::OnRunEvent(core::RunEvent event) {
  switch (event) {
    case core::RunEvent::None:
    case core::RunEvent::Waiting:
      return;
    case core::RunEvent::Moved:
      ++m_RunMoves;
      m_Painter.InvalidateChanges(*this, m_Model);
      return;
    case core::RunEvent::FirstPassDone: {
      ++m_RunMoves;
      m_Painter.InvalidateChanges(*this, m_Model);
      KillTimer(m_TimerId);
      const std::uint64_t run = m_Run.Generation();
      MessageBox(kFirstPassMessage, kGoalBoxCaption, kGoalBoxFlags);
      // The box runs a nested message loop: a Stop (and perhaps a new Start)
      // handled inside it has ended this run, which must not be resumed.
      if (m_Run.Generation() != run || m_Model.Phase != core::RunPhase::AtFirstGoal) return;
      // The first tick of the second pass repaints.
      m_Run.BeginSecondPass();
      // A paused run goes on being stepped.
      if (!m_Paused) StartStepTimer();
      return;
    }
    case core::RunEvent::RunDone:
      ++m_RunMoves;
      EndTranscript(robot::RunEnding::How::Completed);
      m_Painter.InvalidateChanges(*this, m_Model);
      KillTimer(m_TimerId);
      ShowRunButtons(false);
      MessageBox(kSecondPassMessage, kGoalBoxCaption, kGoalBoxFlags);
      return;
    case core::RunEvent::RobotFault:
      EndTranscript(robot::RunEnding::How::Fault);
      m_Painter.InvalidateChanges(*this, m_Model);
      KillTimer(m_TimerId);
      ShowRunButtons(false);
      MessageBox(robot::WithHint(m_Run.LastFault().value_or(core::Fault{})).c_str(),
                 app::ROBOT_ERROR_CAPTION, MB_OK | MB_ICONERROR);
      return;
  }
}

void CKestruneDlg::OnDestroy() {
  m_ReplayWindow.reset();  // its window before this one
  if (m_TimerId != 0) KillTimer(m_TimerId);
  m_Run.Stop();             // which ends the program too
  m_TranscriptDlg.Close();  // a window of this one's, which goes first
  CDialogEx::OnDestroy();
}

void CKestruneDlg::OnClickedSaveWeights() { app::OnClickedSaveWeights(*this, m_Model.WeightGrid); }

void CKestruneDlg::OnClickedClearAll() {
  core::ResetGrids(m_Model);
  m_MazePath.clear();
  RepaintNewMaze(FALSE);
}

void CKestruneDlg::OnClickedRandomMaze() {
  if (core::Running(m_Model)) return;
  core::Grid maze{};
  for (int draw = 0; draw < kMazeDraws; ++draw) {
    maze = core::GenerateMaze(core::MazeKind::Corridors, m_NextMazeSeed++);
    if (!core::SameObstacles(maze, m_Model.MazeGrid)) break;
  }
  m_Model.MazeGrid = maze;
  m_MazePath.clear();
  RepaintNewMaze(TRUE);
}

void CKestruneDlg::OnBoardKey(UINT nChar) {
  core::Cell cursor = m_Cursor;
  constexpr std::int32_t kLast = core::GRID_SIZE - 1;
  switch (nChar) {
    case VK_LEFT:
      cursor.x = std::max(cursor.x - 1, 0);
      break;
    case VK_RIGHT:
      cursor.x = std::min(cursor.x + 1, kLast);
      break;
    case VK_UP:
      cursor.y = std::max(cursor.y - 1, 0);
      break;
    case VK_DOWN:
      cursor.y = std::min(cursor.y + 1, kLast);
      break;
    case VK_HOME:
      cursor.x = 0;
      break;
    case VK_END:
      cursor.x = kLast;
      break;
    case VK_SPACE:
      // What a click on the cell does in the current mode.
      if (!m_ReplayWindow && core::EditCell(m_Model, m_Cursor)) {
        m_Painter.InvalidateChanges(*this, m_Model);
        DescribeCursorCell();
      }
      return;
    default:
      return;
  }
  if (cursor == m_Cursor) return;
  m_Cursor = cursor;
  m_Painter.SetCursorCell(m_Cursor);
  m_Painter.InvalidateChanges(*this, m_Model);
  DescribeCursorCell();
}

void CKestruneDlg::OnBoardFocus(bool focused) {
  m_Painter.SetCursorCell(focused ? std::optional<core::Cell>(m_Cursor) : std::nullopt);
  m_Painter.InvalidateChanges(*this, m_Model);
}

void CKestruneDlg::DescribeCursorCell() {
  std::string text = app::DescribeCell(m_Model, m_Cursor);
  if (text == m_CursorText) return;
  m_CursorText = std::move(text);
  platform::SetAccessibleDescription(m_Board, m_CursorText.c_str());
}

void CKestruneDlg::OnClickedShowMap() {
  const bool show = m_ShowMapButton.GetCheck() == BST_CHECKED;
  m_Painter.SetShowMap(show);
  m_Painter.InvalidateChanges(*this, m_Model);
  if (CWinApp* app = AfxGetApp())
    app->WriteProfileInt(kSettingsSection, kShowMapEntry, show ? 1 : 0);
}

void CKestruneDlg::OnSelChangeSpeed() {
  const int step = m_SpeedCombo.GetCurSel();
  if (step < 0 || step >= static_cast<int>(std::size(kSpeedSteps))) return;
  const std::uint32_t interval_ms = kSpeedSteps[step].interval_ms;
  m_StepIntervalMs = interval_ms;
  // A running step timer is re-armed with the same id, so the next step
  // comes at the new pace; while the first goal box is open the timer is
  // off, and the second pass starts at the pace chosen; a paused run's stays
  // off. A timer that cannot be re-armed keeps its old pace and id.
  const bool stepping =
      m_Model.Phase == core::RunPhase::Exploring || m_Model.Phase == core::RunPhase::Replaying;
  if (stepping && m_TimerId != 0 && !m_Paused) {
    if (const UINT_PTR id = SetTimer(SOLVER_TIMER_ID, interval_ms, nullptr); id != 0)
      m_TimerId = id;
  }
  if (CWinApp* app = AfxGetApp())
    app->WriteProfileInt(kSettingsSection, kStepIntervalEntry, static_cast<int>(interval_ms));
}

void CKestruneDlg::OnClickedRobot() {
  if (core::Running(m_Model)) return;
  CRobotDlg dlg(this, m_RobotLink, m_RobotCommand, m_RobotPlace);
  if (dlg.DoModal() != IDOK) return;
  m_RobotCommand = dlg.GetCommand();
  m_RobotPlace = dlg.GetPlace();
  m_RobotName = dlg.GetRobotName();
  app::SaveRobotChoice({m_RobotCommand, m_RobotPlace});
  UpdateTitle();
}

LRESULT CKestruneDlg::OnStartReplay(WPARAM, LPARAM) {
  std::unique_ptr<app::ReplayController> replay;
  try {
    replay = app::OpenReplay(m_ReplayFile);
  } catch (const std::runtime_error& e) {
    MessageBox(e.what(), "Replay", MB_OK | MB_ICONERROR);
    return 0;
  }
  CReplayDlg::Host host{
      .show = [this](const robot::ReplayState& state) { ShowReplayState(state); },
      .interval = [this] { return m_StepIntervalMs; },
      .closed = [this] { PostMessage(WM_END_REPLAY); },
  };
  m_ReplayWindow = std::make_unique<CReplayDlg>(*this, std::move(replay), std::move(host));
  ShowReplayControls(true);
  if (!m_ReplayWindow->Create()) {
    m_ReplayWindow.reset();
    ShowReplayControls(false);
    return 0;
  }
  const std::string file = m_ReplayFile.substr(m_ReplayFile.rfind('/') + 1);
  SetWindowText(("Replay: " + file).c_str());
  return 0;
}

LRESULT CKestruneDlg::OnEndReplay(WPARAM, LPARAM) {
  if (!m_ReplayWindow) return 0;
  m_ReplayWindow.reset();
  // The board keeps the step shown, with the run over: the maze may be edited.
  m_Model.Phase = core::RunPhase::Idle;
  ShowReplayControls(false);
  UpdateTitle();
  return 0;
}

void CKestruneDlg::ShowReplayState(const robot::ReplayState& state) {
  // The whole model as the run had it after that step; only the mouse's
  // mode is the window's own.
  const core::Mode mode = m_Model.BoardMode;
  m_Model = state.model;
  m_Model.BoardMode = mode;
  m_KeptMaze = m_Model.MazeGrid;  // a replayed maze is no edit to lose
  m_Painter.InvalidateChanges(*this, m_Model);
  DescribeCursorCell();
}

void CKestruneDlg::ShowReplayControls(bool replaying) {
  const BOOL enable = replaying ? FALSE : TRUE;
  m_PutObstacleButton.EnableWindow(enable);
  m_RemoveObstacleButton.EnableWindow(enable);
  m_StartButton.EnableWindow(enable);
  m_StopButton.EnableWindow(FALSE);
  m_ClearAllButton.EnableWindow(enable);
  platform::EnableControl(*this, IDC_LOAD_MAZE, !replaying);
  m_RandomMazeButton.EnableWindow(enable);
  m_RobotButton.EnableWindow(enable);
  DragAcceptFiles(enable);
}
