// The dialog's Load Maze, Save Maze and Save Weights commands: a file dialog,
// the format, and a message box for every failure.
#pragma once

#include "core/model.h"

class CWnd;

namespace app {

inline constexpr const char* MAZE_FILTER = "Maze files (*.maze)|*.maze|All files (*.*)|*.*|";
inline constexpr const char* WEIGHTS_FILTER = "Weight files (*.wei)|*.wei|All files (*.*)|*.*|";

// Asks for an existing file and loads it into `maze`. Each line that does not
// convert shows "Load Maze error!" at once, while loading goes on, up to
// files::MAX_BAD_LINES of them, and one last box then says that the load
// stopped there; a file that cannot be read, or is longer than
// files::MAX_MAZE_FILE_BYTES, shows "Load Maze error!" too. Then the whole window is repainted with
// erasing. A cancelled dialog changes nothing and repaints nothing.
void OnClickedLoadMaze(CWnd& owner, core::Grid& maze);

// Asks for a file to save `maze` in; a failed save shows "Save Maze error!"
// and leaves any file it was to replace as it was.
void OnClickedSaveMaze(CWnd& owner, const core::Grid& maze);

// Asks for a file to save `weights` in; a failed save shows "Save Weights
// error!" and leaves any file it was to replace as it was.
void OnClickedSaveWeights(CWnd& owner, const core::Grid& weights);

}  // namespace app
