// The drawing seams, on the drawing layer's ledger.
#include "platform/testing/drawing.h"

#include "platform/private/d2d_ledger.h"

namespace platform::seams {

using d2d_ledger::Index;
using d2d_ledger::TheLedger;

void FailCreation(DrawingKind kind, HRESULT hr, int nth) {
  TheLedger().failures[Index(kind)] = {nth > 0 ? nth : 1, hr};
}

void SetNextDCEndDrawResult(HRESULT hr) { TheLedger().nextDCEndDraw = hr; }

int LiveCount(DrawingKind kind) { return TheLedger().live[Index(kind)]; }
int CreationCount(DrawingKind kind) { return TheLedger().created[Index(kind)]; }

void ResetDrawing() {
  d2d_ledger::Ledger& ledger = TheLedger();
  ledger.created = {};
  ledger.failures = {};
  ledger.nextDCEndDraw = S_OK;
}

}  // namespace platform::seams
