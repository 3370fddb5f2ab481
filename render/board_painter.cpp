// The board's drawing resources and its painting.
#include "render/board_painter.h"

#include <algorithm>
#include <cmath>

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

// Past this many changed cells the whole board is composed at once.
constexpr std::size_t kMostCellsRedrawn = 64;

// The pixels a cell's drawing reaches, in board coordinates: the cell with
// the grid lines on its edges, widened to whole client pixels and cut to the
// off-screen board. Empty for a cell wholly off it.
RECT CellArea(core::Cell cell, float c, const CRect& client) {
  const auto edge = [](double at, double last, bool up) {
    const double cut = std::clamp(at, 0.0, last);
    return static_cast<LONG>(up ? std::ceil(cut) : std::floor(cut));
  };
  const double width = client.Width();
  const double height = client.Height();
  const double size = c;
  const double x = cell.x;
  const double y = cell.y;
  return RECT{edge(x * size - 1.0, width, false), edge(y * size - 1.0, height, false),
              edge((x + 1.0) * size + 1.0, width, true), edge((y + 1.0) * size + 1.0, height, true)};
}

}  // namespace

void BoardPainter::CreateDrawingResources(CWnd& wnd, CDC* dc) {
  // Whatever happens below, the off-screen board no longer shows a kept
  // composition.
  m_Composed.reset();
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

  // A change nobody asked to show is shown all the same: what it redraws is
  // invalidated too, as this paint may not cover it.
  const bool kept = m_Composed.has_value();
  std::vector<RECT> redrawn;
  if (Recompose(wnd, model, PictureOf(model, m_ShowMap, m_CursorCell), redrawn) && kept) {
    wnd.InvalidateRect(nullptr, FALSE);
  }
  for (const RECT& rect : redrawn) wnd.InvalidateRect(&rect, FALSE);

  m_DCTarget->BindDC(dc.GetSafeHdc(), &presentation);
  m_DCTarget->BeginDraw();
  m_DCTarget->DrawBitmap(bitmap.Get(), nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                         nullptr);
  if (m_DCTarget->EndDraw() == D2DERR_RECREATE_TARGET) {
    m_DCTarget.Reset();
    wnd.InvalidateRect(nullptr, TRUE);
  }
}

bool BoardPainter::Recompose(CWnd& wnd, const core::Model& model, const BoardPicture& picture,
                             std::vector<RECT>& redrawn) {
  CRect client;
  wnd.GetClientRect(&client);
  const bool kept = m_Composed && client.Width() == m_ComposedClient.Width() &&
                    client.Height() == m_ComposedClient.Height();
  const BoardDamage damage = kept ? DamageBetween(*m_Composed, picture) : BoardDamage{true, {}};
  const bool whole = damage.all || damage.cells.size() > kMostCellsRedrawn;
  if (damage.Empty()) return false;

  m_BmpTarget->BeginDraw();
  if (whole) {
    DrawBoard(wnd, model);
    DrawObstacles(wnd, model);
  } else {
    // Each cell is drawn again as the whole board would be, with the same
    // calls in the same order, but only inside the cell's area.
    const float c = CellSize(client);
    for (const core::Cell& cell : damage.cells) {
      const RECT area = CellArea(cell, c, client);
      if (area.right <= area.left || area.bottom <= area.top) continue;
      m_BmpTarget->PushAxisAlignedClip(
          D2D1::RectF(static_cast<float>(area.left), static_cast<float>(area.top),
                      static_cast<float>(area.right), static_cast<float>(area.bottom)),
          D2D1_ANTIALIAS_MODE_ALIASED);
      DrawBoard(wnd, model);
      DrawObstacles(wnd, model);
      m_BmpTarget->PopAxisAlignedClip();
      redrawn.push_back(RECT{area.left + core::PANEL_WIDTH, area.top,
                             area.right + core::PANEL_WIDTH, area.bottom});
    }
  }
  m_BmpTarget->EndDraw();
  m_Composed = picture;
  m_ComposedClient = client;
  return whole;
}

void BoardPainter::InvalidateChanges(CWnd& wnd, const core::Model& model) {
  if (!m_BmpTarget || !m_Composed) {
    wnd.InvalidateRect(nullptr, FALSE);
    return;
  }
  const BoardPicture picture = PictureOf(model, m_ShowMap, m_CursorCell);
  if (picture == *m_Composed) return;
  std::vector<RECT> redrawn;
  if (Recompose(wnd, model, picture, redrawn)) {
    wnd.InvalidateRect(nullptr, FALSE);
    return;
  }
  for (const RECT& rect : redrawn) wnd.InvalidateRect(&rect, FALSE);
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

}  // namespace render
