// The state behind the drawing layer's test seams. Plain integers only, so it
// stays usable while objects are released at process exit.
#include "platform/d2d_testing.h"

#include <array>
#include <cstddef>

#include "platform/d2d_ledger.h"

namespace platform {
namespace {

// d2d_seam arms failures and reads counts, d2d_ledger uses up those failures and updates the
// counts, both on one g_ledger. TextFormat must stay the highest Kind, or Index runs past the
// arrays.
constexpr std::size_t kKinds = static_cast<std::size_t>(d2d_seam::Kind::TextFormat) + 1;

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

constinit Ledger g_ledger;

constexpr std::size_t Index(d2d_seam::Kind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

namespace d2d_seam {

void FailCreation(Kind kind, HRESULT hr, int nth) {
  // An nth below 1 means the next creation; a failure still pending for this kind is replaced.
  g_ledger.failures[Index(kind)] = {nth > 0 ? nth : 1, hr};
}

void SetNextDCEndDrawResult(HRESULT hr) { g_ledger.nextDCEndDraw = hr; }

int LiveCount(Kind kind) { return g_ledger.live[Index(kind)]; }
int CreationCount(Kind kind) { return g_ledger.created[Index(kind)]; }

void Reset() {
  // live is kept: objects not yet released would otherwise take it below zero in Destroyed.
  g_ledger.created = {};
  g_ledger.failures = {};
  g_ledger.nextDCEndDraw = S_OK;
}

}  // namespace d2d_seam

namespace d2d_ledger {

HRESULT CreationResult(d2d_seam::Kind kind) {
  PendingFailure& pending = g_ledger.failures[Index(kind)];
  // Armed with 2, the first call leaves 1 and passes, the second reaches 0 and fails, later ones
  // stop at 0.
  if (pending.countdown == 0 || --pending.countdown > 0) {
    return S_OK;
  }
  return pending.hr;
}

HRESULT DCEndDrawResult() {
  const HRESULT hr = g_ledger.nextDCEndDraw;
  // Cleared on reading, so a set result is reported once.
  g_ledger.nextDCEndDraw = S_OK;
  return hr;
}

void Created(d2d_seam::Kind kind) {
  ++g_ledger.live[Index(kind)];
  ++g_ledger.created[Index(kind)];
}

void Destroyed(d2d_seam::Kind kind) { --g_ledger.live[Index(kind)]; }

}  // namespace d2d_ledger
}  // namespace platform
