// The ledger of the drawing objects, behind the drawing seams.
#include "platform/private/d2d_ledger.h"

namespace platform::d2d_ledger {
namespace {

// Counts objects by kind and hands out pending failures from this one object, constant-initialised
// so that it is usable before dynamic initialisers run.
constinit Ledger g_ledger;

}  // namespace

Ledger& TheLedger() { return g_ledger; }

HRESULT CreationResult(Kind kind) {
  PendingFailure& pending = g_ledger.failures[Index(kind)];
  // A countdown of 3 passes two creations and fails the third; at 0 it passes all.
  if (pending.countdown == 0 || --pending.countdown > 0) {
    return S_OK;
  }
  return pending.hr;
}

HRESULT DCEndDrawResult() {
  const HRESULT hr = g_ledger.nextDCEndDraw;
  g_ledger.nextDCEndDraw = S_OK;
  return hr;
}

void Created(Kind kind) {
  ++g_ledger.live[Index(kind)];
  ++g_ledger.created[Index(kind)];
}

void Destroyed(Kind kind) { --g_ledger.live[Index(kind)]; }

}  // namespace platform::d2d_ledger
