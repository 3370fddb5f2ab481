// The platform layer's own calls, on Qt.
#include "platform/extensions.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "platform/private/window.h"

namespace platform {
namespace {

QWidget* WidgetOf(CWnd& window) {
  HWND hwnd = window.GetSafeHwnd();
  return hwnd != nullptr ? hwnd->widget.data() : nullptr;
}

QString FromUtf8(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }

}  // namespace

std::vector<std::string>& ProcessArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

std::string ExceptionText(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "An unexpected error occurred.";
}

void EndWithError(const std::string& text) {
  HandlersStopped() = true;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  // Without a window system there is a QCoreApplication only: no box can be made.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
  }
  // The windows and objects of the program are in no state to be torn down.
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

void SetDropPatterns(CWnd& window, const char* patterns) {
  if (QWidget* widget = WidgetOf(window))
    widget->setProperty(kDropPatternsProperty, FromUtf8(patterns));
}

void SetAccessibleDescription(CWnd& window, const char* text) {
  // Qt tells assistive technology of the change itself.
  if (QWidget* widget = WidgetOf(window)) widget->setAccessibleDescription(FromUtf8(text));
}

}  // namespace platform
