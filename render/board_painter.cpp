// The board's painting: the kept off-screen board, what of it is drawn
// again after a change, and the drawing of each part.
#include "render/board_painter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

#include "palette/board_palette.h"
#include "render/board_geometry.h"
#include "render/com_exception.h"

namespace render {
namespace {

// The cell size in board units: the client height over 16, fraction kept.
float CellSize(const CRect& client) {
  return static_cast<float>(client.bottom - client.top) * 0.0625f;
}

// What a part of the board is drawn on: the off-screen target, the client
// area and the cell size.
struct Canvas {
  ID2D1BitmapRenderTarget* target;
  CRect client;
  float c;
};

// None without an off-screen target: then nothing is drawn.
std::optional<Canvas> CanvasOf(const DrawingResources& resources, CWnd& wnd) {
  ID2D1BitmapRenderTarget* target = resources.BmpTarget().Get();
  if (target == nullptr) return std::nullopt;
  CRect client;
  wnd.GetClientRect(&client);
  return Canvas{target, client, CellSize(client)};
}

static_assert(std::size(palette::MARK_COLOURS) == core::MARK_COLOUR_COUNT);

// No distance on a cell too small to read it.
constexpr float kMinTextCell = 14.0f;  // device pixels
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
  // Whatever happens, the off-screen board no longer shows a kept composition.
  m_Composed.reset();
  m_MarkBrushesTarget = nullptr;
  m_Resources.CreateDrawingResources(wnd, dc);
}

void BoardPainter::OnPaint(CWnd& wnd, const core::Model& model) {
  CPaintDC dc(&wnd);
  // A failed creation that was caught can leave the off-screen target
  // missing too; it is made again with the rest.
  if (!m_Resources.DCTarget() || !m_Resources.BmpTarget()) {
    CreateDrawingResources(wnd, &dc);
  }

  // The bitmap shares the off-screen pixels, so it shows what is drawn next.
  ComPtr<ID2D1Bitmap> bitmap;
  m_Resources.BmpTarget()->GetBitmap(bitmap.GetAddressOf());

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

  ID2D1DCRenderTarget* target = m_Resources.DCTarget().Get();
  target->BindDC(dc.GetSafeHdc(), &presentation);
  target->BeginDraw();
  target->DrawBitmap(bitmap.Get(), nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
  if (target->EndDraw() == D2DERR_RECREATE_TARGET) {
    m_Resources.DropDCTarget();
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

  ID2D1BitmapRenderTarget* target = m_Resources.BmpTarget().Get();
  target->BeginDraw();
  if (whole) {
    DrawPicture(wnd, model, picture.ShowMap);
  } else {
    const float c = CellSize(client);
    for (const core::Cell& cell : damage.cells) {
      const RECT area = CellArea(cell, c, client);
      if (area.right <= area.left || area.bottom <= area.top) continue;
      m_RedrawnArea = D2D1::RectF(static_cast<float>(area.left), static_cast<float>(area.top),
                                  static_cast<float>(area.right), static_cast<float>(area.bottom));
      target->PushAxisAlignedClip(*m_RedrawnArea, D2D1_ANTIALIAS_MODE_ALIASED);
      DrawPicture(wnd, model, picture.ShowMap);
      target->PopAxisAlignedClip();
      m_RedrawnArea.reset();
      redrawn.push_back(
          RECT{area.left + PANEL_WIDTH, area.top, area.right + PANEL_WIDTH, area.bottom});
    }
  }
  target->EndDraw();
  m_Composed = picture;
  m_ComposedClient = client;
  return whole;
}

void BoardPainter::DrawPicture(CWnd& wnd, const core::Model& model, bool showMap) {
  DrawBoard(wnd, model);
  DrawObstacles(wnd, model);
  if (showMap) {
    DrawMap(wnd, model);
  }
  DrawCursor(wnd);
}

void BoardPainter::InvalidateChanges(CWnd& wnd, const core::Model& model) {
  if (!m_Resources.BmpTarget() || !m_Composed) {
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
  const std::optional<Canvas> canvas = CanvasOf(m_Resources, wnd);
  if (!canvas) return;
  const auto [target, client, c] = *canvas;
  target->FillRectangle(
      D2D1::RectF(static_cast<float>(client.left), static_cast<float>(client.top),
                  static_cast<float>(client.right), static_cast<float>(client.bottom)),
      m_Resources.BlackBrush().Get());

  const auto side = static_cast<float>(client.bottom - client.top);
  ID2D1Brush* white = m_Resources.WhiteBrush().Get();
  for (int k = 0; k <= core::GRID_SIZE; ++k) {
    const float at = static_cast<float>(k) * c;
    target->DrawLine(D2D1::Point2F(at, 0.0f), D2D1::Point2F(at, side), white, 1.0f, nullptr);
  }
  for (int k = 0; k <= core::GRID_SIZE; ++k) {
    const float at = static_cast<float>(k) * c;
    target->DrawLine(D2D1::Point2F(0.0f, at), D2D1::Point2F(side, at), white, 1.0f, nullptr);
  }

  target->FillRectangle(CellRect(core::GOAL_CELL, c, 1.0f), m_Resources.GoldBrush().Get());
  target->FillRectangle(CellRect(core::START_CELL, c, 1.0f), m_Resources.GreenBrush().Get());
  DrawMarkColours(c, model);
  DrawRobot(c, model);
}

void BoardPainter::DrawMarkColours(float c, const core::Model& model) {
  const core::Marks& marks = model.RobotMarks;
  ID2D1BitmapRenderTarget* target = m_Resources.BmpTarget().Get();
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      const core::Cell cell{x, y};
      const auto colour = static_cast<std::size_t>(marks.Colours[core::CellIndex(cell)]);
      if (colour == 0) continue;
      if (m_MarkBrushesTarget != target) {
        for (std::size_t i = 0; i < m_MarkBrushes.size(); ++i) {
          const palette::Colour& mark = palette::MARK_COLOURS[i];
          const HRESULT hr = target->CreateSolidColorBrush(
              D2D1::ColorF(mark.r, mark.g, mark.b, palette::MARK_OPACITY),
              m_MarkBrushes[i].ReleaseAndGetAddressOf());
          if (FAILED(hr)) {
            throw ComException("target->CreateSolidColorBrush(mark colour)", hr);
          }
        }
        m_MarkBrushesTarget = target;
      }
      target->FillRectangle(CellRect(cell, c, 1.0f), m_MarkBrushes[colour - 1].Get());
    }
  }
}

void BoardPainter::DrawRobot(float c, const core::Model& model) {
  const auto rx = static_cast<float>(model.RobotCell.x);
  const auto ry = static_cast<float>(model.RobotCell.y);
  const float radius = c * 0.5f - 3.0f;
  m_Resources.BmpTarget()->FillEllipse(
      D2D1::Ellipse(D2D1::Point2F(rx * c + c * 0.5f, ry * c + c * 0.5f), radius, radius),
      model.RunPass == 0 ? m_Resources.GreenBrush().Get() : m_Resources.RedBrush().Get());
}

void BoardPainter::DrawObstacles(CWnd& wnd, const core::Model& model) {
  const std::optional<Canvas> canvas = CanvasOf(m_Resources, wnd);
  if (!canvas) return;
  const auto [target, client, c] = *canvas;
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      const core::Cell cell{x, y};
      if (model.MazeGrid[core::CellIndex(cell)] == core::CELL_OBSTACLE) {
        target->FillRectangle(CellRect(cell, c, 2.0f), m_Resources.WhiteBrush().Get());
      }
    }
  }
}

// The robot's map: the obstacles it has not sensed dimmed, those it has
// sensed drawn as obstacles, the trail of the pass with the robot above it,
// and the distance of every cell it has a path from, or the robot's own
// text where it wrote one.
void BoardPainter::DrawMap(CWnd& wnd, const core::Model& model) {
  const std::optional<Canvas> canvas = CanvasOf(m_Resources, wnd);
  if (!canvas) return;
  const auto [target, client, c] = *canvas;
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
        target->FillRectangle(CellRect(cell, c, 2.0f), m_Resources.ShadowBrush().Get());
      } else if (sensed && !inMaze) {
        target->FillRectangle(CellRect(cell, c, 2.0f), m_Resources.WhiteBrush().Get());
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
    ID2D1Brush* blue = m_Resources.BlueBrush().Get();
    const float width = std::max(c * kTrailShare, 1.0f);
    const bool fromStart = model.RobotTrail.Size() < core::Trail::CAPACITY;
    D2D1_POINT_2F from = centre(fromStart ? core::START_CELL : model.RobotTrail.At(0));
    target->FillEllipse(D2D1::Ellipse(from, width * 0.5f, width * 0.5f), blue);
    for (const core::Cell cell : model.RobotTrail) {
      const D2D1_POINT_2F to = centre(cell);
      target->DrawLine(from, to, blue, width, nullptr);
      target->FillEllipse(D2D1::Ellipse(to, width * 0.5f, width * 0.5f), blue);
      from = to;
    }
    DrawRobot(c, model);
  }

  // The distances, where the cells are large enough in device pixels.
  const D2D1_SIZE_F size = target->GetSize();
  const D2D1_SIZE_U pixels = target->GetPixelSize();
  const float density = size.height > 0.0f ? static_cast<float>(pixels.height) / size.height : 0.0f;
  if (c * density < kMinTextCell) {
    return;
  }
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      const core::Cell cell{x, y};
      const std::int32_t value = model.WeightGrid[core::CellIndex(cell)];
      // The robot's own text stands in place of the distance.
      const std::string_view mark = core::MarkText(model.RobotMarks, core::CellIndex(cell));
      if (mark.empty() && (value < 0 || value >= core::CELL_OPEN)) {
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
      const std::wstring text =
          mark.empty() ? std::to_wstring(value) : std::wstring(mark.begin(), mark.end());
      target->DrawText(text.c_str(), static_cast<UINT32>(text.size()),
                       m_Resources.TextFormat().Get(), &rect,
                       bright ? m_Resources.BlackBrush().Get() : m_Resources.GreyBrush().Get());
    }
  }
}

// A red frame two pixels wide along the inside of the cursor's cell.
void BoardPainter::DrawCursor(CWnd& wnd) {
  const std::optional<Canvas> canvas = CanvasOf(m_Resources, wnd);
  if (!canvas || !m_CursorCell || !core::IsOnBoard(*m_CursorCell)) return;
  const auto [target, client, c] = *canvas;
  // Obstacles keep 2 pixels from the cell's edge, the start and goal 1.
  constexpr float kWidth = 2.0f;
  const D2D1_RECT_F cell = CellRect(*m_CursorCell, c, 0.0f);
  ID2D1Brush* brush = m_Resources.RedBrush().Get();
  target->FillRectangle(D2D1::RectF(cell.left, cell.top, cell.right, cell.top + kWidth), brush);
  target->FillRectangle(D2D1::RectF(cell.left, cell.bottom - kWidth, cell.right, cell.bottom),
                        brush);
  target->FillRectangle(
      D2D1::RectF(cell.left, cell.top + kWidth, cell.left + kWidth, cell.bottom - kWidth), brush);
  target->FillRectangle(
      D2D1::RectF(cell.right - kWidth, cell.top + kWidth, cell.right, cell.bottom - kWidth), brush);
}

}  // namespace render
