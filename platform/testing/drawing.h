// Drawing seams: make a chosen creation of the drawing layer fail, make a
// window target report a lost device, and count the drawing objects made and
// alive. Used only by tests and benchmarks. Holds no Qt.
#pragma once

#include "platform/wintypes.h"

namespace platform::seams {

enum class DrawingKind {
  Factory,
  DCRenderTarget,
  BitmapRenderTarget,
  SolidColorBrush,
  Bitmap,
  WriteFactory,  // the text calls' factory
  TextFormat,    // the last: the ledger's tables end with it
};

// The nth creation of `kind` from now (1 = the next) fails with `hr` and
// fills its output with null. One pending failure per kind.
void FailCreation(DrawingKind kind, HRESULT hr, int nth = 1);

// The next EndDraw of any window (DC) render target returns `hr`, after it
// has drawn as usual.
void SetNextDCEndDrawResult(HRESULT hr);

// Objects of `kind` alive now, and created since the last ResetDrawing.
int LiveCount(DrawingKind kind);
int CreationCount(DrawingKind kind);

// Drops pending failures and results and zeroes the creation counts; the live
// counts stay true.
void ResetDrawing();

}  // namespace platform::seams
