// What every drawing and text object of the platform layer shares: its
// reference count, its report to the test seams' ledger, and the seams' say
// over whether its creation fails. Private to the platform layer.
#pragma once

#include "platform/private/d2d_ledger.h"
#include "platform/unknwn.h"

namespace platform {

template <class Interface, d2d_ledger::Kind kKind>
class Counted : public Interface {
 public:
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG left = --m_refs;
    if (left == 0) {
      delete this;
    }
    return left;
  }

 protected:
  Counted() { d2d_ledger::Created(kKind); }
  ~Counted() override { d2d_ledger::Destroyed(kKind); }

 private:
  ULONG m_refs = 1;
};

// Runs the seam's check for one creation; on failure the output is null.
template <class T>
HRESULT ArrangedFailure(d2d_ledger::Kind kind, T** out) {
  const HRESULT hr = d2d_ledger::CreationResult(kind);
  if (FAILED(hr)) {
    *out = nullptr;
  }
  return hr;
}

}  // namespace platform
