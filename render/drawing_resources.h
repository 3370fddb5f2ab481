// DrawingResources: what a dialog draws its board with (a window target, an
// off-screen target, the board's five brushes, and the robot's map's three
// brushes and text format), made, replaced and released together.
#pragma once

#include "platform/comptr.h"
#include "platform/d2d1.h"
#include "platform/dwrite.h"
#include "platform/wnd.h"

namespace render {

class DrawingResources {
 public:
  DrawingResources() = default;
  DrawingResources(const DrawingResources&) = delete;
  DrawingResources& operator=(const DrawingResources&) = delete;

  // Makes or replaces every object, in the order of the holders below, for
  // the client area of `wnd`: the window target bound to `dc` (null:
  // unbound), the map's text sized for its cells. Throws ComException with
  // the failed call's text and result; that holder is then empty, those
  // before it hold new objects and those after it their old ones.
  void CreateDrawingResources(CWnd& wnd, CDC* dc);

  // A lost device takes the window target alone; the next paint makes
  // everything again.
  void DropDCTarget() { m_DCTarget.Reset(); }

  const ComPtr<ID2D1DCRenderTarget>& DCTarget() const { return m_DCTarget; }
  const ComPtr<ID2D1BitmapRenderTarget>& BmpTarget() const { return m_BmpTarget; }
  const ComPtr<ID2D1SolidColorBrush>& BlackBrush() const { return m_BlackBrush; }
  const ComPtr<ID2D1SolidColorBrush>& WhiteBrush() const { return m_WhiteBrush; }
  const ComPtr<ID2D1SolidColorBrush>& GoldBrush() const { return m_GoldBrush; }
  const ComPtr<ID2D1SolidColorBrush>& GreenBrush() const { return m_GreenBrush; }
  const ComPtr<ID2D1SolidColorBrush>& RedBrush() const { return m_RedBrush; }
  // The map's: its distances, the dimming of unsensed obstacles, the trail.
  const ComPtr<ID2D1SolidColorBrush>& GreyBrush() const { return m_GreyBrush; }
  const ComPtr<ID2D1SolidColorBrush>& ShadowBrush() const { return m_ShadowBrush; }
  const ComPtr<ID2D1SolidColorBrush>& BlueBrush() const { return m_BlueBrush; }
  const ComPtr<IDWriteFactory>& WriteFactory() const { return m_WriteFactory; }
  const ComPtr<IDWriteTextFormat>& TextFormat() const { return m_TextFormat; }

 private:
  // In creation order, which their release reverses.
  ComPtr<ID2D1DCRenderTarget> m_DCTarget;
  ComPtr<ID2D1BitmapRenderTarget> m_BmpTarget;
  ComPtr<ID2D1SolidColorBrush> m_BlackBrush;
  ComPtr<ID2D1SolidColorBrush> m_WhiteBrush;
  ComPtr<ID2D1SolidColorBrush> m_GoldBrush;
  ComPtr<ID2D1SolidColorBrush> m_GreenBrush;
  ComPtr<ID2D1SolidColorBrush> m_RedBrush;
  ComPtr<ID2D1SolidColorBrush> m_GreyBrush;
  ComPtr<ID2D1SolidColorBrush> m_ShadowBrush;
  ComPtr<ID2D1SolidColorBrush> m_BlueBrush;
  ComPtr<IDWriteFactory> m_WriteFactory;
  ComPtr<IDWriteTextFormat> m_TextFormat;
};

}  // namespace render
