// The accessibility seam on QAccessible's interfaces.
#include "platform/testing/accessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QWidget>

#include <stdexcept>
#include <utility>

#include "platform/testing/private/access.h"

namespace platform::seams {
namespace {

QAccessibleInterface& InterfaceOf(CWnd& dialog, int id) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&ControlOf(dialog, id));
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
    // What assistive technology tells as the key of the press.
    for (const QString& key :
         actions->keyBindingsForAction(QAccessibleActionInterface::pressAction())) {
      if (!key.isEmpty() && info.shortcut.empty()) info.shortcut = key.toStdString();
    }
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

bool SetAccessibleValue(CWnd& dialog, int id, double value) {
  QAccessibleValueInterface* values = InterfaceOf(dialog, id).valueInterface();
  if (values == nullptr) return false;
  values->setCurrentValue(value);
  return true;
}

}  // namespace platform::seams
