// The conversion of dialog units to pixels. Private to the platform layer.
#pragma once

namespace platform {

// a * b / c rounded half away from zero, as dialog units are converted to
// pixels; -1 when c is 0.
int MulDiv(int a, int b, int c);

}  // namespace platform
