// The layout seam on the widgets' size hints and the style's text fields.
#include "platform/testing/layout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <stdexcept>
#include <string>

#include "platform/testing/private/access.h"

namespace platform::seams {

bool TextFits(CWnd& dialog, int id) {
  QWidget* widget = &ControlOf(dialog, id);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i) {
      if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) > field.width()) return false;
    }
    return true;
  }
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    // Line by line, with the style's margins around the text.
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const QSize text = button->fontMetrics().size(0, button->text());
    return text.width() + 2 * margin <= button->width() &&
           text.height() + margin <= button->height();
  }
  if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->wordWrap()) {
    // Every word within a line, and every line within the height.
    const QFontMetrics metrics = label->fontMetrics();
    for (const QString& word : label->text().split(u' ', Qt::SkipEmptyParts)) {
      if (metrics.horizontalAdvance(word) > label->contentsRect().width()) return false;
    }
    return label->heightForWidth(label->width()) <= label->height();
  }
  if (qobject_cast<QLabel*>(widget) != nullptr || qobject_cast<QAbstractButton*>(widget) != nullptr)
    return widget->sizeHint().width() <= widget->width();
  return true;
}

}  // namespace platform::seams
