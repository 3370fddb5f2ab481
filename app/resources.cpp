// The program's resources: the main dialog's template, the icon group and
// the version block, registered for the platform layer to build from.
#include "platform/resources.h"
#include "app/icon_data.h"
#include "app/resource.h"
#include "kestrune/version.h"

namespace {

using platform::ControlKind;
using platform::DialogItemTemplate;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

constexpr DialogItemTemplate kMainDialogItems[] = {
    {ControlKind::GroupBox, IDC_STATIC, "Mouse Click Operation", 7, 7, 85, 58,
     kChild | BS_GROUPBOX},
    {ControlKind::AutoRadioButton, IDC_PUT_OBSTACLE, "Put Obstacle", 15, 26, 57, 10,
     kChild | BS_AUTORADIOBUTTON},
    {ControlKind::AutoRadioButton, IDC_REMOVE_OBSTACLE, "Remove Obstacle", 15, 42, 72, 10,
     kChild | BS_AUTORADIOBUTTON},
    {ControlKind::PushButton, IDC_START, "Start", 7, 71, 50, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::PushButton, IDC_STOP, "Stop", 7, 87, 50, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::PushButton, IDC_CLEAR_ALL, "Clear All Obs", 7, 105, 50, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::PushButton, IDC_LOAD_MAZE, "Load Maze", 7, 123, 50, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::PushButton, IDC_SAVE_MAZE, "Save Maze", 7, 141, 50, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::PushButton, IDC_SAVE_WEIGHTS, "Save Weights", 7, 158, 50, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    // Below the push buttons: the robot's map over the board, and its pace.
    {ControlKind::AutoCheckBox, IDC_SHOW_MAP, "Show Map", 7, 175, 60, 10,
     kChild | BS_AUTOCHECKBOX | WS_TABSTOP},
    {ControlKind::Static, IDC_SPEED_LABEL, "Speed", 7, 188, 22, 8, kChild | SS_LEFT},
    {ControlKind::ComboBox, IDC_SPEED, "", 33, 186, 62, 70,
     kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {ControlKind::PushButton, IDC_RANDOM_MAZE, "Random Maze", 60, 71, 38, 22,
     kChild | BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP},
    // Right of Clear All Obs: which robot drives the runs.
    {ControlKind::PushButton, IDC_ROBOT, "Robot\u2026", 60, 97, 38, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    // Under the Robot button: a run paused and stepped (Pause reads "Resume"
    // while the run is paused), and the lines exchanged with the robot, a
    // little wider, so that its text reads whole.
    {ControlKind::PushButton, IDC_PAUSE, "Pause", 60, 115, 38, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::PushButton, IDC_STEP, "Step", 60, 131, 38, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::PushButton, IDC_TRANSCRIPT, "Transcript", 60, 147, 44, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    // The board's keyboard control: the dialog places it over the board.
    {ControlKind::Custom, IDC_BOARD, "Board", 0, 0, 0, 0, kChild | WS_TABSTOP},
};

constexpr DialogItemTemplate kRobotDialogItems[] = {
    {ControlKind::AutoRadioButton, IDC_ROBOT_BUILT_IN, "The built-in robot", 7, 7, 120, 10,
     kChild | BS_AUTORADIOBUTTON | WS_TABSTOP},
    {ControlKind::AutoRadioButton, IDC_ROBOT_PROGRAM, "A program of your own", 7, 21, 120, 10,
     kChild | BS_AUTORADIOBUTTON | WS_TABSTOP},
    {ControlKind::Static, IDC_ROBOT_COMMAND_LABEL, "Command:", 19, 37, 40, 8, kChild | SS_LEFT},
    {ControlKind::Edit, IDC_ROBOT_COMMAND, "", 61, 35, 138, 12,
     kChild | ES_AUTOHSCROLL | WS_TABSTOP},
    {ControlKind::PushButton, IDC_ROBOT_BROWSE, "Browse\u2026", 203, 34, 50, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::AutoCheckBox, IDC_ROBOT_SANDBOX, "Run it in a sandbox", 19, 52, 120, 10,
     kChild | BS_AUTOCHECKBOX | WS_TABSTOP},
    {ControlKind::Static, IDC_ROBOT_STATUS, "", 19, 66, 234, 24, kChild | SS_LEFT},
    {ControlKind::PushButton, IDOK, "OK", 149, 94, 50, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::PushButton, IDCANCEL, "Cancel", 203, 94, 50, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
};

constexpr DialogItemTemplate kReplayDialogItems[] = {
    {ControlKind::PushButton, IDC_REPLAY_PLAY, "Play", 7, 7, 50, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::PushButton, IDC_REPLAY_BACK, "Step Back", 61, 7, 50, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::PushButton, IDC_REPLAY_FORWARD, "Step Forward", 115, 7, 50, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::Slider, IDC_REPLAY_SLIDER, "Step", 7, 25, 286, 15,
     kChild | TBS_HORZ | WS_TABSTOP},
    // What the window would show at the step: the boxes, how the run ended.
    {ControlKind::Static, IDC_REPLAY_STATUS, "", 7, 44, 286, 42, kChild | SS_LEFT},
};

constexpr DialogItemTemplate kTranscriptDialogItems[] = {
    {ControlKind::Static, IDC_TRANSCRIPT_LABEL,
     "Lines with the robot, each after its step: > to it, < from it, ! its standard error", 7, 7,
     306, 8, kChild | SS_LEFT},
    {ControlKind::ListBox, IDC_TRANSCRIPT_LINES, "", 7, 18, 306, 156,
     kChild | WS_VSCROLL | WS_TABSTOP},
    {ControlKind::PushButton, IDC_TRANSCRIPT_SAVE, "Save\u2026", 209, 179, 50, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {ControlKind::PushButton, IDCANCEL, "Close", 263, 179, 50, 14,
     kChild | BS_PUSHBUTTON | WS_TABSTOP},
};

constexpr platform::DialogTemplate kDialogs[] = {
    {
        .id = IDD_KESTRUNE_DIALOG,
        .x = 0,
        .y = 0,
        .cx = 401,
        .cy = 200,
        .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SHELLFONT,
        .ex_style = WS_EX_APPWINDOW,
        .caption = "",
        .font_name = "MS Shell Dlg",
        .font_points = 8,
        .font_weight = 400,
        .font_italic = false,
        .items = kMainDialogItems,
    },
    {
        .id = IDD_ROBOT_DIALOG,
        .x = 0,
        .y = 0,
        .cx = 260,
        .cy = 115,
        .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SHELLFONT,
        .ex_style = 0,
        .caption = "Robot",
        .font_name = "MS Shell Dlg",
        .font_points = 8,
        .font_weight = 400,
        .font_italic = false,
        .items = kRobotDialogItems,
    },
    {
        .id = IDD_REPLAY_DIALOG,
        .x = 0,
        .y = 0,
        .cx = 300,
        .cy = 90,
        .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SHELLFONT,
        .ex_style = 0,
        .caption = "Replay",
        .font_name = "MS Shell Dlg",
        .font_points = 8,
        .font_weight = 400,
        .font_italic = false,
        .items = kReplayDialogItems,
    },
    {
        .id = IDD_TRANSCRIPT_DIALOG,
        .x = 0,
        .y = 0,
        .cx = 320,
        .cy = 200,
        .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SHELLFONT,
        .ex_style = 0,
        .caption = "Transcript",
        .font_name = "MS Shell Dlg",
        .font_points = 8,
        .font_weight = 400,
        .font_italic = false,
        .items = kTranscriptDialogItems,
    }};

const platform::IconResource kIcons[] = {
    {IDR_MAINFRAME, {app::kKestruneIco, app::kKestruneIcoSize}},
};

constexpr platform::VersionResource kVersion = {
    .product_version = kestrune::VERSION,
    .file_description = "Kestrune",
    .internal_name = "Kestrune.exe",
};

const platform::ModuleResources kResources = {kDialogs, kIcons, &kVersion};

const platform::ResourceRegistration kRegistration{kResources};

}  // namespace
