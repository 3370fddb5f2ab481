// What an HDC stands for on Qt: the painter of one paint of a window, or of
// one client device context, and the window it belongs to. Private to the
// platform layer.
#pragma once

#include <QPainter>
#include <QRegion>
#include <QWidget>

#include "platform/wintypes.h"

struct HDC__ {
  QWidget* widget = nullptr;    // the window whose client area is drawn
  QPainter* painter = nullptr;  // active only inside a paint; null for a client DC
  // What of the paint's area still shows no background: a window that
  // paints opaquely is erased only where its paint does not cover it anyway.
  QRegion unerased = {};
};

namespace platform {

inline HDC__* PaintContextOf(HDC hdc) { return hdc; }

// Fills what of `rect` (client pixels) is not yet erased with the window's
// background, before something that does not hide it all is drawn there.
inline void EraseUnder(HDC__& context, const QRect& rect) {
  const QRegion due = context.unerased.intersected(rect);
  if (due.isEmpty() || context.painter == nullptr || context.widget == nullptr) return;
  context.painter->save();
  context.painter->resetTransform();
  for (const QRect& part : due) context.painter->fillRect(part, context.widget->palette().window());
  context.painter->restore();
  context.unerased -= due;
}

// `rect` (client pixels) is about to be painted over with opaque pixels.
inline void Cover(HDC__& context, const QRect& rect) { context.unerased -= rect; }

}  // namespace platform
