// The accessibility seam on QAccessible's interfaces.
#include "platform/testing/accessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QWidget>

#include <stdexcept>
#include <utility>

#include "platform/private/window.h"

namespace platform::seams {
namespace {

QAccessibleInterface& InterfaceOf(CWnd& dialog, int id) {
  auto* window = dynamic_cast<DialogWindow*>(
      dialog.GetSafeHwnd() != nullptr ? dialog.GetSafeHwnd()->widget.data() : nullptr);
  if (window == nullptr) throw std::logic_error("the window is not a dialog");
  HWND control = window->Control(id);
  QWidget* widget = control != nullptr ? control->widget.data() : nullptr;
  if (widget == nullptr) throw std::out_of_range("no control " + std::to_string(id));
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  if (iface == nullptr) throw std::logic_error("the control has no accessible interface");
  return *iface;
}

}  // namespace

AccessibleInfo Accessible(CWnd& dialog, int id) {
  QAccessibleInterface& iface = InterfaceOf(dialog, id);
  AccessibleInfo info;
  info.name = iface.text(QAccessible::Name).toStdString();
  info.value = iface.text(QAccessible::Value).toStdString();
  if (QAccessibleActionInterface* actions = iface.actionInterface()) {
    for (const QString& action : actions->actionNames())
      info.actions.push_back(action.toStdString());
  }
  for (const auto& [label, relation] : iface.relations(QAccessible::Label)) {
    if (label != nullptr) info.labelled_by.push_back(label->text(QAccessible::Name).toStdString());
  }
  const QAccessible::State state = iface.state();
  info.focusable = state.focusable;
  info.checkable = state.checkable;
  info.checked = state.checked;
  info.disabled = state.disabled;
  return info;
}

bool DoAccessibleAction(CWnd& dialog, int id, const std::string& action) {
  QAccessibleActionInterface* actions = InterfaceOf(dialog, id).actionInterface();
  const QString name = QString::fromStdString(action);
  if (actions == nullptr || !actions->actionNames().contains(name)) return false;
  actions->doAction(name);
  return true;
}

}  // namespace platform::seams
