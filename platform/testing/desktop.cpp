// The desktop seams on Qt: drag-and-drop events and the widgets'
// accessible texts.
#include "platform/testing/desktop.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "platform/testing/private/access.h"

namespace platform::seams {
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

std::string AccessibleName(CWnd& dialog, int id) {
  return ControlOf(dialog, id).accessibleName().toStdString();
}

std::string AccessibleDescription(CWnd& dialog, int id) {
  return ControlOf(dialog, id).accessibleDescription().toStdString();
}

}  // namespace platform::seams
