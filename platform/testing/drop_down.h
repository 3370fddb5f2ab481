// Test seam: the dropped list of a combo box, opened by the mouse, the
// keyboard (Alt+Down) or the accessible ShowMenu action. Holds no Qt.
#pragma once

#include "platform/testing/input.h"
#include "platform/wnd.h"

namespace platform::seams {

// Whether the list of the dialog's combo box `id` is dropped.
bool ListShown(CWnd& dialog, int id);
// A key to the dropped list, where the keyboard goes while it is open.
void PressKeyInList(CWnd& dialog, int id, Key key);
// A left click on item `index` of the dropped list.
void ClickListItem(CWnd& dialog, int id, int index);
// A turn of the mouse wheel over the closed box, one notch down (next item)
// or up.
void WheelOver(CWnd& dialog, int id, bool down);

}  // namespace platform::seams
