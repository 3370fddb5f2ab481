// Probes for the benchmarks: the Qt application of a program without the GUI
// tests' main(), a paint made at once, and start-ups timed to their first
// paint. No modal box may come in such a program: nothing answers it. Holds
// no Qt.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/dialog.h"

namespace platform::seams {

// The Qt application of such a program, for the life of the object; one per
// process. The window-system platform is chosen before, as usual
// (QT_QPA_PLATFORM).
class ScopedApplication {
 public:
  ScopedApplication(int& argc, char** argv);
  ~ScopedApplication();
  ScopedApplication(const ScopedApplication&) = delete;
  ScopedApplication& operator=(const ScopedApplication&) = delete;

  struct State;

 private:
  std::unique_ptr<State> m_state;
};

// Paints the whole client area of a shown window at once, through its
// WM_PAINT handler, and presents it before returning.
void PaintNow(CWnd& window);

// Runs dialog.DoModal() until its first paint has finished (controls
// included, flushed to the window), calls `on_painted` at that moment with the dialog
// still shown, then ends the dialog with IDCANCEL. False when the template is
// missing or no paint came within `deadline` (the dialog is ended then too).
bool DoModalUntilFirstPaint(CDialog& dialog, const std::function<void()>& on_painted,
                            std::chrono::milliseconds deadline);

// The same for a plain Qt dialog of nothing but a client area of `width` x
// `height` pixels and `buttons` push buttons in a column at its left, made
// and run modally here: the yardstick for the start-up of the program's own
// dialog. False when no paint came within `deadline`.
bool ShowBareDialogUntilFirstPaint(int width, int height, int buttons,
                                   const std::function<void()>& on_painted,
                                   std::chrono::milliseconds deadline);

}  // namespace platform::seams
