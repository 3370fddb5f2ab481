// The board's drawing resources and its painting.
#include "render/board_painter.h"

#include "platform/icons.h"
#include "render/com_exception.h"
#include "render/factory_singleton.h"

namespace render {
namespace {

void ThrowIfFailed(HRESULT hr, const char* callText) {
  if (FAILED(hr)) {
    throw ComException(callText, hr);
  }
}

void CreateBrush(ID2D1BitmapRenderTarget* target, const D2D1_COLOR_F& color,
                 ComPtr<ID2D1SolidColorBrush>& brush) {
  ThrowIfFailed(target->CreateSolidColorBrush(color, brush.ReleaseAndGetAddressOf()),
                "target->CreateSolidColorBrush(color, brush.ReleaseAndGetAddressOf())");
}

// The cell size in board units: the client height over 16, fraction kept.
float CellSize(const CRect& client) {
  return static_cast<float>(client.bottom - client.top) * 0.0625f;
}

// Cell (x, y) shrunk by `inset` on every side.
D2D1_RECT_F CellRect(core::Cell cell, float c, float inset) {
  const auto x = static_cast<float>(cell.x);
  const auto y = static_cast<float>(cell.y);
  return D2D1::RectF(x * c + inset, y * c + inset, (x + 1.0f) * c - inset, (y + 1.0f) * c - inset);
}

}  // namespace

void BoardPainter::CreateDrawingResources(CWnd& wnd, CDC* dc) {
  CRect client;
  wnd.GetClientRect(&client);
  const LONG width = client.right - client.left;
  const LONG height = client.bottom - client.top;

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
  const RECT whole{0, 0, width, height};
  m_DCTarget->BindDC(dc != nullptr ? dc->GetSafeHdc() : nullptr, &whole);

  ThrowIfFailed(m_DCTarget->CreateCompatibleRenderTarget(m_BmpTarget.ReleaseAndGetAddressOf()),
                "m_DCTarget->CreateCompatibleRenderTarget(m_BmpTarget.ReleaseAndGetAddressOf())");
  m_BmpTarget->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  m_BmpTarget->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_CLEARTYPE);

  CreateBrush(m_BmpTarget.Get(), D2D1::ColorF(0.0f, 0.0f, 0.0f, 1.0f), m_BlackBrush);
  CreateBrush(m_BmpTarget.Get(), D2D1::ColorF(1.0f, 1.0f, 1.0f, 1.0f), m_WhiteBrush);
  CreateBrush(m_BmpTarget.Get(), D2D1::ColorF(0.99f, 0.85f, 0.0f, 1.0f), m_GoldBrush);
  CreateBrush(m_BmpTarget.Get(), D2D1::ColorF(0.0f, 1.0f, 0.0f, 1.0f), m_GreenBrush);
  CreateBrush(m_BmpTarget.Get(), D2D1::ColorF(1.0f, 0.0f, 0.0f, 1.0f), m_RedBrush);
}

void BoardPainter::OnPaint(CWnd& wnd, const core::Model& model, HICON icon) {
  if (wnd.IsIconic()) {
    CPaintDC dc(&wnd);
    wnd.SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    wnd.GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    DrawIcon(dc.GetSafeHdc(), x, y, icon);
    return;
  }

  CPaintDC dc(&wnd);
  // A failed creation that was caught can leave the off-screen target
  // missing too; it is made again with the rest.
  if (!m_DCTarget || !m_BmpTarget) {
    CreateDrawingResources(wnd, &dc);
  }

  // The bitmap shares the off-screen pixels, so it shows what is drawn next.
  ComPtr<ID2D1Bitmap> bitmap;
  m_BmpTarget->GetBitmap(bitmap.GetAddressOf());

  CRect client;
  wnd.GetClientRect(&client);
  const RECT presentation{core::PANEL_WIDTH, 0, client.Width(), client.Height()};

  m_BmpTarget->BeginDraw();
  DrawBoard(wnd, model);
  DrawObstacles(wnd, model);
  DrawCursor(wnd);
  m_BmpTarget->EndDraw();

  m_DCTarget->BindDC(dc.GetSafeHdc(), &presentation);
  m_DCTarget->BeginDraw();
  m_DCTarget->DrawBitmap(bitmap.Get(), nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                         nullptr);
  if (m_DCTarget->EndDraw() == D2DERR_RECREATE_TARGET) {
    m_DCTarget.Reset();
    wnd.InvalidateRect(nullptr, TRUE);
  }
}

void BoardPainter::OnSize(CWnd& wnd) {
  CClientDC dc(&wnd);
  CreateDrawingResources(wnd, &dc);
  wnd.InvalidateRect(nullptr, FALSE);
}

void BoardPainter::DrawBoard(CWnd& wnd, const core::Model& model) {
  if (!m_BmpTarget) {
    return;
  }
  CRect client;
  wnd.GetClientRect(&client);
  m_BmpTarget->FillRectangle(
      D2D1::RectF(static_cast<float>(client.left), static_cast<float>(client.top),
                  static_cast<float>(client.right), static_cast<float>(client.bottom)),
      m_BlackBrush.Get());

  const float c = CellSize(client);
  const auto side = static_cast<float>(client.bottom - client.top);
  for (int k = 0; k <= core::GRID_SIZE; ++k) {
    const float at = static_cast<float>(k) * c;
    m_BmpTarget->DrawLine(D2D1::Point2F(at, 0.0f), D2D1::Point2F(at, side), m_WhiteBrush.Get(),
                          1.0f, nullptr);
  }
  for (int k = 0; k <= core::GRID_SIZE; ++k) {
    const float at = static_cast<float>(k) * c;
    m_BmpTarget->DrawLine(D2D1::Point2F(0.0f, at), D2D1::Point2F(side, at), m_WhiteBrush.Get(),
                          1.0f, nullptr);
  }

  m_BmpTarget->FillRectangle(CellRect(core::GOAL_CELL, c, 1.0f), m_GoldBrush.Get());
  m_BmpTarget->FillRectangle(CellRect(core::START_CELL, c, 1.0f), m_GreenBrush.Get());

  const auto rx = static_cast<float>(model.RobotCell.x);
  const auto ry = static_cast<float>(model.RobotCell.y);
  const float radius = c * 0.5f - 3.0f;
  m_BmpTarget->FillEllipse(
      D2D1::Ellipse(D2D1::Point2F(rx * c + c * 0.5f, ry * c + c * 0.5f), radius, radius),
      model.RunPass == 0 ? m_GreenBrush.Get() : m_RedBrush.Get());
}

void BoardPainter::DrawObstacles(CWnd& wnd, const core::Model& model) {
  if (!m_BmpTarget) {
    return;
  }
  CRect client;
  wnd.GetClientRect(&client);
  const float c = CellSize(client);
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      const core::Cell cell{x, y};
      if (model.MazeGrid[core::CellIndex(cell)] == core::CELL_OBSTACLE) {
        m_BmpTarget->FillRectangle(CellRect(cell, c, 2.0f), m_WhiteBrush.Get());
      }
    }
  }
}

void BoardPainter::DrawCursor(CWnd& wnd) {
  if (!m_BmpTarget || !m_CursorCell || !core::IsOnBoard(*m_CursorCell)) {
    return;
  }
  CRect client;
  wnd.GetClientRect(&client);
  const float c = CellSize(client);
  // Obstacles keep 2 pixels from the cell's edge, the start and goal 1.
  constexpr float kWidth = 2.0f;
  const D2D1_RECT_F cell = CellRect(*m_CursorCell, c, 0.0f);
  ID2D1Brush* brush = m_RedBrush.Get();
  m_BmpTarget->FillRectangle(D2D1::RectF(cell.left, cell.top, cell.right, cell.top + kWidth),
                             brush);
  m_BmpTarget->FillRectangle(D2D1::RectF(cell.left, cell.bottom - kWidth, cell.right, cell.bottom),
                             brush);
  m_BmpTarget->FillRectangle(
      D2D1::RectF(cell.left, cell.top + kWidth, cell.left + kWidth, cell.bottom - kWidth), brush);
  m_BmpTarget->FillRectangle(
      D2D1::RectF(cell.right - kWidth, cell.top + kWidth, cell.right, cell.bottom - kWidth), brush);
}

}  // namespace render
