// What the drawing objects tell the test seams: each creation asks whether it
// is to fail, and each object reports its birth and death. Private to the
// platform layer.
#pragma once

#include "platform/d2d_testing.h"
#include "platform/wintypes.h"

namespace platform::d2d_ledger {

// S_OK, or the failure a test arranged for this creation.
HRESULT CreationResult(d2d_seam::Kind kind);
// S_OK, or the result a test arranged for this EndDraw of a DC target.
HRESULT DCEndDrawResult();

void Created(d2d_seam::Kind kind);
void Destroyed(d2d_seam::Kind kind);

}  // namespace platform::d2d_ledger
