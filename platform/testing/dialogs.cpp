// Dialogs shown without their modal loop.
#include "platform/testing/dialogs.h"

#include <QApplication>

#include <stdexcept>

#include "platform/private/window.h"
#include "platform/testing/private/access.h"

namespace platform::seams {

bool ShowDialog(CDialog& dialog) {
  if (!DialogAccess::Create(dialog)) return false;
  DialogWindow& window = *DialogAccess::Window(dialog);
  window.show();
  WaitUntilExposed(window);
  window.activateWindow();
  QApplication::processEvents();
  return true;
}

void DestroyDialog(CDialog& dialog) { DialogAccess::Destroy(dialog); }

ScopedDialog::ScopedDialog(CDialog& dialog) : m_dialog(dialog) {
  if (!ShowDialog(dialog)) throw std::runtime_error("the dialog's template is not registered");
}

ScopedDialog::~ScopedDialog() { DestroyDialog(m_dialog); }

bool IsOpen(CWnd& window) {
  HWND hwnd = window.GetSafeHwnd();
  QWidget* widget = hwnd != nullptr ? hwnd->widget.data() : nullptr;
  if (widget == nullptr || !widget->isVisible()) return false;
  auto* dialog = dynamic_cast<DialogWindow*>(widget);
  return dialog == nullptr || !dialog->m_endRequested;
}

}  // namespace platform::seams
