// Test seams of the paint path: a window's due paints delivered at once,
// what the screen shows of a window (no fresh paint of it), invalidations
// made wrong on purpose, and a bare window that only presents a prepared
// image, the yardstick of the paint benchmarks. Used only by tests and
// benchmarks. Holds no Qt.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/testing/inspect.h"
#include "platform/wnd.h"

namespace platform::seams {

// Delivers the paints of the window's invalidated areas, and their flush to
// the screen, before returning; nothing when none is due.
void PaintPending(CWnd& window);

// The window's client area as the screen shows it now, in device pixels:
// what the paints so far left there, with no paint of its own. Paints that
// are due are delivered first.
Image GrabShown(CWnd& window);

// While the object lives, every rectangle given to InvalidateRect becomes
// `change(rect)` (whole-client invalidations stay whole): a way to make a
// window repaint the wrong places, for tests that must notice.
class InvalidationDistortion {
 public:
  explicit InvalidationDistortion(std::function<RECT(const RECT&)> change);
  ~InvalidationDistortion();
  InvalidationDistortion(const InvalidationDistortion&) = delete;
  InvalidationDistortion& operator=(const InvalidationDistortion&) = delete;
};

// The name of the window-system platform the windows are shown on
// ("offscreen", "xcb", ...).
std::string WindowSystem();

// On a window system that draws in another process (X), waits until it has
// drawn what was flushed to it; at once elsewhere. Benchmarks count that wait
// as part of a paint.
void WaitForScreen(CWnd& window);

// A shown window of `width` x `height` client pixels that paints nothing but
// one opaque image of its size, prepared in advance, with no background
// erase: the least a paint of that window can cost.
class BareBlitWindow {
 public:
  BareBlitWindow(int width, int height);
  ~BareBlitWindow();
  BareBlitWindow(const BareBlitWindow&) = delete;
  BareBlitWindow& operator=(const BareBlitWindow&) = delete;

  // One paint of the whole window, flushed to the screen (and, on X, drawn
  // there) before returning. False when the window was not painted.
  bool PaintNow();

  struct State;

 private:
  std::unique_ptr<State> m_state;
};

}  // namespace platform::seams
