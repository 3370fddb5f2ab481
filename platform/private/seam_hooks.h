// The hooks the test seams reach the window calls through; the program sets
// none of them. Private to the platform layer.
#pragma once

#include <functional>

#include "platform/wintypes.h"

namespace platform {

struct SeamHooks {
  int timers_to_fail = 0;  // the next SetTimer calls that return 0
  int timers_by_hand = 0;  // while above 0, window timers deliver no WM_TIMER themselves
  std::function<void(HWND, const RECT*, BOOL)> on_invalidate;
  std::function<RECT(const RECT&)> distort_invalidation;  // changes each rectangle
  // SetTimer (set true, with its period and result) and KillTimer calls.
  std::function<void(HWND, bool set, UINT_PTR id, UINT elapse_ms, UINT_PTR result)> on_timer_call;
};
SeamHooks& TheSeamHooks();

}  // namespace platform
