// The seams' way to the widgets behind the layer's windows.
#include "platform/testing/private/access.h"

#include <QTest>

#include <stdexcept>
#include <string>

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

QWidget& ControlOf(CWnd& dialog, int id) {
  HWND control = DialogOf(dialog).Control(id);
  if (control == nullptr || control->widget.isNull())
    throw std::out_of_range("no control " + std::to_string(id));
  return *control->widget;
}

Image ImageOf(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  Image result;
  result.width = image.width();
  result.height = image.height();
  result.pixels.reserve(static_cast<std::size_t>(result.width) *
                        static_cast<std::size_t>(result.height));
  for (int y = 0; y < result.height; ++y) {
    for (int x = 0; x < result.width; ++x) result.pixels.push_back(image.pixel(x, y));
  }
  return result;
}

Qt::Key QtKeyOf(Key key) {
  switch (key) {
    case Key::Escape:
      return Qt::Key_Escape;
    case Key::Return:
      return Qt::Key_Return;
    case Key::Tab:
      return Qt::Key_Tab;
    case Key::Space:
      return Qt::Key_Space;
    case Key::Up:
      return Qt::Key_Up;
    case Key::Down:
      return Qt::Key_Down;
    case Key::Left:
      return Qt::Key_Left;
    case Key::Right:
      return Qt::Key_Right;
    case Key::Home:
      return Qt::Key_Home;
    case Key::End:
      return Qt::Key_End;
    case Key::F1:
      return Qt::Key_F1;
  }
  return Qt::Key_unknown;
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
