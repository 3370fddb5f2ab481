// The drawing seams, on the drawing layer's ledger.
#include "platform/testing/drawing.h"

#include "platform/private/d2d_ledger.h"

namespace platform::seams {
namespace {

using d2d_ledger::Kind;
using d2d_ledger::TheLedger;

static_assert(static_cast<int>(DrawingKind::Factory) == static_cast<int>(Kind::Factory));
static_assert(static_cast<int>(DrawingKind::Bitmap) == static_cast<int>(Kind::Bitmap));
static_assert(static_cast<int>(DrawingKind::TextFormat) == static_cast<int>(Kind::TextFormat));

std::size_t IndexOf(DrawingKind kind) { return d2d_ledger::Index(static_cast<Kind>(kind)); }

}  // namespace

void FailCreation(DrawingKind kind, HRESULT hr, int nth) {
  TheLedger().failures[IndexOf(kind)] = {nth > 0 ? nth : 1, hr};
}

void SetNextDCEndDrawResult(HRESULT hr) { TheLedger().nextDCEndDraw = hr; }

int LiveCount(DrawingKind kind) { return TheLedger().live[IndexOf(kind)]; }
int CreationCount(DrawingKind kind) { return TheLedger().created[IndexOf(kind)]; }

void ResetDrawing() {
  d2d_ledger::Ledger& ledger = TheLedger();
  ledger.created = {};
  ledger.failures = {};
  ledger.nextDCEndDraw = S_OK;
}

}  // namespace platform::seams
