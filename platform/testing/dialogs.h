// Showing dialogs without their modal loop, for tests that drive a dialog
// from outside. Used only by tests and benchmarks. Holds no Qt.
#pragma once

#include "platform/dialog.h"

namespace platform::seams {

// Builds the dialog's window from its template, runs OnInitDialog and shows
// it, without a modal loop. False when the template is not registered.
bool ShowDialog(CDialog& dialog);
// WM_DESTROY, then the window and its controls go away.
void DestroyDialog(CDialog& dialog);

// A dialog shown for the life of the object. Throws std::runtime_error when
// the template is missing.
class ScopedDialog {
 public:
  explicit ScopedDialog(CDialog& dialog);
  ~ScopedDialog();
  ScopedDialog(const ScopedDialog&) = delete;
  ScopedDialog& operator=(const ScopedDialog&) = delete;

 private:
  CDialog& m_dialog;
};

// Whether the window is shown and not ended (EndDialog not yet called).
bool IsOpen(CWnd& window);

}  // namespace platform::seams
