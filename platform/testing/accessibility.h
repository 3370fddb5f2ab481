// Test seam: a dialog's controls as assistive technology sees and drives
// them, through the toolkit's accessibility interfaces. Holds no Qt.
#pragma once

#include <string>
#include <vector>

#include "platform/wnd.h"

namespace platform::seams {

// The names of the standard accessible actions.
inline constexpr const char* kPressAction = "Press";
inline constexpr const char* kToggleAction = "Toggle";
inline constexpr const char* kShowMenuAction = "ShowMenu";

struct AccessibleInfo {
  std::string name;
  std::string value;
  std::string shortcut;  // the key of its press action, as "P"; empty for none
  std::vector<std::string> actions;
  // The names of the controls that label this one (a static text before it).
  std::vector<std::string> labelled_by;
  bool focusable = false;
  bool checkable = false;
  bool checked = false;
  bool disabled = false;
};

// What assistive technology reads of the dialog's control `id`; throws
// std::out_of_range when there is no such control.
AccessibleInfo Accessible(CWnd& dialog, int id);

// Runs the control's accessible action `action`, as a screen reader or a
// test driver does; false when the control offers no such action. Events the
// action queues (a press is released after a short while) still need the
// event loop.
bool DoAccessibleAction(CWnd& dialog, int id, const std::string& action);

// Sets the value of the control's accessible value interface (a slider's
// position), as a screen reader does; false when it has none.
bool SetAccessibleValue(CWnd& dialog, int id, double value);

}  // namespace platform::seams
