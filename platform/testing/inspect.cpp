// Looking at the widgets behind windows and controls, and the recorders on
// the layer's seam hooks.
#include "platform/testing/inspect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <stdexcept>

#include "platform/private/seam_hooks.h"
#include "platform/private/window.h"
#include "platform/testing/private/access.h"

namespace platform::seams {
namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

ControlInfo InfoOf(const HWND__& control, const QWidget& dialog) {
  ControlInfo info;
  info.id = control.id;
  const QWidget& widget = *control.widget;
  if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
    info.kind = ControlKind::GroupBox;
    info.text = Utf8(group->title());
  } else if (const auto* radio = qobject_cast<const QRadioButton*>(&widget)) {
    info.kind = ControlKind::AutoRadioButton;
    info.text = Utf8(radio->text());
    info.checked = radio->isChecked();
  } else if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
    info.kind = ControlKind::PushButton;
    info.text = Utf8(button->text().replace(u'\n', u' '));  // a wrapped text as one line
    info.is_default = button->isDefault() || button->autoDefault();
  } else if (const auto* check = qobject_cast<const QCheckBox*>(&widget)) {
    info.kind = ControlKind::AutoCheckBox;
    info.text = Utf8(check->text());
    info.checked = check->isChecked();
  } else if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    info.kind = ControlKind::Static;
    info.text = Utf8(label->text());
  } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
    info.kind = ControlKind::ComboBox;
    info.text = Utf8(combo->currentText());
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
    info.kind = ControlKind::Edit;
    info.text = Utf8(edit->text());
  } else if (qobject_cast<const QSlider*>(&widget) != nullptr) {
    info.kind = ControlKind::Slider;
    info.text = Utf8(widget.accessibleName());
  } else if (qobject_cast<const QListWidget*>(&widget) != nullptr) {
    info.kind = ControlKind::ListBox;
    info.text = Utf8(widget.accessibleName());
  } else {
    info.kind = ControlKind::Custom;
    info.text = Utf8(widget.accessibleName());
  }
  info.enabled = widget.isEnabled();
  info.visible = widget.isVisibleTo(&dialog);
  info.tab_focus = (widget.focusPolicy() & Qt::TabFocus) != 0;
  info.has_focus = dialog.focusWidget() == &widget;
  const QRect rect = widget.geometry();
  info.rect = RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
  return info;
}

}  // namespace

std::vector<ControlInfo> Controls(CWnd& dialog) {
  DialogWindow& window = DialogOf(dialog);
  std::vector<ControlInfo> controls;
  for (const auto& control : window.Controls()) controls.push_back(InfoOf(*control, window));
  return controls;
}

ControlInfo Control(CWnd& dialog, int id) {
  DialogWindow& window = DialogOf(dialog);
  HWND control = window.Control(id);
  if (control == nullptr) throw std::out_of_range("no control " + std::to_string(id));
  return InfoOf(*control, window);
}

std::vector<int> TabOrder(CWnd& dialog) {
  DialogWindow& window = DialogOf(dialog);
  std::vector<int> order;
  for (QWidget* widget = window.nextInFocusChain(); widget != &window;
       widget = widget->nextInFocusChain()) {
    const HWND__* control = HWND__::Of(widget);
    if (control != nullptr && (widget->focusPolicy() & Qt::TabFocus) != 0)
      order.push_back(control->id);
  }
  return order;
}

ListInfo List(CWnd& dialog, int id) {
  HWND control = DialogOf(dialog).Control(id);
  auto* list = control != nullptr ? qobject_cast<QListWidget*>(control->widget.data()) : nullptr;
  if (list == nullptr) throw std::out_of_range("no list " + std::to_string(id));
  ListInfo info;
  for (int i = 0; i < list->count(); ++i) info.lines.push_back(Utf8(list->item(i)->text()));
  const QRect area = list->viewport()->rect();
  info.first_shown = list->indexAt(area.topLeft()).row();
  const int last = list->indexAt(QPoint(area.left(), area.bottom())).row();
  info.last_shown = last >= 0 ? last : list->count() - 1;
  return info;
}

WindowInfo Window(CWnd& window) {
  QWidget& widget = WidgetOf(window);
  WindowInfo info;
  info.title = Utf8(widget.windowTitle());
  info.accessible_name = Utf8(widget.accessibleName());
  info.client_width = widget.width();
  info.client_height = widget.height();
  info.visible = widget.isVisible();
  info.modal = widget.isModal();
  info.resizable = widget.minimumSize() != widget.maximumSize();
  const Qt::WindowFlags flags = widget.windowFlags();
  info.own_window = widget.windowType() == Qt::Window;
  info.title_bar = flags.testFlag(Qt::WindowTitleHint);
  info.close_button = flags.testFlag(Qt::WindowCloseButtonHint);
  info.minimize_button = flags.testFlag(Qt::WindowMinimizeButtonHint);
  info.maximize_button = flags.testFlag(Qt::WindowMaximizeButtonHint);
  info.has_icon = widget.testAttribute(Qt::WA_SetWindowIcon);
  info.left = widget.frameGeometry().left();
  info.top = widget.frameGeometry().top();
  return info;
}

BaseUnits DialogBaseUnits(CWnd& dialog) {
  const platform::BaseUnits units = DialogOf(dialog).Units();
  return BaseUnits{units.x, units.y};
}

RECT MapDialogRect(CWnd& dialog, const RECT& units) {
  const platform::BaseUnits base = DialogOf(dialog).Units();
  return RECT{MulDiv(units.left, base.x, 4), MulDiv(units.top, base.y, 8),
              MulDiv(units.right, base.x, 4), MulDiv(units.bottom, base.y, 8)};
}

Image GrabClient(CWnd& window) { return ImageOf(WidgetOf(window).grab().toImage()); }

void RecordInto(std::shared_ptr<std::vector<Invalidation>> records) {
  if (!records) {
    TheSeamHooks().on_invalidate = nullptr;
    return;
  }
  TheSeamHooks().on_invalidate = [records](HWND window, const RECT* rect, BOOL erase) {
    records->push_back(
        Invalidation{window, rect == nullptr, rect != nullptr ? *rect : RECT{}, erase});
  };
}

void RecordInto(std::shared_ptr<std::vector<TimerCall>> records) {
  if (!records) {
    TheSeamHooks().on_timer_call = nullptr;
    return;
  }
  TheSeamHooks().on_timer_call = [records](HWND window, bool set, UINT_PTR id, UINT elapse_ms,
                                           UINT_PTR result) {
    records->push_back(TimerCall{window, set, id, elapse_ms, result});
  };
}

}  // namespace platform::seams
