// The file commands of the dialog, over the .maze and .wei formats.
#include "app/file_commands.h"

#include <string>

#include "files/maze_file.h"
#include "files/safe_save.h"
#include "files/weights_file.h"
#include "platform/file_dialog.h"
#include "platform/wnd.h"

namespace app {
namespace {

constexpr DWORD OPEN_FLAGS =
    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST | OFN_EXPLORER;
constexpr DWORD SAVE_FLAGS = OFN_OVERWRITEPROMPT | OFN_EXPLORER;
constexpr UINT ERROR_BOX = MB_OK | MB_ICONERROR;
constexpr const char* ERROR_CAPTION = "Error";

// Runs a save dialog and returns the chosen path, or an empty one on cancel.
std::string AskSavePath(CWnd& owner, const char* default_extension, const char* filter) {
  CFileDialog dialog(FALSE, default_extension, nullptr, SAVE_FLAGS, filter, &owner);
  if (dialog.DoModal() != IDOK) return {};
  return dialog.GetPathName();
}

}  // namespace

std::string AskMazeToLoad(CWnd& owner) {
  CFileDialog dialog(TRUE, nullptr, nullptr, OPEN_FLAGS, MAZE_FILTER, &owner);
  if (dialog.DoModal() != IDOK) return {};
  return dialog.GetPathName();
}

bool LoadMazeFromPath(CWnd& owner, core::Grid& maze, const std::string& path) {
  // The box for a bad line is shown while the load is under way, as the
  // line is met; the rows read so far are already in the maze.
  const files::LoadResult result =
      files::LoadMazeFile(maze, path, [&owner](const files::LoadError&) {
        owner.MessageBox("Load Maze error!", ERROR_CAPTION, ERROR_BOX);
      });
  if (result.stopped) {
    // One box more, in place of the boxes of the lines left unread.
    const std::string text = "Load Maze error! Too many bad lines: the load stopped at line " +
                             std::to_string(result.errors.back().line) + ".";
    owner.MessageBox(text.c_str(), ERROR_CAPTION, ERROR_BOX);
  }
  if (!result.opened || !result.read_error.empty()) {
    owner.MessageBox("Load Maze error!", ERROR_CAPTION, ERROR_BOX);
  }
  return result.opened;
}

bool OnClickedSaveMaze(CWnd& owner, const core::Grid& maze) {
  const std::string path = AskSavePath(owner, ".maze", MAZE_FILTER);
  if (path.empty()) return false;
  if (!files::SaveMazeFile(maze, path).ok) {
    owner.MessageBox("Save Maze error!", ERROR_CAPTION, ERROR_BOX);
    return false;
  }
  return true;
}

void OnClickedSaveWeights(CWnd& owner, const core::Grid& weights) {
  const std::string path = AskSavePath(owner, ".wei", WEIGHTS_FILTER);
  if (path.empty()) return;
  if (!files::SaveWeightsFile(weights, path).ok) {
    owner.MessageBox("Save Weights error!", ERROR_CAPTION, ERROR_BOX);
  }
}

void OnClickedSaveTranscript(CWnd& owner, const std::string& text) {
  const std::string path = AskSavePath(owner, ".txt", TRANSCRIPT_FILTER);
  if (path.empty()) return;
  if (const files::SaveResult saved = files::SaveBytesSafely(path, text); !saved.ok) {
    const std::string message = "Save Transcript error! " + saved.error + ".";
    owner.MessageBox(message.c_str(), ERROR_CAPTION, ERROR_BOX);
  }
}

}  // namespace app
