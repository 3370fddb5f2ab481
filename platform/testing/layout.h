// Test seam: whether a control's text shows whole in the room the dialog
// gives it. Holds no Qt.
#pragma once

#include "platform/wnd.h"

namespace platform::seams {

// The text of the dialog's control `id` (every item of a combo box) shows
// whole: not cut off by the control's edge (a static text that wraps its
// words: no word wider than the control, no line below its bottom).
bool TextFits(CWnd& dialog, int id);

}  // namespace platform::seams
