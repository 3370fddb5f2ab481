// What the drawing objects tell the test seams: each creation asks whether it
// is to fail, and each object reports its birth and death. Plain integers
// only, so it stays usable while objects are released at process exit.
// Private to the platform layer.
#pragma once

#include <array>
#include <cstddef>

#include "platform/testing/drawing.h"
#include "platform/wintypes.h"

namespace platform::d2d_ledger {

// The kinds the seams count and fail, in their own words.
using Kind = seams::DrawingKind;
constexpr std::size_t Index(Kind kind) { return static_cast<std::size_t>(kind); }
inline constexpr std::size_t kKinds = Index(Kind::TextFormat) + 1;

struct PendingFailure {
  int countdown = 0;  // 0: none pending
  HRESULT hr = S_OK;
};

struct Ledger {
  std::array<int, kKinds> live{};
  std::array<int, kKinds> created{};
  std::array<PendingFailure, kKinds> failures{};
  HRESULT nextDCEndDraw = S_OK;
};

// The one ledger of the process, written by the drawing objects and by the seams.
Ledger& TheLedger();

// S_OK, or the failure a test arranged for this creation.
HRESULT CreationResult(Kind kind);
// S_OK, or the result a test arranged for this EndDraw of a DC target.
HRESULT DCEndDrawResult();

void Created(Kind kind);
void Destroyed(Kind kind);

}  // namespace platform::d2d_ledger
