// The desktop seams on Qt: drag-and-drop events, QTest key clicks and the
// widgets' accessible texts.
#include "platform/testing/desktop.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QUrl>

#include <stdexcept>

#include "platform/private/window.h"

namespace platform::seams {
namespace {

QWidget& WidgetOf(CWnd& window) {
  HWND hwnd = window.GetSafeHwnd();
  QWidget* widget = hwnd != nullptr ? hwnd->widget.data() : nullptr;
  if (widget == nullptr) throw std::logic_error("the window does not exist");
  return *widget;
}

QWidget& ControlOf(CWnd& dialog, int id) {
  auto* window = dynamic_cast<DialogWindow*>(&WidgetOf(dialog));
  HWND control = window != nullptr ? window->Control(id) : nullptr;
  if (control == nullptr || control->widget.isNull())
    throw std::out_of_range("no control " + std::to_string(id));
  return *control->widget;
}

}  // namespace

bool DropFiles(CWnd& window, const std::vector<std::string>& paths, int x, int y) {
  QWidget& widget = WidgetOf(window);
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths)
    urls.push_back(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
  data.setUrls(urls);
  const QPoint at(x, y);
  // Delivered to the widget itself, as the desktop's drag would be: only a
  // window that accepts drops is offered them.
  if (!widget.acceptDrops()) return false;
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  enter.setAccepted(false);
  QApplication::sendEvent(&widget, &enter);
  if (!enter.isAccepted()) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(&widget, &leave);
    return false;
  }
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  drop.setAccepted(false);
  QApplication::sendEvent(&widget, &drop);
  QApplication::processEvents();
  return drop.isAccepted();
}

void PressKey(CWnd& window, NavigationKey key) {
  QWidget& widget = WidgetOf(window);
  QWidget* target = widget.focusWidget() != nullptr ? widget.focusWidget() : &widget;
  Qt::Key code = Qt::Key_Space;
  switch (key) {
    case NavigationKey::Left:
      code = Qt::Key_Left;
      break;
    case NavigationKey::Right:
      code = Qt::Key_Right;
      break;
    case NavigationKey::Up:
      code = Qt::Key_Up;
      break;
    case NavigationKey::Down:
      code = Qt::Key_Down;
      break;
    case NavigationKey::Home:
      code = Qt::Key_Home;
      break;
    case NavigationKey::End:
      code = Qt::Key_End;
      break;
    case NavigationKey::Space:
      break;
  }
  QTest::keyClick(target, code);
}

std::string AccessibleName(CWnd& dialog, int id) {
  return ControlOf(dialog, id).accessibleName().toStdString();
}

std::string AccessibleDescription(CWnd& dialog, int id) {
  return ControlOf(dialog, id).accessibleDescription().toStdString();
}

}  // namespace platform::seams
