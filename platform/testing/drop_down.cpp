// The drop-down seam on QComboBox and QTest's events.
#include "platform/testing/drop_down.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWheelEvent>

#include <stdexcept>
#include <string>

#include "platform/testing/private/access.h"

namespace platform::seams {
namespace {

QComboBox& ComboOf(CWnd& dialog, int id) {
  auto* combo = qobject_cast<QComboBox*>(&ControlOf(dialog, id));
  if (combo == nullptr) throw std::out_of_range("no combo box " + std::to_string(id));
  return *combo;
}

}  // namespace

bool ListShown(CWnd& dialog, int id) { return ComboOf(dialog, id).view()->isVisible(); }

void PressKeyInList(CWnd& dialog, int id, Key key) {
  QAbstractItemView* view = ComboOf(dialog, id).view();
  if (!view->isVisible()) throw std::logic_error("the list is not dropped");
  QTest::keyClick(view, QtKeyOf(key));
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
