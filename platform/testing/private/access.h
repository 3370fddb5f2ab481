// The seams' way to the widgets behind the layer's windows. Private to the
// test seams.
#pragma once

#include <QImage>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>

#include "platform/private/window.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "platform/wnd.h"

namespace platform::seams {

// The widget of an existing window; throws std::logic_error otherwise.
QWidget& WidgetOf(CWnd& window);
// The widget of a dialog made by the layer; throws std::logic_error otherwise.
DialogWindow& DialogOf(CWnd& dialog);
// The widget of the dialog's control `id`; throws std::out_of_range when the
// dialog has none.
QWidget& ControlOf(CWnd& dialog, int id);
// The window-system window of a shown window's top level.
QWindow& QWindowOf(CWnd& window);

// The picture as the seams give it, one 0xAARRGGBB value per pixel.
Image ImageOf(const QImage& source);

// Qt's code for a key of the seams.
Qt::Key QtKeyOf(Key key);

// Waits until the window is exposed; reports a failure when it never is.
void WaitUntilExposed(QWidget& widget);
// Runs the event loop until `done`; reports `what` as a failure on a timeout.
void WaitFor(const std::function<bool()>& done, const std::string& what);

}  // namespace platform::seams
