// Driving windows: real input events through Qt's window-system path, window
// changes, timer messages delivered by hand, failing timers and the event
// loop. Used only by tests and benchmarks. Holds no Qt.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/wnd.h"

namespace platform::seams {

// ---------------------------------------------------------------------------
// Input, in client pixels. Like a real mouse, the pointer moves to where a
// button is pressed or released.

void MouseDown(CWnd& window, int x, int y);
// Moves the pointer; the left button counts as held between MouseDown and MouseUp.
void MouseMove(CWnd& window, int x, int y);
void MouseUp(CWnd& window, int x, int y);
// A left click at the centre of the dialog's control `id`.
void ClickControl(CWnd& dialog, int id);

enum class Key { Escape, Return, Tab, Space, Up, Down, Left, Right, Home, End, F1 };
// To the window's focus widget (the window itself when none has the focus).
void PressKey(CWnd& window, Key key);
// The key of a printable ASCII character, without modifiers, to the window's
// focus widget (shortcuts first, as a real key press).
void PressCharacter(CWnd& window, char character);
// Types `text` into the dialog's text box `id` in place of what it held,
// key by key, as a user who selects it all and types.
void TypeText(CWnd& dialog, int id, const std::string& text);
// The close box of the window's caption.
void CloseWindow(CWnd& window);

// Resizes the client area; the size message is delivered before it returns.
void ResizeClient(CWnd& window, int width, int height);
// Minimises (true) or restores (false) the window.
void SetIconic(CWnd& window, bool iconic);

// ---------------------------------------------------------------------------
// Messages, timers and time.

// A WM_TIMER message with `id`, dispatched at once.
void DeliverTimer(CWnd& window, UINT_PTR id);
// The next `count` SetTimer calls fail (return 0).
void FailNextTimers(int count);

// While one lives, the windows' timers send no WM_TIMER by themselves:
// SetTimer and KillTimer answer as ever, but the messages come only through
// DeliverTimer, however long the test runs the event loop meanwhile, so a
// test that counts the ticks it gives is never sent one more. The layer's
// own timers (platform::Timer) run as usual.
class TimersByHand {
 public:
  TimersByHand();
  ~TimersByHand();
  TimersByHand(const TimersByHand&) = delete;
  TimersByHand& operator=(const TimersByHand&) = delete;
};

// Runs the event loop for `duration`.
void ProcessEvents(std::chrono::milliseconds duration);
// Runs the event loop until `done` is true; false when `deadline` passed first.
bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline);

}  // namespace platform::seams
