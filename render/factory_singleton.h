// FactorySingleton: the one drawing factory of the process, made on first use
// and released at process exit.
#pragma once

#include "platform/comptr.h"
#include "platform/d2d1.h"

namespace render {

class FactorySingleton {
 public:
  FactorySingleton() = delete;

  // A shared reference to the factory, made single-threaded by the first
  // call and never replaced. Throws ComException when it cannot be made.
  static ComPtr<ID2D1Factory> GetGraphicsFactory();

  // Empties the holder, then releases the factory if there is one; the
  // holder's destruction does the same at process exit, which is safe after
  // the windows are gone, as the factory holds nothing of theirs.
  static void ReleaseGraphicsFactory();

 private:
  static ComPtr<ID2D1Factory> m_GraphicsFactory;
};

}  // namespace render
