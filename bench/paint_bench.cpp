// Speed of the main dialog's paints beside the least a paint of its size can
// cost (a bare window that blits one prepared image, painted after each
// measured paint): a whole paint (an
// expose: the kept board presented again, with the strip and its controls)
// and the paint of one tick (two cells drawn again and presented), at three
// client heights with the board filling the area right of the button strip.
// On X the time includes the flush and the server drawing it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/kestrune_dlg.h"
#include "app/resource.h"
#include "bench/mazes.h"
#include "core/model.h"
#include "platform/d2d1.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/drawing.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "platform/testing/paint.h"
#include "platform/testing/probe.h"
#include "render/board_geometry.h"

namespace {

namespace seams = platform::seams;

using Clock = std::chrono::steady_clock;

constexpr int kRunTicks = 30;  // far from the goal, so that no box comes

// Puts the serpentine maze's obstacles with the mouse, then runs the robot
// a few steps into it and stops. Empty when all went as meant, else why not.
const char* PrepareBoard(CKestruneDlg& dlg) {
  const core::Grid maze = bench::SerpentineMaze();
  const int cell = seams::Window(dlg).client_height / core::GRID_SIZE;
  for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
    for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
      if (maze[core::CellIndex({x, y})] != core::CELL_OBSTACLE) continue;
      const int at_x = render::PANEL_WIDTH + x * cell + cell / 2;
      const int at_y = y * cell + cell / 2;
      seams::MouseDown(dlg, at_x, at_y);
      seams::MouseUp(dlg, at_x, at_y);
    }
  }
  for (std::size_t i = 0; i < maze.size(); ++i) {
    const bool wanted = maze[i] == core::CELL_OBSTACLE;
    if ((dlg.GetModel().MazeGrid[i] == core::CELL_OBSTACLE) != wanted)
      return "the mouse did not put the maze";
  }

  seams::ClickControl(dlg, IDC_START);
  for (int i = 0; i < kRunTicks; ++i) seams::DeliverTimer(dlg, dlg.GetTimerId());
  seams::ClickControl(dlg, IDC_STOP);
  const core::Cell robot = dlg.GetModel().RobotCell;
  if (robot == core::START_CELL || robot == core::GOAL_CELL) return "the robot did not move";
  return "";
}

// A lost device reported by the presentation drops the window target: proof
// that PaintNow goes through OnPaint to the end.
bool PaintReachesPresentation(CKestruneDlg& dlg) {
  const int targets = seams::LiveCount(seams::DrawingKind::DCRenderTarget);
  seams::SetNextDCEndDrawResult(D2DERR_RECREATE_TARGET);
  seams::PaintNow(dlg);
  return seams::LiveCount(seams::DrawingKind::DCRenderTarget) == targets - 1;
}

// The drawing resources made since the last ResetDrawing; the paint's own take of
// the off-screen bitmap is counted apart.
int ResourcesCreated() {
  return seams::CreationCount(seams::DrawingKind::Factory) +
         seams::CreationCount(seams::DrawingKind::DCRenderTarget) +
         seams::CreationCount(seams::DrawingKind::BitmapRenderTarget) +
         seams::CreationCount(seams::DrawingKind::SolidColorBrush);
}

// The shown dialog with the prepared board at client height `height`;
// false, with the benchmark ended on the reason, when it could not be made so.
bool SizeBoard(benchmark::State& state, CKestruneDlg& dlg, int height) {
  const char* why = PrepareBoard(dlg);
  if (*why == '\0' && !PaintReachesPresentation(dlg))
    why = "a paint did not reach the presentation";
  if (*why == '\0') {
    // The size message makes the resources; the paints only use them.
    seams::ResizeClient(dlg, render::PANEL_WIDTH + height, height);
    const seams::WindowInfo window = seams::Window(dlg);
    if (window.client_width != render::PANEL_WIDTH + height || window.client_height != height)
      why = "the window did not take the size";
  }
  if (*why != '\0') {
    state.SkipWithError(why);
    return false;
  }
  seams::PaintNow(dlg);  // the composition after the size change
  return true;
}

// The floor: a bare window of the dialog's client size that blits one
// prepared image, painted once after each measured paint, so that both
// meet the same load of the machine. Medians of each.
class Floor {
 public:
  Floor(int width, int height) : m_bare(width, height) { m_bare.PaintNow(); }

  // One paint of the bare window, timed; false when it was not painted.
  bool Paint() {
    const Clock::time_point start = Clock::now();
    if (!m_bare.PaintNow()) return false;
    m_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return true;
  }
  double MedianMs() { return Median(m_ms); }

  static double Median(std::vector<double>& ms) {
    if (ms.empty()) return 0;
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2), ms.end());
    return ms[ms.size() / 2];
  }

 private:
  seams::BareBlitWindow m_bare;
  std::vector<double> m_ms;
};

// What the timed paints must have done, checked after the timing.
struct PaintChecks {
  const char* created;    // the error when they created drawing resources
  bool each_once;         // each took the off-screen bitmap once, else at least once
  const char* unpainted;  // the error when they did not
};

// The counters of the median paint against the floor's, once the checks
// hold; otherwise the benchmark ends with the error of the first that fails.
void CheckAndCount(benchmark::State& state, const PaintChecks& checks, double paint_ms,
                   Floor& floor) {
  if (ResourcesCreated() != 0) {
    state.SkipWithError(checks.created);
    return;
  }
  const auto paints = static_cast<int>(state.iterations());
  const int taken = seams::CreationCount(seams::DrawingKind::Bitmap);
  const bool painted = checks.each_once
                           ? taken == paints && seams::LiveCount(seams::DrawingKind::Bitmap) == 0
                           : taken >= paints;
  if (!painted) {
    state.SkipWithError(checks.unpainted);
    return;
  }
  const double floor_ms = floor.MedianMs();
  state.counters["paint_ms"] = paint_ms;
  state.counters["floor_ms"] = floor_ms;
  state.counters["ratio_to_floor"] = paint_ms / floor_ms;
  state.SetLabel(seams::WindowSystem());
}

// Runs the benchmark's iterations: `prepare` untimed, then `paint` timed up
// to the screen, then one paint of the floor. The median paint in ms, or
// nothing, with the error given, when the floor was not painted.
template <class Prepare, class Paint>
std::optional<double> TimePaints(benchmark::State& state, Floor& floor, Prepare prepare,
                                 Paint paint) {
  std::vector<double> ms;
  for (auto _ : state) {
    prepare();
    const Clock::time_point start = Clock::now();
    paint();
    const std::chrono::duration<double> took = Clock::now() - start;
    state.SetIterationTime(took.count());
    ms.push_back(took.count() * 1000.0);
    if (!floor.Paint()) {
      state.SkipWithError("the bare window was not painted");
      return std::nullopt;
    }
  }
  return Floor::Median(ms);
}

// A whole paint of the window with nothing changed since the last: what an
// expose, a move or an un-minimise costs.
void BM_PaintBoard(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  CKestruneDlg dlg;
  seams::ScopedDialog shown(dlg);
  if (!SizeBoard(state, dlg, height)) return;
  Floor floor(render::PANEL_WIDTH + height, height);
  seams::ResetDrawing();
  const std::optional<double> paint_ms = TimePaints(
      state, floor, [] {},
      [&dlg] {
        seams::PaintNow(dlg);
        seams::WaitForScreen(dlg);
      });
  if (!paint_ms) return;
  // Each paint takes the bitmap once, in OnPaint, and gives it back.
  CheckAndCount(state,
                {"a paint after the size message created drawing resources", true,
                 "the paints did not each go through OnPaint once"},
                *paint_ms, floor);
}
BENCHMARK(BM_PaintBoard)
    ->Arg(325)
    ->Arg(1080)
    ->Arg(2160)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One tick of a run and the paint it asks for: the robot's old and new
// cells drawn again and presented. The run starts again from the start cell
// (outside the timing) before it can reach the goal, where a box would come.
void BM_PaintTick(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  const seams::TimersByHand by_hand;  // only the ticks timed, none of the real timer's
  CKestruneDlg dlg;
  seams::ScopedDialog shown(dlg);
  if (!SizeBoard(state, dlg, height)) return;
  const auto near_goal = [&dlg] {
    const core::Cell at = dlg.GetModel().RobotCell;
    return std::abs(at.x - core::GOAL_CELL.x) + std::abs(at.y - core::GOAL_CELL.y) <= 2;
  };
  Floor floor(render::PANEL_WIDTH + height, height);
  seams::ClickControl(dlg, IDC_START);
  seams::PaintPending(dlg);
  seams::ResetDrawing();
  const std::optional<double> paint_ms = TimePaints(
      state, floor,
      [&] {
        if (near_goal()) {
          seams::ClickControl(dlg, IDC_STOP);
          seams::ClickControl(dlg, IDC_START);
          seams::PaintPending(dlg);
        }
      },
      [&dlg] {
        seams::DeliverTimer(dlg, dlg.GetTimerId());
        seams::PaintPending(dlg);
        seams::WaitForScreen(dlg);
      });
  seams::ClickControl(dlg, IDC_STOP);
  if (!paint_ms) return;
  // A restart near the goal paints too.
  CheckAndCount(state, {"a tick created drawing resources", false, "a tick was not painted"},
                *paint_ms, floor);
}
BENCHMARK(BM_PaintTick)
    ->Arg(325)
    ->Arg(1080)
    ->Arg(2160)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
