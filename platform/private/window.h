// What a window handle stands for on Qt, and the widget of a dialog. Private
// to the platform layer.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QFont>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <exception>

#include "platform/dialog.h"
#include "platform/private/dialog_units.h"
#include "platform/private/paint_context.h"
#include "platform/resources.h"
#include "platform/winapp.h"

// The files of one drop, made by the window that took it and released by
// DragFinish.
struct HDROP__ {
  std::vector<std::string> files;  // the file system's bytes
};

// One window: a dialog or one of its controls, and the CWnd bound to it.
struct HWND__ {
  QPointer<QWidget> widget;
  CWnd* wnd = nullptr;                  // the bound object; null for an unbound control
  int id = 0;                           // the control id; 0 for a dialog
  DWORD style = 0;                      // the template's styles
  HDC__* paint = nullptr;               // the context of the paint in progress
  HICON icons[2] = {nullptr, nullptr};  // ICON_SMALL, ICON_BIG
  std::map<UINT_PTR, std::unique_ptr<QTimer>> timers;
  // Set as WM_DESTROY is sent: the timers still exist for KillTimer, but
  // deliver no WM_TIMER any more, and go with the window.
  bool destroying = false;

  // The window of a widget made by the layer; null for any other widget.
  static HWND__* Of(const QWidget* widget);
  void Attach(QWidget* w);

  // Runs the bound object's WindowProc; 0 when none is bound.
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
  // Send from a Qt event or signal. An exception cannot cross Qt's event
  // loop, so one escaping a handler ends the program here, with its message.
  void Deliver(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
};

namespace platform {

// The widget property that holds the file patterns SetDropPatterns gave.
inline constexpr const char* kDropPatternsProperty = "kestrune_drop_patterns";
// The key platform::SetButtonKey gave a push button, a QKeySequence: a new
// text of the button keeps it.
inline constexpr const char* kButtonKeyProperty = "kestrune_button_key";

// Hands an exception that escaped a message handler to the application
// object, which ends the program; without one, the program ends here too.
[[noreturn]] void EndOnHandlerException(std::exception_ptr error, UINT message);
// Set once the program is ending on such an exception: no message reaches a
// handler any more, so the error box is the last thing the program does.
bool& HandlersStopped();

struct BaseUnits {
  int x = 0;
  int y = 0;
};

// The font a template names, as it is found here: "MS Shell Dlg" (and any
// family this system lacks) becomes the system's UI font at the same size,
// condensed when needed to the shell font's base width.
QFont DialogFontOf(const DialogTemplate& dialog_template);
// The largest stretch from Unstretched down to ExtraCondensed at which the
// base width of `font` is at most `widest` pixels; ExtraCondensed when none.
int FittingStretch(QFont font, int widest);
// The dialog base units of a font: x from the average width of the 52
// letters, y from the font's height.
BaseUnits BaseUnitsOf(const QFont& font);

// The widget of a dialog, built from its template; its Qt events become the
// dialog's window messages.
class DialogWindow final : public QDialog {
 public:
  DialogWindow(CDialog& owner, const DialogTemplate& dialog_template, QWidget* parent);
  ~DialogWindow() override;

  HWND__& Handle() { return m_handle; }
  // The control with `id`, in creation order when several share it.
  HWND__* Control(int id);
  std::vector<std::unique_ptr<HWND__>>& Controls() { return m_controls; }
  BaseUnits Units() const { return m_units; }
  // The first enabled control that the template gives a tab stop.
  QWidget* FirstTabStop() const;

  bool m_endRequested = false;  // EndDialog was called

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void AddControl(const DialogItemTemplate& item);
  // The click notifications of a button, the same by every means.
  void NotifyClicks(QAbstractButton& button, HWND__& control);
  bool OverControl(const QPoint& at) const;
  // The dragged files, when this window takes every one of them.
  std::optional<std::vector<std::string>> AcceptableDrop(const QMimeData* mime) const;
  void DeliverSize();

  HWND__ m_handle;
  std::vector<std::unique_ptr<HWND__>> m_controls;
  BaseUnits m_units;
};

// The layer's own access to a dialog's window, for DoModal and the seams.
struct DialogAccess {
  // Builds the window from the template and runs OnInitDialog; false when
  // the template is missing. Leaves the window hidden.
  static bool Create(CDialog& dialog);
  static DialogWindow* Window(CDialog& dialog) { return dialog.m_window.get(); }
  // WM_DESTROY, then the window and its controls go away.
  static void Destroy(CDialog& dialog);
};

// The settings file of the application's profile calls, as the environment
// names it now, in the file system's bytes; empty when there is no
// configuration folder.
std::string ProfileFileOf(const CWinApp& app);

}  // namespace platform
