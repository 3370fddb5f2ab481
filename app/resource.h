// Resource ids of the program: its dialog, icon and controls.
#pragma once

inline constexpr unsigned int IDD_KESTRUNE_DIALOG = 102;
inline constexpr unsigned int IDR_MAINFRAME = 128;
inline constexpr int IDC_STATIC = -1;
inline constexpr int IDC_PUT_OBSTACLE = 1000;
inline constexpr int IDC_REMOVE_OBSTACLE = 1001;
inline constexpr int IDC_LOAD_MAZE = 1002;
inline constexpr int IDC_SAVE_MAZE = 1003;
inline constexpr int IDC_START = 1004;
inline constexpr int IDC_STOP = 1005;
inline constexpr int IDC_SAVE_WEIGHTS = 1006;
inline constexpr int IDC_CLEAR_ALL = 1007;
inline constexpr int IDC_SHOW_MAP = 1008;
inline constexpr int IDC_SPEED = 1009;
inline constexpr int IDC_SPEED_LABEL = 1010;
inline constexpr int IDC_RANDOM_MAZE = 1011;
inline constexpr int IDC_BOARD = 1012;
inline constexpr int IDC_ROBOT = 1013;
inline constexpr int IDC_PAUSE = 1014;
inline constexpr int IDC_STEP = 1015;
inline constexpr int IDC_TRANSCRIPT = 1016;

// The Robot dialog, where the robot that drives the runs is chosen.
inline constexpr unsigned int IDD_ROBOT_DIALOG = 103;
inline constexpr int IDC_ROBOT_BUILT_IN = 1020;
inline constexpr int IDC_ROBOT_PROGRAM = 1021;
inline constexpr int IDC_ROBOT_COMMAND_LABEL = 1022;
inline constexpr int IDC_ROBOT_COMMAND = 1023;
inline constexpr int IDC_ROBOT_STATUS = 1024;
inline constexpr int IDC_ROBOT_BROWSE = 1025;
inline constexpr int IDC_ROBOT_SANDBOX = 1026;

// The Replay window, which plays a recorded run on the main dialog's board.
inline constexpr unsigned int IDD_REPLAY_DIALOG = 110;
inline constexpr int IDC_REPLAY_PLAY = 1050;
inline constexpr int IDC_REPLAY_BACK = 1051;
inline constexpr int IDC_REPLAY_FORWARD = 1052;
inline constexpr int IDC_REPLAY_SLIDER = 1053;
inline constexpr int IDC_REPLAY_STATUS = 1054;
// The Transcript window, where the lines exchanged with the robot are shown.
inline constexpr unsigned int IDD_TRANSCRIPT_DIALOG = 104;
inline constexpr int IDC_TRANSCRIPT_LABEL = 1030;
inline constexpr int IDC_TRANSCRIPT_LINES = 1031;
inline constexpr int IDC_TRANSCRIPT_SAVE = 1032;
