// What an HDC stands for on Qt: the painter of one paint of a window, or of
// one client device context, and the window it belongs to. Private to the
// platform layer.
#pragma once

#include <QPainter>
#include <QWidget>

#include "platform/wintypes.h"

struct HDC__ {
  QWidget* widget = nullptr;    // the window whose client area is drawn
  QPainter* painter = nullptr;  // active only inside a paint; null for a client DC
};

namespace platform {

inline HDC__* PaintContextOf(HDC hdc) { return hdc; }

}  // namespace platform
