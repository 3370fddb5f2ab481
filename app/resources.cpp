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
