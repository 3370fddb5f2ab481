// BoardPainter: the board painted from the model with a dialog's drawing
// resources, composed off-screen and presented right of the button strip.
// The off-screen board is kept between paints and only its changed cells
// are drawn again.
#pragma once

#include <optional>
#include <vector>

#include "core/model.h"
#include "platform/d2d1.h"
#include "platform/wnd.h"
#include "render/board_picture.h"
#include "render/drawing_resources.h"

namespace render {

class BoardPainter {
 public:
  // Paints with `resources`, which outlive the painter; it makes them when a
  // paint or a size message needs them.
  explicit BoardPainter(DrawingResources& resources) : m_Resources(resources) {}
  BoardPainter(const BoardPainter&) = delete;
  BoardPainter& operator=(const BoardPainter&) = delete;

  // WM_PAINT of `wnd` while it is not iconic: the kept board brought up to
  // date with `model` (composed whole after a creation, else only the cells
  // that differ from what it shows), then presented. The resources are made
  // first when a target is missing; a lost device drops the window target
  // and asks for an erasing repaint. Throws ComException.
  void OnPaint(CWnd& wnd, const core::Model& model);

  // WM_SIZE of `wnd`, after the default processing: replaces the resources
  // and invalidates without erasing. Throws ComException.
  void OnSize(CWnd& wnd);

  // After a change of `model` or of what the board shows besides it: the
  // changed cells drawn into the kept board at once, and only their
  // rectangles invalidated, without erasing. The whole client area when
  // there is no kept board yet or every cell changed.
  void InvalidateChanges(CWnd& wnd, const core::Model& model);
  // The next paint composes the whole board, for a change the caller
  // repaints whole itself (a load).
  void DropComposition() { m_Composed.reset(); }

  // Background, grid, goal, start and robot; obstacles. Between BeginDraw and
  // EndDraw of the off-screen target; nothing without one.
  void DrawBoard(CWnd& wnd, const core::Model& model);
  void DrawObstacles(CWnd& wnd, const core::Model& model);

  // What the board shows besides the model: the robot's map over it, and
  // the keyboard's cell cursor (none while the board has no focus). The
  // caller asks for the paint that shows a new choice.
  void SetShowMap(bool show) { m_ShowMap = show; }
  bool ShowMap() const { return m_ShowMap; }
  void SetCursorCell(std::optional<core::Cell> cell) { m_CursorCell = cell; }
  std::optional<core::Cell> CursorCell() const { return m_CursorCell; }

 private:
  void CreateDrawingResources(CWnd& wnd, CDC* dc);
  // Brings the kept board up to date with `picture`: true when it was
  // composed whole, else the client rectangles of the cells drawn again go
  // to `redrawn`.
  bool Recompose(CWnd& wnd, const core::Model& model, const BoardPicture& picture,
                 std::vector<RECT>& redrawn);
  // The whole picture in the order the board is composed, the one sequence
  // of drawing calls; under a cell's clip it draws that cell again.
  void DrawPicture(CWnd& wnd, const core::Model& model, bool showMap);
  // The obstacles the robot has not sensed dimmed and those it has sensed
  // as obstacles, the trail of the pass with the robot above it, and the
  // distance of every cell it has a path from (none on cells under 14
  // device pixels).
  void DrawMap(CWnd& wnd, const core::Model& model);
  // A red frame two pixels wide along the inside of the cursor's cell, in
  // the margin obstacles and the robot leave; it covers the outermost pixel
  // of the start and goal squares.
  void DrawCursor(CWnd& wnd);
  void DrawRobot(float c, const core::Model& model);

  DrawingResources& m_Resources;
  bool m_ShowMap = false;
  std::optional<core::Cell> m_CursorCell;

  // What the off-screen board shows and the client size it was composed
  // for; empty when it shows nothing to be kept (made or lost since).
  std::optional<BoardPicture> m_Composed;
  CRect m_ComposedClient;
  // The clip of the cell being drawn again, in board coordinates; empty
  // while the whole board is drawn.
  std::optional<D2D1_RECT_F> m_RedrawnArea;
};

}  // namespace render
