// The seams' way to the widgets behind the layer's windows.
#include "platform/testing/private/access.h"

#include <QTest>

#include <stdexcept>

#include "platform/testing/failure.h"

namespace platform::seams {
namespace {

constexpr int kWaitMs = 5000;

}  // namespace

QWidget& WidgetOf(CWnd& window) {
  HWND hwnd = window.GetSafeHwnd();
  QWidget* widget = hwnd != nullptr ? hwnd->widget.data() : nullptr;
  if (widget == nullptr) throw std::logic_error("the window does not exist");
  return *widget;
}

DialogWindow& DialogOf(CWnd& dialog) {
  auto* window = dynamic_cast<DialogWindow*>(&WidgetOf(dialog));
  if (window == nullptr) throw std::logic_error("the window is not a dialog");
  return *window;
}

QWindow& QWindowOf(CWnd& window) {
  QWidget& widget = WidgetOf(window);
  QWindow* handle = widget.window()->windowHandle();
  if (handle == nullptr) throw std::logic_error("the window is not shown");
  return *handle;
}

void WaitUntilExposed(QWidget& widget) {
  if (!QTest::qWaitForWindowExposed(&widget, kWaitMs))
    ReportFailure("The dialog was never exposed");
}

void WaitFor(const std::function<bool()>& done, const std::string& what) {
  if (!QTest::qWaitFor(done, kWaitMs)) ReportFailure(what);
}

}  // namespace platform::seams
