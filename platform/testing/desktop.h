// Test seams of the desktop side of the program: files dropped on a window,
// and what assistive technology reads of a control. Used only by tests. Holds no Qt.
#pragma once

#include <string>
#include <vector>

#include "platform/wnd.h"

namespace platform::seams {

// Drags local files (the file system's bytes) onto the window's client point
// (x, y) and drops them there, as the desktop does. Returns whether the
// window took the drag; a refused drag is not dropped.
bool DropFiles(CWnd& window, const std::vector<std::string>& paths, int x, int y);

// What assistive technology reads of the dialog's control `id`: its name and
// description. Throws std::out_of_range when there is no such control.
std::string AccessibleName(CWnd& dialog, int id);
std::string AccessibleDescription(CWnd& dialog, int id);

}  // namespace platform::seams
