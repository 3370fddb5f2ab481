// The process-wide drawing factory.
#include "render/factory_singleton.h"

#include "render/com_exception.h"

namespace render {

// Static storage: its destructor is the exit-time release.
ComPtr<ID2D1Factory> FactorySingleton::m_GraphicsFactory;

ComPtr<ID2D1Factory> FactorySingleton::GetGraphicsFactory() {
  if (!m_GraphicsFactory) {
    D2D1_FACTORY_OPTIONS fo;
    fo.debugLevel = D2D1_DEBUG_LEVEL_NONE;
    const HRESULT hr =
        D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, fo, m_GraphicsFactory.GetAddressOf());
    if (FAILED(hr)) {
      throw ComException(
          "D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, fo, "
          "m_GraphicsFactory.GetAddressOf())",
          hr);
    }
  }
  return m_GraphicsFactory;
}

void FactorySingleton::ReleaseGraphicsFactory() { m_GraphicsFactory.Reset(); }

}  // namespace render
