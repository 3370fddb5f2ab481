// Input through QTest's event simulation, and the event loop.
#include "platform/testing/input.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTest>

#include <stdexcept>
#include <string>

#include "platform/private/seam_hooks.h"
#include "platform/private/window.h"
#include "platform/testing/private/access.h"

namespace platform::seams {
namespace {

// A point of the window's client area in its top-level window's coordinates.
QPoint InTopLevel(CWnd& window, int x, int y) {
  QWidget& widget = WidgetOf(window);
  return widget.mapTo(widget.window(), QPoint(x, y));
}

}  // namespace

void MouseDown(CWnd& window, int x, int y) {
  QTest::mousePress(&QWindowOf(window), Qt::LeftButton, Qt::NoModifier, InTopLevel(window, x, y));
}

void MouseMove(CWnd& window, int x, int y) {
  QTest::mouseMove(&QWindowOf(window), InTopLevel(window, x, y));
}

void MouseUp(CWnd& window, int x, int y) {
  QTest::mouseRelease(&QWindowOf(window), Qt::LeftButton, Qt::NoModifier, InTopLevel(window, x, y));
}

void ClickControl(CWnd& dialog, int id) {
  HWND control = DialogOf(dialog).Control(id);
  QWidget* found = control != nullptr ? control->widget.data() : nullptr;
  if (found == nullptr) throw std::out_of_range("no control " + std::to_string(id));
  QWidget& widget = *found;
  const QPoint centre = widget.mapTo(widget.window(), widget.rect().center());
  QTest::mouseClick(&QWindowOf(dialog), Qt::LeftButton, Qt::NoModifier, centre);
}

void PressKey(CWnd& window, Key key) {
  QWidget& widget = WidgetOf(window);
  QWidget* target = widget.focusWidget() != nullptr ? widget.focusWidget() : &widget;
  QTest::keyClick(target, QtKeyOf(key));
}

void PressCharacter(CWnd& window, char character) {
  QWidget& widget = WidgetOf(window);
  QWidget* target = widget.focusWidget() != nullptr ? widget.focusWidget() : &widget;
  QTest::keyClick(target, character);
}

void TypeText(CWnd& dialog, int id, const std::string& text) {
  HWND control = DialogOf(dialog).Control(id);
  QWidget* found = control != nullptr ? control->widget.data() : nullptr;
  if (found == nullptr) throw std::out_of_range("no control " + std::to_string(id));
  found->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(found, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(found, Qt::Key_Delete);
  QTest::keyClicks(found, QString::fromStdString(text));
}

void CloseWindow(CWnd& window) {
  QCloseEvent close;
  QApplication::sendEvent(&QWindowOf(window), &close);
}

void ResizeClient(CWnd& window, int width, int height) {
  QWidget& widget = WidgetOf(window);
  widget.resize(width, height);
  WaitFor(
      [&widget, width, height] { return widget.size() == QSize(width, height); },
      "The window did not take the size " + std::to_string(width) + " x " + std::to_string(height));
  QApplication::processEvents();
}

void SetIconic(CWnd& window, bool iconic) {
  QWidget& widget = WidgetOf(window);
  if (iconic) {
    widget.showMinimized();
  } else {
    widget.showNormal();
  }
  WaitFor([&widget, iconic] { return widget.isMinimized() == iconic; },
          iconic ? "The window did not minimise" : "The window did not restore");
  QApplication::processEvents();
}

void DeliverTimer(CWnd& window, UINT_PTR id) {
  if (window.GetSafeHwnd() == nullptr) throw std::logic_error("the window does not exist");
  window.GetSafeHwnd()->Send(WM_TIMER, id, 0);
}

void FailNextTimers(int count) { TheSeamHooks().timers_to_fail = count; }

TimersByHand::TimersByHand() { ++TheSeamHooks().timers_by_hand; }

TimersByHand::~TimersByHand() { --TheSeamHooks().timers_by_hand; }

void ProcessEvents(std::chrono::milliseconds duration) {
  QTest::qWait(static_cast<int>(duration.count()));
}

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  return QTest::qWaitFor(done, static_cast<int>(deadline.count()));
}

}  // namespace platform::seams
