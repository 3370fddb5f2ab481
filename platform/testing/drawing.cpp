// The drawing seams, on the drawing layer's ledger.
#include "platform/testing/drawing.h"

#include "platform/private/d2d_ledger.h"

namespace platform::seams {
namespace {

using d2d_ledger::Kind;
using d2d_ledger::TheLedger;

// The seams' kinds name the ledger's one for one, in its order; the ledger
// stays private, so the seams cannot share its enum.
constexpr bool SameKind(DrawingKind seam, Kind ledger) {
  return static_cast<int>(seam) == static_cast<int>(ledger);
}
static_assert(SameKind(DrawingKind::Factory, Kind::Factory) &&
              SameKind(DrawingKind::DCRenderTarget, Kind::DCRenderTarget) &&
              SameKind(DrawingKind::BitmapRenderTarget, Kind::BitmapRenderTarget) &&
              SameKind(DrawingKind::SolidColorBrush, Kind::SolidColorBrush) &&
              SameKind(DrawingKind::Bitmap, Kind::Bitmap) &&
              SameKind(DrawingKind::WriteFactory, Kind::WriteFactory) &&
              SameKind(DrawingKind::TextFormat, Kind::TextFormat) &&
              d2d_ledger::Index(Kind::TextFormat) + 1 == d2d_ledger::kKinds);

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
