// The dialog's drawing resources: their creation, in one order, for one
// client size.
#include "render/drawing_resources.h"

#include <algorithm>

#include "palette/board_palette.h"
#include "render/com_exception.h"
#include "render/factory_singleton.h"

namespace render {
namespace {

void ThrowIfFailed(HRESULT hr, const char* callText) {
  if (FAILED(hr)) {
    throw ComException(callText, hr);
  }
}

void CreateBrush(ID2D1BitmapRenderTarget* target, const palette::Colour& colour,
                 ComPtr<ID2D1SolidColorBrush>& brush) {
  const D2D1_COLOR_F color = D2D1::ColorF(colour.r, colour.g, colour.b, colour.a);
  ThrowIfFailed(target->CreateSolidColorBrush(color, brush.ReleaseAndGetAddressOf()),
                "target->CreateSolidColorBrush(color, brush.ReleaseAndGetAddressOf())");
}

// The map's distances: a share of the cell, so that three digits fit in it.
constexpr float kFontShare = 0.42f;
constexpr const WCHAR* kFontFamily = L"DejaVu Sans";

}  // namespace

void DrawingResources::CreateDrawingResources(CWnd& wnd, CDC* dc) {
  CRect client;
  wnd.GetClientRect(&client);

  const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_DEFAULT,
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 0.0f, 0.0f,
      D2D1_RENDER_TARGET_USAGE_NONE, D2D1_FEATURE_LEVEL_DEFAULT);

  ComPtr<ID2D1Factory> factory = FactorySingleton::GetGraphicsFactory();
  ThrowIfFailed(factory->CreateDCRenderTarget(&props, m_DCTarget.ReleaseAndGetAddressOf()),
                "FactorySingleton::GetGraphicsFactory()->CreateDCRenderTarget(&props, "
                "m_DCTarget.ReleaseAndGetAddressOf())");
  factory.Reset();

  // Binding gives the target the client size and pixel density the
  // off-screen target copies; a failed bind leaves it 0 x 0, which the next
  // size message or paint makes good.
  const RECT whole{0, 0, client.Width(), client.Height()};
  m_DCTarget->BindDC(dc != nullptr ? dc->GetSafeHdc() : nullptr, &whole);

  ThrowIfFailed(m_DCTarget->CreateCompatibleRenderTarget(m_BmpTarget.ReleaseAndGetAddressOf()),
                "m_DCTarget->CreateCompatibleRenderTarget(m_BmpTarget.ReleaseAndGetAddressOf())");
  m_BmpTarget->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  m_BmpTarget->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_CLEARTYPE);

  CreateBrush(m_BmpTarget.Get(), palette::BLACK, m_BlackBrush);
  CreateBrush(m_BmpTarget.Get(), palette::WHITE, m_WhiteBrush);
  CreateBrush(m_BmpTarget.Get(), palette::GOLD, m_GoldBrush);
  CreateBrush(m_BmpTarget.Get(), palette::GREEN, m_GreenBrush);
  CreateBrush(m_BmpTarget.Get(), palette::RED, m_RedBrush);
  CreateBrush(m_BmpTarget.Get(), palette::GREY, m_GreyBrush);
  CreateBrush(m_BmpTarget.Get(), palette::SHADOW, m_ShadowBrush);
  CreateBrush(m_BmpTarget.Get(), palette::BLUE, m_BlueBrush);

  ThrowIfFailed(
      DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, m_WriteFactory.ReleaseAndGetAddressOf()),
      "DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, m_WriteFactory.ReleaseAndGetAddressOf())");
  // The cell is the client height over 16. A client area of no height still
  // gets a format; its cells draw no text.
  const float cell = static_cast<float>(client.Height()) * 0.0625f;
  const float fontSize = std::max(cell * kFontShare, 1.0f);
  ThrowIfFailed(
      m_WriteFactory->CreateTextFormat(kFontFamily, nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                       DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                       fontSize, L"en-us", m_TextFormat.ReleaseAndGetAddressOf()),
      "m_WriteFactory->CreateTextFormat(kFontFamily, nullptr, DWRITE_FONT_WEIGHT_NORMAL, "
      "DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, fontSize, L\"en-us\", "
      "m_TextFormat.ReleaseAndGetAddressOf())");
  ThrowIfFailed(m_TextFormat->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER),
                "m_TextFormat->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER)");
  ThrowIfFailed(m_TextFormat->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER),
                "m_TextFormat->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER)");
}

}  // namespace render
