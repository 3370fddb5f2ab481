// Speed of one paint of the main dialog: the board composed off-screen with
// its obstacles and the robot, then presented in the window, at three client
// heights with the board filling the area right of the button strip.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "app/kestrune_dlg.h"
#include "app/resource.h"
#include "bench/mazes.h"
#include "core/model.h"
#include "platform/d2d1.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/drawing.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "platform/testing/probe.h"

namespace {

namespace seam = platform::seams;
namespace ui = platform::seams;

constexpr int kRunTicks = 30;  // far from the goal, so that no box comes

// Puts the serpentine maze's obstacles with the mouse, then runs the robot
// a few steps into it and stops. Empty when all went as meant, else why not.
const char* PrepareBoard(CKestruneDlg& dlg) {
  const core::Grid maze = bench::SerpentineMaze();
  const int cell = ui::Window(dlg).client_height / core::GRID_SIZE;
  for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
      if (maze[core::CellIndex({x, y})] != core::CELL_OBSTACLE) continue;
      const int at_x = core::PANEL_WIDTH + x * cell + cell / 2;
      const int at_y = y * cell + cell / 2;
      ui::MouseDown(dlg, at_x, at_y);
      ui::MouseUp(dlg, at_x, at_y);
    }
  }
  for (std::size_t i = 0; i < maze.size(); ++i) {
    const bool wanted = maze[i] == core::CELL_OBSTACLE;
    if ((dlg.GetModel().MazeGrid[i] == core::CELL_OBSTACLE) != wanted)
      return "the mouse did not put the maze";
  }

  ui::ClickControl(dlg, IDC_START);
  for (int i = 0; i < kRunTicks; ++i) ui::DeliverTimer(dlg, dlg.GetModel().TimerId);
  ui::ClickControl(dlg, IDC_STOP);
  const core::Cell robot = dlg.GetModel().RobotCell;
  if (robot == core::START_CELL || robot == core::GOAL_CELL) return "the robot did not move";
  return "";
}

// A lost device reported by the presentation drops the window target: proof
// that PaintNow goes through OnPaint to the end.
bool PaintReachesPresentation(CKestruneDlg& dlg) {
  seam::SetNextDCEndDrawResult(D2DERR_RECREATE_TARGET);
  ui::PaintNow(dlg);
  return !dlg.GetPainter().DCTarget();
}

// The drawing resources made since the last ResetDrawing; the paint's own take of
// the off-screen bitmap is counted apart.
int ResourcesCreated() {
  return seam::CreationCount(seam::DrawingKind::Factory) +
         seam::CreationCount(seam::DrawingKind::DCRenderTarget) +
         seam::CreationCount(seam::DrawingKind::BitmapRenderTarget) +
         seam::CreationCount(seam::DrawingKind::SolidColorBrush);
}

void BM_PaintBoard(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  CKestruneDlg dlg;
  ui::ScopedDialog shown(dlg);
  if (const char* why = PrepareBoard(dlg); *why != '\0') {
    state.SkipWithError(why);
    return;
  }
  if (!PaintReachesPresentation(dlg)) {
    state.SkipWithError("a paint did not reach the presentation");
    return;
  }

  // The size message makes the resources; the paints only use them.
  ui::ResizeClient(dlg, core::PANEL_WIDTH + height, height);
  const ui::WindowInfo window = ui::Window(dlg);
  if (window.client_width != core::PANEL_WIDTH + height || window.client_height != height) {
    state.SkipWithError("the window did not take the size");
    return;
  }
  seam::ResetDrawing();
  for (auto _ : state) ui::PaintNow(dlg);
  // Each paint takes the bitmap once, in OnPaint, and gives it back.
  const auto paints = static_cast<int>(state.iterations());
  if (ResourcesCreated() != 0) {
    state.SkipWithError("a paint after the size message created drawing resources");
  } else if (seam::CreationCount(seam::DrawingKind::Bitmap) != paints ||
             seam::LiveCount(seam::DrawingKind::Bitmap) != 0) {
    state.SkipWithError("the paints did not each go through OnPaint once");
  }
}
BENCHMARK(BM_PaintBoard)->Arg(325)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

}  // namespace
