// The platform layer's own calls: what this program needs beyond the calls
// of the framework the layer stands in for, as free functions of namespace
// platform. Everything else in platform/ has the framework's names and
// values. Holds no Qt.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CWnd;

namespace platform {

// ---------------------------------------------------------------------------
// The program's start and end.

// The program's arguments after its name, as the layer's main() leaves them:
// without Qt's own options (-platform, -style and the like), taken as Qt
// takes them but before any window system is started.
std::vector<std::string>& ProcessArguments();

// What() of a std::exception; a general sentence for anything else.
std::string ExceptionText(std::exception_ptr error);

// Ends the program on an error it cannot go on from: `text` in an error box
// (when there is a window system) and on standard error, then exit status 1
// at once; no message reaches a handler meanwhile.
[[noreturn]] void EndWithError(const std::string& text);

// ---------------------------------------------------------------------------
// Windows.

// The files a drop target (CWnd::DragAcceptFiles) takes: those whose names
// match one of `patterns` ("*.maze", separated by semicolons, matched
// without regard to case). A drag that carries any other file, or no file,
// is refused while it is over the window, and the pointer shows it. Null or
// empty: any file.
void SetDropPatterns(CWnd& window, const char* patterns);

// What assistive technology reads for the window after its name: the
// description of a control that shows what it cannot say in its name. It is
// told when the description changes.
void SetAccessibleDescription(CWnd& window, const char* text);

// Turns the dialog control `id` of `dialog` on or off, as EnableWindow does
// for a bound control, for a control the program binds to no object.
void EnableControl(CWnd& dialog, int id, bool enable);

// Moves the window `window` (a dialog's, of its own on the screen) beside
// `owner`'s rather than over it: below the owner's frame, else to its right,
// else over its top left corner, as far as the owner's screen has room.
void PlaceBeside(CWnd& window, CWnd& owner);
// A key that clicks the push button, as the mouse does, while the button's
// window is the active one and the button is enabled, whichever control has
// the focus: `key` is one printable character, pressed without modifiers
// (null or empty: none). Assistive technology reads it as the button's
// shortcut.
void SetButtonKey(CWnd& button, const char* key);

// ---------------------------------------------------------------------------
// Descriptors.

// Calls `ready` from the event loop, inside modal loops too, whenever `fd`
// can be read (or, `for_writing`, written) without blocking, until the watch
// is destroyed, which may happen from its own call. The descriptor stays the
// caller's: destroy the watch before closing it. An exception that leaves
// `ready` ends the program, as one that leaves a message handler does.
class DescriptorWatch {
 public:
  DescriptorWatch(int fd, bool for_writing, std::function<void()> ready);
  ~DescriptorWatch();
  DescriptorWatch(const DescriptorWatch&) = delete;
  DescriptorWatch& operator=(const DescriptorWatch&) = delete;

  int Fd() const { return m_fd; }
  bool ForWriting() const { return m_forWriting; }

 private:
  struct Notifier;
  int m_fd;
  bool m_forWriting;
  Notifier* m_notifier;  // handed to Qt to delete once the watch is gone
};

// ---------------------------------------------------------------------------
// Timers.

// Calls `due` from the event loop, inside modal loops too, once the time
// StartAt gave has come, never before it. Unlike a window's timer it needs
// no window and no id: whoever holds it owns it. StartAt again replaces the
// time; Stop and the timer's end cancel the call, and may both happen from
// the call itself. An exception that leaves `due` ends the program, as one
// that leaves a message handler does.
class Timer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Timer(std::function<void()> due);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void StartAt(Clock::time_point when);
  void Stop();
  // The time the call is due at; none when stopped or once it was made.
  std::optional<Clock::time_point> When() const { return m_when; }

 private:
  struct Clockwork;
  // Arms the clockwork for what is left until m_when.
  void Arm();
  void Fire();

  std::function<void()> m_due;
  std::optional<Clock::time_point> m_when;
  Clockwork* m_clockwork;  // handed to Qt to delete once the timer is gone
};

// ---------------------------------------------------------------------------
// Signals.

// Catches the signals `numbers` (SIGINT, SIGTERM, SIGHUP and the like)
// while the watch lives and calls `caught` with each from the event loop,
// inside modal loops too: such a signal then no longer ends the program by
// itself. A signal ignored when the watch is made (SIGHUP under nohup) stays
// ignored. One watch at a time; throws std::logic_error for a second,
// std::system_error when its pipe cannot be made. At its end the
// dispositions before come back, and a signal caught but not yet handed on
// is raised again. An exception that leaves `caught` ends the program, as
// one that leaves a message handler does; once handlers are stopped
// (EndWithError), a caught signal ends the program at once (EndBySignal).
class SignalWatch {
 public:
  SignalWatch(const std::vector<int>& numbers, std::function<void(int)> caught);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  struct State;

 private:
  State* m_state;
};

// Ends the program as `signal` does with its default disposition, so that
// the exit status says the signal: for a program that caught it to tidy up
// first. What the C streams hold is written first; a signal whose default
// does not end a program gives exit status 128 + `signal`.
[[noreturn]] void EndBySignal(int signal);

}  // namespace platform
