// The dialog's Load Maze, Save Maze and Save Weights commands: a file dialog,
// the format, and a message box for every failure.
#pragma once

#include <string>

#include "core/model.h"

class CWnd;

namespace app {

inline constexpr const char* MAZE_FILTER = "Maze files (*.maze)|*.maze|All files (*.*)|*.*|";
inline constexpr const char* WEIGHTS_FILTER = "Weight files (*.wei)|*.wei|All files (*.*)|*.*|";
inline constexpr const char* TRANSCRIPT_FILTER = "Transcripts (*.txt)|*.txt|All files (*.*)|*.*|";

// Asks for an existing .maze file; its path, or an empty one when the
// dialog was cancelled.
std::string AskMazeToLoad(CWnd& owner);

// Loads the file at `path` into `maze`. "Load Maze error!" comes at once for
// each line that does not convert, while the load goes on, and for a file
// that cannot be read or is longer than files::MAX_MAZE_FILE_BYTES; the
// files::MAX_BAD_LINES-th bad line ends the load with one last box that
// says so. False when the file could not be opened, the maze as it was.
bool LoadMazeFromPath(CWnd& owner, core::Grid& maze, const std::string& path);

// Asks for a file to save `maze` in. True only when the maze was saved; a
// failed save shows "Save Maze error!" and leaves any file it was to
// replace as it was.
bool OnClickedSaveMaze(CWnd& owner, const core::Grid& maze);

// Asks for a file to save `weights` in, with "Save Weights error!" and any
// old file kept as it was when the save fails.
void OnClickedSaveWeights(CWnd& owner, const core::Grid& weights);

// Asks for a file to save a transcript's `text` in, as it is; a failed save
// says "Save Transcript error!" and why, and leaves any old file as it was.
void OnClickedSaveTranscript(CWnd& owner, const std::string& text);

}  // namespace app
