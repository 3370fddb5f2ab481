// BoardPainter: the dialog's drawing resources (a window target, an
// off-screen target, the board's five brushes and what the robot's map is
// drawn with) and the painting of the board from the model: composed
// off-screen, presented right of the button strip. The off-screen board is
// kept between paints and only its changed cells are drawn again.
#pragma once

#include <optional>
#include <vector>

#include "core/model.h"
#include "platform/comptr.h"
#include "platform/d2d1.h"
#include "platform/dwrite.h"
#include "platform/wnd.h"
#include "render/board_picture.h"

namespace render {

class BoardPainter {
 public:
  BoardPainter() = default;
  BoardPainter(const BoardPainter&) = delete;
  BoardPainter& operator=(const BoardPainter&) = delete;
  // Releases the holders in reverse order of declaration (the map's text
  // format and text factory, its brushes, red brush to black brush, then the
  // off-screen target, then the window target); members are destroyed in
  // that order, and empty holders release nothing.
  ~BoardPainter() = default;

  // Makes or replaces all objects for the client area of `wnd`, the window
  // target bound to `dc` (null: unbound): the two targets, the five board
  // brushes, then the map's three brushes, text factory and text format
  // (sized for the cells of this client area). Throws ComException with the
  // failed call's text and result; the failed holder is then empty, those
  // refilled before it hold new objects and those after it their old ones.
  void CreateDrawingResources(CWnd& wnd, CDC* dc);

  // WM_PAINT of `wnd`. Iconic: the program icon centred on the erased
  // background. Otherwise the board from `model`, creating the resources
  // first when the window target is missing; a lost device drops the window
  // target and asks for an erasing repaint. The kept off-screen board is
  // brought up to date first: composed whole after a creation, else only
  // the cells that differ from what it shows (none for a mere expose).
  // Throws ComException from CreateDrawingResources.
  void OnPaint(CWnd& wnd, const core::Model& model, HICON icon);

  // After a change of `model` (or of the choices below): draws the changed
  // cells into the kept board at once and invalidates, without erasing,
  // only their rectangles in `wnd`; nothing when nothing changed. The whole
  // client area when there is no kept board yet or every cell changed.
  void InvalidateChanges(CWnd& wnd, const core::Model& model);
  // Makes the next paint compose the whole board, for a change the caller
  // invalidates the whole client area for itself (a load).
  void DropComposition() { m_Composed.reset(); }

  // WM_SIZE of `wnd`, after the default processing: replaces the resources
  // and invalidates without erasing. Throws ComException.
  void OnSize(CWnd& wnd);

  // Background, grid, goal, start and robot; obstacles. Between BeginDraw and
  // EndDraw of the off-screen target; nothing without one.
  void DrawBoard(CWnd& wnd, const core::Model& model);
  void DrawObstacles(CWnd& wnd, const core::Model& model);
  // The robot's map over the board, which the paint draws after the
  // obstacles while ShowMap() is true: the obstacles it has not sensed
  // dimmed and those it has sensed as obstacles, the trail of the pass, the
  // robot again above the trail, and the distance of every cell it has a
  // path from (none on cells under 14 device pixels). Between BeginDraw and
  // EndDraw of the off-screen target; nothing without one.
  void DrawMap(CWnd& wnd, const core::Model& model);
  // The keyboard's cell cursor, when there is one: a red frame two pixels
  // wide along the inside of the cell's edges, in the margin that obstacles
  // and the robot leave; it covers the outermost pixel of the start and goal
  // squares, which keep only one. Between BeginDraw and EndDraw of the
  // off-screen target; nothing without one.
  void DrawCursor(CWnd& wnd);

  // What the board shows besides the model: the robot's map drawn over it,
  // and the keyboard's cell cursor (none while the board has no focus). The
  // next paint draws the new choice; the caller asks for that paint.
  void SetShowMap(bool show) { m_ShowMap = show; }
  bool ShowMap() const { return m_ShowMap; }
  void SetCursorCell(std::optional<core::Cell> cell) { m_CursorCell = cell; }
  std::optional<core::Cell> CursorCell() const { return m_CursorCell; }

  // Read-only views of the holders.
  const ComPtr<ID2D1DCRenderTarget>& DCTarget() const { return m_DCTarget; }
  const ComPtr<ID2D1BitmapRenderTarget>& BmpTarget() const { return m_BmpTarget; }
  const ComPtr<ID2D1SolidColorBrush>& BlackBrush() const { return m_BlackBrush; }
  const ComPtr<ID2D1SolidColorBrush>& WhiteBrush() const { return m_WhiteBrush; }
  const ComPtr<ID2D1SolidColorBrush>& GoldBrush() const { return m_GoldBrush; }
  const ComPtr<ID2D1SolidColorBrush>& GreenBrush() const { return m_GreenBrush; }
  const ComPtr<ID2D1SolidColorBrush>& RedBrush() const { return m_RedBrush; }
  const ComPtr<ID2D1SolidColorBrush>& GreyBrush() const { return m_GreyBrush; }
  const ComPtr<ID2D1SolidColorBrush>& ShadowBrush() const { return m_ShadowBrush; }
  const ComPtr<ID2D1SolidColorBrush>& BlueBrush() const { return m_BlueBrush; }
  const ComPtr<IDWriteFactory>& WriteFactory() const { return m_WriteFactory; }
  const ComPtr<IDWriteTextFormat>& TextFormat() const { return m_TextFormat; }

 private:
  // The declaration order is the release order, reversed.
  ComPtr<ID2D1DCRenderTarget> m_DCTarget;
  ComPtr<ID2D1BitmapRenderTarget> m_BmpTarget;
  ComPtr<ID2D1SolidColorBrush> m_BlackBrush;
  ComPtr<ID2D1SolidColorBrush> m_WhiteBrush;
  ComPtr<ID2D1SolidColorBrush> m_GoldBrush;
  ComPtr<ID2D1SolidColorBrush> m_GreenBrush;
  ComPtr<ID2D1SolidColorBrush> m_RedBrush;
  // The map's: distances, the dimming of unsensed obstacles, the trail.
  ComPtr<ID2D1SolidColorBrush> m_GreyBrush;
  ComPtr<ID2D1SolidColorBrush> m_ShadowBrush;
  ComPtr<ID2D1SolidColorBrush> m_BlueBrush;
  ComPtr<IDWriteFactory> m_WriteFactory;
  ComPtr<IDWriteTextFormat> m_TextFormat;

  // Brings the kept board up to date with `picture`: true when it was
  // composed whole, else the client rectangles of the cells drawn again go
  // to `redrawn`. Needs the off-screen target.
  bool Recompose(CWnd& wnd, const core::Model& model, const BoardPicture& picture,
                 std::vector<RECT>& redrawn);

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
