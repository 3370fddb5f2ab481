// The dialog's Load Maze, Save Maze and Save Weights commands: a file dialog,
// the format, and a message box for every failure.
#pragma once

#include <string>

#include "core/model.h"

class CWnd;

namespace app {

inline constexpr const char* MAZE_FILTER = "Maze files (*.maze)|*.maze|All files (*.*)|*.*|";
inline constexpr const char* WEIGHTS_FILTER = "Weight files (*.wei)|*.wei|All files (*.*)|*.*|";

// Asks for an existing .maze file; its path, or an empty one when the
// dialog was cancelled.
std::string AskMazeToLoad(CWnd& owner);

// Loads the file at `path` into `maze`. Each line that does not convert
// shows "Load Maze error!" at once, while loading goes on, up to
// files::MAX_BAD_LINES of them, and one last box then says that the load
// stopped there; a file that cannot be read, or is longer than
// files::MAX_MAZE_FILE_BYTES, shows "Load Maze error!" too. Returns true
// when the file was read (bad lines and all), false when it could not be,
// and the maze is as it was. The caller repaints.
bool LoadMazeFromPath(CWnd& owner, core::Grid& maze, const std::string& path);

// Asks for a file to save `maze` in; a failed save shows "Save Maze error!"
// and leaves any file it was to replace as it was. Returns true only when
// the maze was saved, false when the dialog was cancelled or the save failed.
bool OnClickedSaveMaze(CWnd& owner, const core::Grid& maze);

// Asks for a file to save `weights` in; a failed save shows "Save Weights
// error!" and leaves any file it was to replace as it was.
void OnClickedSaveWeights(CWnd& owner, const core::Grid& weights);

}  // namespace app
