// BoardPainter: the board painted from the model, composed off-screen and
// presented right of the button strip. The off-screen board is kept between
// paints, and a change draws again only the cells it changed.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/marks.h"
#include "core/model.h"
#include "platform/d2d1.h"
#include "platform/wnd.h"
#include "render/board_picture.h"
#include "render/drawing_resources.h"

namespace render {

class BoardPainter {
 public:
  // `resources` outlive the painter, which makes them when it needs them.
  explicit BoardPainter(DrawingResources& resources) : m_Resources(resources) {}
  BoardPainter(const BoardPainter&) = delete;
  BoardPainter& operator=(const BoardPainter&) = delete;

  // WM_PAINT of `wnd` while it is not iconic: the kept board brought up to
  // date with `model`, then presented. A lost device drops the window target
  // and asks for an erasing repaint. Throws ComException from a creation.
  void OnPaint(CWnd& wnd, const core::Model& model);

  // WM_SIZE of `wnd`, after the default processing: replaces the resources
  // and invalidates without erasing. Throws ComException.
  void OnSize(CWnd& wnd);

  // After a change of `model` or of the choices below: the changed cells
  // drawn into the kept board at once and only their rectangles invalidated,
  // without erasing; the whole client area while there is no kept board.
  void InvalidateChanges(CWnd& wnd, const core::Model& model);
  // For a change the caller repaints whole itself: the next paint composes
  // the whole board.
  void DropComposition() { m_Composed.reset(); }

  // Background, grid, goal, start, the robot's mark colours and the robot;
  // obstacles. Between BeginDraw and
  // EndDraw of the off-screen target; nothing without one.
  void DrawBoard(CWnd& wnd, const core::Model& model);
  void DrawObstacles(CWnd& wnd, const core::Model& model);

  // What the board shows besides the model: the robot's map over it, and
  // the keyboard's cursor (none while the board has no focus).
  void SetShowMap(bool show) { m_ShowMap = show; }
  bool ShowMap() const { return m_ShowMap; }
  void SetCursorCell(std::optional<core::Cell> cell) { m_CursorCell = cell; }
  std::optional<core::Cell> CursorCell() const { return m_CursorCell; }

 private:
  void CreateDrawingResources(CWnd& wnd, CDC* dc);
  // True when the kept board was composed whole for `picture`; otherwise the
  // client rectangles of the cells drawn again go to `redrawn`.
  bool Recompose(CWnd& wnd, const core::Model& model, const BoardPicture& picture,
                 std::vector<RECT>& redrawn);
  // Every part in the order the board is composed; under the clip of a cell
  // it draws that cell again.
  void DrawPicture(CWnd& wnd, const core::Model& model, bool showMap);
  void DrawMap(CWnd& wnd, const core::Model& model);
  void DrawCursor(CWnd& wnd);
  void DrawRobot(float c, const core::Model& model);
  void DrawMarkColours(float c, const core::Model& model);

  DrawingResources& m_Resources;
  bool m_ShowMap = false;
  std::optional<core::Cell> m_CursorCell;

  // What the off-screen board shows and the client size it was composed
  // for; empty when it shows nothing worth keeping.
  std::optional<BoardPicture> m_Composed;
  CRect m_ComposedClient;
  // The marks' brushes, made on the first mark drawn on the off-screen
  // target they were made for, so that a board without marks makes none.
  std::array<ComPtr<ID2D1SolidColorBrush>, core::MARK_COLOUR_COUNT> m_MarkBrushes;
  const ID2D1BitmapRenderTarget* m_MarkBrushesTarget = nullptr;

  // The clip of the cell being drawn again, in board coordinates; empty
  // while the whole board is drawn.
  std::optional<D2D1_RECT_F> m_RedrawnArea;
};

}  // namespace render
