// The board's drawing resources and its painting.
#include "render/board_painter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/icons.h"
#include "render/board_geometry.h"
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

// The map's distances: a share of the cell, so that three digits fit in it,
// and no text on cells too small to read it.
constexpr float kFontShare = 0.42f;
constexpr float kMinTextCell = 14.0f;  // device pixels
constexpr const WCHAR* kFontFamily = L"DejaVu Sans";
// The trail's width, as a share of the cell.
constexpr float kTrailShare = 0.1f;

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
              edge((x + 1.0) * size + 1.0, width, true),
              edge((y + 1.0) * size + 1.0, height, true)};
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

  // Light grey reads on the black board and on the dimmed obstacles; the
  // shadow turns an obstacle's white square dark grey; the blue trail stays
  // apart from the white, gold, green and red of the board.
  CreateBrush(m_BmpTarget.Get(), D2D1::ColorF(0.8f, 0.8f, 0.8f, 1.0f), m_GreyBrush);
  CreateBrush(m_BmpTarget.Get(), D2D1::ColorF(0.0f, 0.0f, 0.0f, 0.75f), m_ShadowBrush);
  CreateBrush(m_BmpTarget.Get(), D2D1::ColorF(0.2f, 0.5f, 1.0f, 1.0f), m_BlueBrush);

  ThrowIfFailed(
      DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, m_WriteFactory.ReleaseAndGetAddressOf()),
      "DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, m_WriteFactory.ReleaseAndGetAddressOf())");
  // A client area of no height still gets a format; its cells draw no text.
  const float fontSize = std::max(CellSize(client) * kFontShare, 1.0f);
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
  const RECT presentation{PANEL_WIDTH, 0, client.Width(), client.Height()};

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
    if (picture.ShowMap) {
      DrawMap(wnd, model);
    }
    DrawCursor(wnd);
  } else {
    // Each cell is drawn again as the whole board would be, with the same
    // calls in the same order, but only inside the cell's area.
    const float c = CellSize(client);
    for (const core::Cell& cell : damage.cells) {
      const RECT area = CellArea(cell, c, client);
      if (area.right <= area.left || area.bottom <= area.top) continue;
      m_RedrawnArea = D2D1::RectF(static_cast<float>(area.left), static_cast<float>(area.top),
                                  static_cast<float>(area.right), static_cast<float>(area.bottom));
      m_BmpTarget->PushAxisAlignedClip(*m_RedrawnArea, D2D1_ANTIALIAS_MODE_ALIASED);
      DrawBoard(wnd, model);
      DrawObstacles(wnd, model);
      if (picture.ShowMap) {
        DrawMap(wnd, model);
      }
      DrawCursor(wnd);
      m_BmpTarget->PopAxisAlignedClip();
      m_RedrawnArea.reset();
      redrawn.push_back(
          RECT{area.left + PANEL_WIDTH, area.top, area.right + PANEL_WIDTH, area.bottom});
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

void BoardPainter::DrawMap(CWnd& wnd, const core::Model& model) {
  if (!m_BmpTarget) {
    return;
  }
  CRect client;
  wnd.GetClientRect(&client);
  const float c = CellSize(client);
  const auto isObstacle = [](const core::Grid& grid, core::Cell cell) {
    return grid[core::CellIndex(cell)] == core::CELL_OBSTACLE;
  };

  // What is there against what the robot knows: obstacles it has not sensed
  // are dimmed, those it has sensed are drawn even where the maze has since
  // lost them.
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      const core::Cell cell{x, y};
      const bool inMaze = isObstacle(model.MazeGrid, cell);
      const bool sensed = isObstacle(model.WeightGrid, cell);
      if (inMaze && !sensed) {
        m_BmpTarget->FillRectangle(CellRect(cell, c, 2.0f), m_ShadowBrush.Get());
      } else if (sensed && !inMaze) {
        m_BmpTarget->FillRectangle(CellRect(cell, c, 2.0f), m_WhiteBrush.Get());
      }
    }
  }

  // The trail, from the start cell while no step of the pass has been
  // dropped from it; a dot on every cell rounds the corners. The robot is
  // drawn again above it.
  const auto centre = [c](core::Cell cell) {
    return D2D1::Point2F((static_cast<float>(cell.x) + 0.5f) * c,
                         (static_cast<float>(cell.y) + 0.5f) * c);
  };
  if (!model.RobotTrail.Empty()) {
    const float width = std::max(c * kTrailShare, 1.0f);
    const bool fromStart = model.RobotTrail.Size() < core::Trail::CAPACITY;
    D2D1_POINT_2F from = centre(fromStart ? core::START_CELL : model.RobotTrail.At(0));
    m_BmpTarget->FillEllipse(D2D1::Ellipse(from, width * 0.5f, width * 0.5f), m_BlueBrush.Get());
    for (const core::Cell cell : model.RobotTrail) {
      const D2D1_POINT_2F to = centre(cell);
      m_BmpTarget->DrawLine(from, to, m_BlueBrush.Get(), width, nullptr);
      m_BmpTarget->FillEllipse(D2D1::Ellipse(to, width * 0.5f, width * 0.5f), m_BlueBrush.Get());
      from = to;
    }
    const float radius = c * 0.5f - 3.0f;
    m_BmpTarget->FillEllipse(D2D1::Ellipse(centre(model.RobotCell), radius, radius),
                             model.RunPass == 0 ? m_GreenBrush.Get() : m_RedBrush.Get());
  }

  // The distances, where the cells are large enough in device pixels.
  const D2D1_SIZE_F size = m_BmpTarget->GetSize();
  const D2D1_SIZE_U pixels = m_BmpTarget->GetPixelSize();
  const float density = size.height > 0.0f ? static_cast<float>(pixels.height) / size.height : 0.0f;
  if (c * density < kMinTextCell) {
    return;
  }
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      const core::Cell cell{x, y};
      const std::int32_t value = model.WeightGrid[core::CellIndex(cell)];
      if (value < 0 || value >= core::CELL_OPEN) {
        continue;
      }
      // Dark on the bright squares of the goal, the start and the robot.
      const bool bright =
          (cell == core::GOAL_CELL || cell == core::START_CELL || cell == model.RobotCell) &&
          !isObstacle(model.MazeGrid, cell);
      const D2D1_RECT_F rect = CellRect(cell, c, 0.0f);
      // Under the clip of a redrawn cell only the texts near it can show;
      // the others are left out, unseen, for they cost the most to draw.
      if (m_RedrawnArea &&
          (rect.right + c < m_RedrawnArea->left || rect.left - c > m_RedrawnArea->right ||
           rect.bottom + c < m_RedrawnArea->top || rect.top - c > m_RedrawnArea->bottom)) {
        continue;
      }
      const std::wstring text = std::to_wstring(value);
      m_BmpTarget->DrawText(text.c_str(), static_cast<UINT32>(text.size()), m_TextFormat.Get(),
                            &rect, bright ? m_BlackBrush.Get() : m_GreyBrush.Get());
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
