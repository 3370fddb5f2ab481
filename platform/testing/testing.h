// Test seams of the platform layer: showing dialogs without their modal loop,
// real input events, delivered messages, answered modal boxes and file
// dialogs, recorded invalidations and grabbed pictures; synchronous paints
// and first-paint start-ups for the benchmarks. Used only by tests and
// benchmarks; the library also provides main() for the GUI tests. Holds no Qt.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/resources.h"

namespace platform::testing {

// ---------------------------------------------------------------------------
// Dialogs.

// Builds the dialog's window from its template, runs OnInitDialog and shows
// it, without a modal loop. False when the template is not registered.
bool ShowDialog(CDialog& dialog);
// WM_DESTROY, then the window and its controls go away.
void DestroyDialog(CDialog& dialog);

// A dialog shown for the life of the object. Throws std::runtime_error when
// the template is missing.
class ScopedDialog {
 public:
  explicit ScopedDialog(CDialog& dialog);
  ~ScopedDialog();
  ScopedDialog(const ScopedDialog&) = delete;
  ScopedDialog& operator=(const ScopedDialog&) = delete;

 private:
  CDialog& m_dialog;
};

// Runs dialog.DoModal() with `script` run inside its modal loop once the
// window is shown. A script that leaves the dialog open fails the test, and
// the dialog is then ended with IDABORT so that the test goes on.
inline constexpr int IDABORT = 3;
INT_PTR RunModal(CDialog& dialog, const std::function<void()>& script);

// Runs `script` inside the modal loop of the next dialog that is shown, for
// dialogs whose DoModal the test does not call itself. The same rules as
// RunModal apply.
void RunInNextDialog(std::function<void(CDialog&)> script);

// Whether the window is shown and not ended (EndDialog not yet called).
bool IsOpen(CWnd& window);

// ---------------------------------------------------------------------------
// Input, as events through Qt's window-system path, in client pixels. Like
// a real mouse, the pointer moves to where a button is pressed or released.

void MouseDown(CWnd& window, int x, int y);
// Moves the pointer; the left button counts as held between MouseDown and MouseUp.
void MouseMove(CWnd& window, int x, int y);
void MouseUp(CWnd& window, int x, int y);
// A left click at the centre of the dialog's control `id`.
void ClickControl(CWnd& dialog, int id);

enum class Key { Escape, Return, Tab, Space, Up, Down, F1 };
// To the window's focus widget (the window itself when none has the focus).
void PressKey(CWnd& window, Key key);
// The close box of the window's caption.
void CloseWindow(CWnd& window);

// ---------------------------------------------------------------------------
// Messages, timers and time.

// A WM_TIMER message with `id`, dispatched at once.
void DeliverTimer(CWnd& window, UINT_PTR id);
// The next `count` SetTimer calls fail (return 0).
void FailNextTimers(int count);

// Runs the event loop for `duration`.
void ProcessEvents(std::chrono::milliseconds duration);
// Runs the event loop until `done` is true; false when `deadline` passed first.
bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline);

// Records InvalidateRect calls on every window while the object lives.
struct Invalidation {
  HWND window;
  bool whole_client;  // rect was null
  RECT rect;
  BOOL erase;
};
class InvalidationRecorder {
 public:
  InvalidationRecorder();
  ~InvalidationRecorder();
  InvalidationRecorder(const InvalidationRecorder&) = delete;
  InvalidationRecorder& operator=(const InvalidationRecorder&) = delete;

  // The invalidations since the last call.
  std::vector<Invalidation> Take();

 private:
  std::shared_ptr<std::vector<Invalidation>> m_records;
};

// Records SetTimer and KillTimer calls on every window while the object lives.
struct TimerCall {
  HWND window;
  bool set;  // SetTimer; false for KillTimer
  UINT_PTR id;
  UINT elapse_ms;   // SetTimer only
  UINT_PTR result;  // SetTimer only
};
class TimerRecorder {
 public:
  TimerRecorder();
  ~TimerRecorder();
  TimerRecorder(const TimerRecorder&) = delete;
  TimerRecorder& operator=(const TimerRecorder&) = delete;

  // The calls since the last call.
  std::vector<TimerCall> Take();

 private:
  std::shared_ptr<std::vector<TimerCall>> m_records;
};

// ---------------------------------------------------------------------------
// Looking at windows and controls.

struct ControlInfo {
  int id = 0;
  ControlKind kind = ControlKind::PushButton;
  std::string text;  // a combo box's: the selected item's
  bool enabled = false;
  bool checked = false;
  bool visible = false;
  bool tab_focus = false;  // reached with Tab
  bool has_focus = false;
  bool is_default = false;  // a default push button, by setting or automatically
  RECT rect{};              // client pixels of the dialog
};

// The dialog's controls in creation order.
std::vector<ControlInfo> Controls(CWnd& dialog);
// The first control with `id`; throws std::out_of_range when there is none.
ControlInfo Control(CWnd& dialog, int id);
// The ids of the controls Tab reaches, in order, from the first.
std::vector<int> TabOrder(CWnd& dialog);

struct WindowInfo {
  std::string title;
  std::string accessible_name;
  int client_width = 0;
  int client_height = 0;
  bool visible = false;
  bool modal = false;
  bool resizable = false;
  bool own_window = false;  // a window of its own with a taskbar entry, not a transient dialog
  bool title_bar = false;
  bool close_button = false;
  bool minimize_button = false;
  bool maximize_button = false;
  bool has_icon = false;
  int left = 0;  // frame position on the screen
  int top = 0;
};
WindowInfo Window(CWnd& window);

// The dialog base units its controls were laid out with.
struct BaseUnits {
  int x = 0;
  int y = 0;
};
BaseUnits DialogBaseUnits(CWnd& dialog);

// Resizes the client area; the size message is delivered before it returns.
void ResizeClient(CWnd& window, int width, int height);
// Minimises (true) or restores (false) the window.
void SetIconic(CWnd& window, bool iconic);

// The client area as painted now, one 0xAARRGGBB value per pixel.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // row by row
  std::uint32_t Pixel(int x, int y) const {
    return pixels.at(static_cast<std::size_t>(y * width + x));
  }
};
Image GrabClient(CWnd& window);

// ---------------------------------------------------------------------------
// Modal boxes. An answer is armed before the action that shows the box; the
// boxes take the armed answers in order. A box that comes while no answer is
// armed fails the test and is closed, so that nothing hangs.

enum class BoxIcon { None, Information, Warning, Critical, Question };

struct MessageBoxRecord {
  std::string text;
  std::string caption;
  BoxIcon icon = BoxIcon::None;
  std::vector<std::string> buttons;  // their texts, in the box's order
  bool application_modal = false;
  HWND owner = nullptr;  // the window that owns the box
};

class MessageBoxAnswer {
 public:
  // Presses the box's accepting button (press = IDOK) or its rejecting one
  // (IDCANCEL), at once or, with `when`, once `when` is true; the box's
  // modal loop goes on meanwhile.
  explicit MessageBoxAnswer(int press = IDOK, std::function<bool()> when = nullptr);
  // Fails the test when no box took this answer.
  ~MessageBoxAnswer();
  MessageBoxAnswer(const MessageBoxAnswer&) = delete;
  MessageBoxAnswer& operator=(const MessageBoxAnswer&) = delete;

  bool Answered() const;
  // Runs the event loop until the box was answered; fails the test and
  // returns false when `deadline` passed first.
  bool Wait(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // What the box showed; empty before it was answered.
  const MessageBoxRecord& Record() const;

  struct State;

 private:
  std::shared_ptr<State> m_state;
};

enum class FileDialogKind { Open, Save };

struct FileDialogRecord {
  FileDialogKind kind = FileDialogKind::Open;
  std::string default_suffix;
  std::vector<std::string> name_filters;
  bool existing_file_only = false;
  bool confirm_overwrite = false;
  bool application_modal = false;
  HWND owner = nullptr;
};

class FileDialogAnswer {
 public:
  // Chooses `path` (the file system's bytes) and accepts, or cancels when
  // there is no path. The dialog's own checks still apply (an open dialog
  // refuses a missing file; a save dialog may ask before replacing a file).
  explicit FileDialogAnswer(std::optional<std::string> path);
  ~FileDialogAnswer();
  FileDialogAnswer(const FileDialogAnswer&) = delete;
  FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

  bool Answered() const;
  bool Wait(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  const FileDialogRecord& Record() const;

  struct State;

 private:
  std::shared_ptr<State> m_state;
};

// ---------------------------------------------------------------------------
// Benchmarks: programs without the GUI test main, so no modal box may come
// (nothing answers it).

// The Qt application of such a program, for the life of the object; one per
// process. The window-system platform is chosen before, as usual
// (QT_QPA_PLATFORM).
class ScopedApplication {
 public:
  ScopedApplication(int& argc, char** argv);
  ~ScopedApplication();
  ScopedApplication(const ScopedApplication&) = delete;
  ScopedApplication& operator=(const ScopedApplication&) = delete;

  struct State;

 private:
  std::unique_ptr<State> m_state;
};

// Paints the whole client area of a shown window at once, through its
// WM_PAINT handler, and presents it before returning.
void PaintNow(CWnd& window);

// Runs dialog.DoModal() until its first paint has finished (controls
// included, flushed to the window), calls `on_painted` at that moment with the dialog
// still shown, then ends the dialog with IDCANCEL. False when the template is
// missing or no paint came within `deadline` (the dialog is ended then too).
bool DoModalUntilFirstPaint(CDialog& dialog, const std::function<void()>& on_painted,
                            std::chrono::milliseconds deadline);

// The same for a plain Qt dialog of nothing but a client area of `width` x
// `height` pixels and `buttons` push buttons in a column at its left, made
// and run modally here: the yardstick for the start-up of the program's own
// dialog. False when no paint came within `deadline`.
bool ShowBareDialogUntilFirstPaint(int width, int height, int buttons,
                                   const std::function<void()>& on_painted,
                                   std::chrono::milliseconds deadline);

}  // namespace platform::testing
