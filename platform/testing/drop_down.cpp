// The drop-down seam on QComboBox and QTest's events.
#include "platform/testing/drop_down.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWheelEvent>

#include <stdexcept>
#include <string>

#include "platform/private/window.h"

namespace platform::seams {
namespace {

QComboBox& ComboOf(CWnd& dialog, int id) {
  auto* window = dynamic_cast<DialogWindow*>(
      dialog.GetSafeHwnd() != nullptr ? dialog.GetSafeHwnd()->widget.data() : nullptr);
  if (window == nullptr) throw std::logic_error("the window is not a dialog");
  HWND control = window->Control(id);
  auto* combo = qobject_cast<QComboBox*>(control != nullptr ? control->widget.data() : nullptr);
  if (combo == nullptr) throw std::out_of_range("no combo box " + std::to_string(id));
  return *combo;
}

}  // namespace

bool ListShown(CWnd& dialog, int id) { return ComboOf(dialog, id).view()->isVisible(); }

void PressKeyInList(CWnd& dialog, int id, Key key) {
  QAbstractItemView* view = ComboOf(dialog, id).view();
  if (!view->isVisible()) throw std::logic_error("the list is not dropped");
  Qt::Key code = Qt::Key_Escape;
  switch (key) {
    case Key::Escape:
      break;
    case Key::Return:
      code = Qt::Key_Return;
      break;
    case Key::Tab:
      code = Qt::Key_Tab;
      break;
    case Key::Space:
      code = Qt::Key_Space;
      break;
    case Key::Up:
      code = Qt::Key_Up;
      break;
    case Key::Down:
      code = Qt::Key_Down;
      break;
    case Key::F1:
      code = Qt::Key_F1;
      break;
  }
  QTest::keyClick(view, code);
}

void ClickListItem(CWnd& dialog, int id, int index) {
  QComboBox& combo = ComboOf(dialog, id);
  QAbstractItemView* view = combo.view();
  if (!view->isVisible()) throw std::logic_error("the list is not dropped");
  const QRect item = view->visualRect(combo.model()->index(index, 0));
  // The box ignores a release that comes too soon after it opened, taking it
  // for the end of the click that opened it.
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
}

void WheelOver(CWnd& dialog, int id, bool down) {
  QComboBox& combo = ComboOf(dialog, id);
  const QPointF at = QRectF(combo.rect()).center();
  QWheelEvent wheel(at, combo.mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&combo, &wheel);
}

}  // namespace platform::seams
