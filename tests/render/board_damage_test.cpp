// Tests of drawing only what changed: the cells the comparison of two board
// pictures finds, and a whole run whose screen, after every tick, edit, size
// change and lost device, is what a fresh full composition shows. Built
// twice: at one device pixel per client pixel and, with DOUBLE_DENSITY, at two.
#include "render/board_picture.h"

#include <gtest/gtest.h>

#include <stdlib.h>  // setenv

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/built_in_robot.h"
#include "core/maze_generator.h"
#include "core/run.h"
#include "platform/dialog.h"
#include "platform/resources.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/drawing.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "platform/testing/paint.h"
#include "render/board_geometry.h"
#include "render/board_painter.h"
#include "render/drawing_resources.h"

#include "tests/support/board_dialog.h"

namespace {

#ifdef DOUBLE_DENSITY
// Before the test main makes the Qt application.
[[maybe_unused]] const bool kDensity = ::setenv("QT_SCALE_FACTOR", "2", 1) == 0;
constexpr int kDevicePixels = 2;
#else
constexpr int kDevicePixels = 1;
#endif

namespace seams = platform::seams;
using core::Cell;
using render::BoardDamage;
using render::BoardPicture;

// ---------------------------------------------------------------------------
// The comparison.

std::vector<Cell> Sorted(std::vector<Cell> cells) {
  std::sort(cells.begin(), cells.end(),
            [](Cell a, Cell b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return cells;
}

TEST(BoardDamage, EachInputMarksTheCellsItIsDrawnOn) {
  core::Model model{};
  core::InitialiseModel(model);
  const BoardPicture base = render::PictureOf(model, false, std::nullopt);
  struct Case {
    const char* what;
    void (*change)(BoardPicture&);
    bool all;
    std::vector<Cell> cells;
  };
  const Case cases[] = {
      {"nothing changed", [](BoardPicture&) {}, false, {}},
      {"an obstacle put",
       [](BoardPicture& p) {
         p.MazeGrid[core::CellIndex({3, 4})] = 255;
       },
       false,
       {{3, 4}}},
      {"the robot moved: where it was and where it is",
       [](BoardPicture& p) {
         p.RobotCell = {0, 14};
       },
       false,
       {{0, 14}, {0, 15}}},
      {"the robot off the board",
       [](BoardPicture& p) {
         p.RobotCell = {-1, 15};
       },
       false,
       {{-1, 15}, {0, 15}}},
      {"the pass: every cell", [](BoardPicture& p) { p.RunPass = 1; }, true, {}},
      {"the map shown: every cell", [](BoardPicture& p) { p.ShowMap = true; }, true, {}},
      {"the robot's map while it is hidden",
       [](BoardPicture& p) {
         p.WeightGrid[core::CellIndex({5, 5})] = 3;
       },
       false,
       {}},
      {"the cursor appears",
       [](BoardPicture& p) {
         p.CursorCell = Cell{7, 8};
       },
       false,
       {{7, 8}}},
      {"a mark's colour, shown with the map hidden too",
       [](BoardPicture& p) {
         p.RobotMarks.Colours[core::CellIndex({2, 9})] = core::MarkColour::Sky;
       },
       false,
       {{2, 9}}},
      {"a mark's text while the map is hidden",
       [](BoardPicture& p) {
         core::SetMarkText(p.RobotMarks, core::CellIndex({2, 9}), "ab");
       },
       false,
       {}},
  };
  for (const Case& c : cases) {
    BoardPicture now = base;
    c.change(now);
    const BoardDamage damage = render::DamageBetween(base, now);
    EXPECT_EQ(damage.all, c.all) << c.what;
    EXPECT_EQ(Sorted(damage.cells), Sorted(c.cells)) << c.what;
  }

  // With the map shown, its weights count; a cell that changed twice is listed once.
  BoardPicture shown = base;
  shown.ShowMap = true;
  BoardPicture later = shown;
  later.WeightGrid[core::CellIndex({5, 5})] = 3;
  later.MazeGrid[core::CellIndex({5, 5})] = 255;
  later.CursorCell = Cell{5, 5};
  core::SetMarkText(later.RobotMarks, core::CellIndex({5, 5}), "x");
  EXPECT_EQ(render::DamageBetween(shown, later).cells, (std::vector<Cell>{{5, 5}}));
  BoardPicture texted = shown;
  core::SetMarkText(texted.RobotMarks, core::CellIndex({6, 1}), "x");
  EXPECT_EQ(render::DamageBetween(shown, texted).cells, (std::vector<Cell>{{6, 1}}));

  // A trail's segment touches the cell it leaves and the one it enters; the
  // first leaves the start cell. Hidden, the trail counts for nothing.
  BoardPicture walked = shown;
  walked.RobotTrail.Push({0, 14});
  EXPECT_EQ(Sorted(render::DamageBetween(shown, walked).cells),
            Sorted(std::vector<Cell>{{0, 15}, {0, 14}}));
  BoardPicture further = walked;
  further.RobotTrail.Push({1, 14});
  EXPECT_EQ(Sorted(render::DamageBetween(walked, further).cells),
            Sorted(std::vector<Cell>{{0, 14}, {1, 14}}));
  further.ShowMap = walked.ShowMap = false;
  EXPECT_TRUE(render::DamageBetween(walked, further).Empty());
}

// ---------------------------------------------------------------------------
// The screen during a run.

constexpr UINT IDD_DAMAGE = 310;
constexpr platform::DialogTemplate kDialogs[] = {test_support::BoardDialog(IDD_DAMAGE)};
const platform::ModuleResources kResources = {kDialogs, {}, nullptr};
const platform::ResourceRegistration kRegistration{kResources};

// A dialog that paints and sizes through a BoardPainter, and runs the robot
// as the program's dialog does, asking the painter to invalidate what each
// tick changed.
class CDamageDlg : public CDialogEx {
 public:
  CDamageDlg() : CDialogEx(IDD_DAMAGE) { core::InitialiseModel(model); }

  // One tick; false once the run is over.
  bool Tick() {
    const core::RunEvent event = run.Tick();
    painter.InvalidateChanges(*this, model);
    if (event == core::RunEvent::FirstPassDone) run.BeginSecondPass();
    return event != core::RunEvent::RunDone;
  }

  render::DrawingResources resources;
  render::BoardPainter painter{resources};
  core::Model model{};
  core::Run run{model};
  core::BuiltInRobot robot;

 protected:
  afx_msg void OnPaint() { painter.OnPaint(*this, model); }
  afx_msg void OnSize(UINT nType, int cx, int cy) {
    CDialogEx::OnSize(nType, cx, cy);
    painter.OnSize(*this);
  }
  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CDamageDlg, CDialogEx)
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()
// clang-format on

class ScreenDuringARun : public ::testing::Test {
 protected:
  void SetUp() override {
    seams::ResetDrawing();
    ResizeBoth(160 + 250, 250);  // fractional cells: 15.625 pixels
    seams::PaintPending(m_dlg);
  }
  void TearDown() override { seams::ResetDrawing(); }

  void ResizeBoth(int width, int height) {
    seams::ResizeClient(m_dlg, width, height);
    seams::ResizeClient(m_fresh, width, height);
  }

  // Empty when the screen shows what a full composition of the model shows,
  // else where it does not.
  std::string Mismatch(const std::string& when) {
    const seams::Image shown = seams::GrabShown(m_dlg);
    m_fresh.model = m_dlg.model;
    m_fresh.painter.SetShowMap(m_dlg.painter.ShowMap());
    m_fresh.painter.SetCursorCell(m_dlg.painter.CursorCell());
    m_fresh.painter.DropComposition();
    const seams::Image fresh = seams::GrabClient(m_fresh);
    const seams::WindowInfo window = seams::Window(m_dlg);
    if (shown.width != window.client_width * kDevicePixels ||
        shown.height != window.client_height * kDevicePixels) {
      return when + ": the screen shows " + std::to_string(shown.width) + " x " +
             std::to_string(shown.height) + " device pixels";
    }
    if (fresh.width != shown.width || fresh.height != shown.height) {
      return when + ": the fresh composition has another size";
    }
    // The button strip is the dialog's background in both.
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        if (shown.Pixel(x, y) != fresh.Pixel(x, y)) {
          char colours[64];
          std::snprintf(colours, sizeof colours, ": %08X on the screen, %08X composed",
                        shown.Pixel(x, y), fresh.Pixel(x, y));
          return when + ": device pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")" +
                 colours + " robot " + std::to_string(m_dlg.model.RobotCell.x) + "," +
                 std::to_string(m_dlg.model.RobotCell.y) + " pass " +
                 std::to_string(m_dlg.model.RunPass);
        }
      }
    }
    return "";
  }

  // Puts `maze` with edits, then runs both passes to the end; the first
  // step at which the screen was wrong, or empty.
  std::string RunAndCompare(const core::Grid& maze) {
    const int cell = seams::Window(m_dlg).client_height / core::GRID_SIZE;
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
        if (maze[core::CellIndex({x, y})] != core::CELL_OBSTACLE) continue;
        if (render::EditCellAt(m_dlg.model, render::PANEL_WIDTH + x * cell + 1, y * cell + 1,
                               seams::Window(m_dlg).client_height)) {
          m_dlg.painter.InvalidateChanges(m_dlg, m_dlg.model);
        }
      }
    }
    if (std::string why = Mismatch("after the edits"); !why.empty()) return why;

    m_dlg.painter.SetCursorCell(Cell{4, 4});
    m_dlg.painter.InvalidateChanges(m_dlg, m_dlg.model);
    m_dlg.painter.SetCursorCell(Cell{5, 4});
    m_dlg.painter.InvalidateChanges(m_dlg, m_dlg.model);
    if (std::string why = Mismatch("after the cursor moved"); !why.empty()) return why;

    m_dlg.run.Start(m_dlg.robot);
    bool going = true;
    for (int tick = 1; going && tick < 600; ++tick) {
      going = m_dlg.Tick();
      if (std::string why = Mismatch("tick " + std::to_string(tick)); !why.empty()) return why;
    }
    if (going) return "the run did not end";
    return "";
  }

  CDamageDlg m_dlg;
  CDamageDlg m_fresh;
  seams::ScopedDialog m_shown{m_dlg};
  seams::ScopedDialog m_freshShown{m_fresh};
};

TEST_F(ScreenDuringARun, EveryStepShowsWhatAFullCompositionShows) {
  const std::string mismatch = RunAndCompare(core::GenerateMaze(core::MazeKind::Scatter, 7));
  EXPECT_EQ(mismatch, "");

  // A size change, a lost device and a clear each make the whole board anew.
  ResizeBoth(160 + 320, 320);
  EXPECT_EQ(Mismatch("after a size change"), "");
  seams::ResetDrawing();
  seams::SetNextDCEndDrawResult(D2DERR_RECREATE_TARGET);
  m_dlg.InvalidateRect(nullptr, FALSE);
  seams::PaintPending(m_dlg);  // the lost device's repaint too
  EXPECT_EQ(seams::CreationCount(seams::DrawingKind::BitmapRenderTarget), 1)
      << "the repaint after the lost device made the targets anew";
  EXPECT_EQ(Mismatch("after a lost device"), "");
  core::ResetGrids(m_dlg.model);
  m_dlg.painter.DropComposition();
  m_dlg.InvalidateRect(nullptr, FALSE);
  EXPECT_EQ(Mismatch("after a clear"), "");
}

TEST_F(ScreenDuringARun, WithTheRobotsMapShownEveryStepShowsAFullComposition) {
  // The map's distances, sensed obstacles and trail change with every tick.
  m_dlg.painter.SetShowMap(true);
  m_dlg.painter.InvalidateChanges(m_dlg, m_dlg.model);
  EXPECT_EQ(Mismatch("after the map was shown"), "");
  EXPECT_EQ(RunAndCompare(core::GenerateMaze(core::MazeKind::Scatter, 11)), "");
  m_dlg.painter.SetShowMap(false);
  m_dlg.painter.InvalidateChanges(m_dlg, m_dlg.model);
  EXPECT_EQ(Mismatch("after the map was hidden"), "");
}

TEST_F(ScreenDuringARun, MarksSetAndClearedShowWhatAFullCompositionShows) {
  m_dlg.painter.SetShowMap(true);
  core::Marks& marks = m_dlg.model.RobotMarks;
  const struct {
    const char* what;
    void (*change)(core::Marks&);
  } steps[] = {
      {"a colour",
       [](core::Marks& m) {
         m.Colours[core::CellIndex({3, 3})] = core::MarkColour::Red;
       }},
      {"a colour on the goal",
       [](core::Marks& m) { m.Colours[core::CellIndex(core::GOAL_CELL)] = core::MarkColour::Sky; }},
      {"a text over a colour",
       [](core::Marks& m) {
         core::SetMarkText(m, core::CellIndex({3, 3}), "A?");
       }},
      {"another colour",
       [](core::Marks& m) {
         m.Colours[core::CellIndex({3, 3})] = core::MarkColour::Gold;
       }},
      {"cleared", [](core::Marks& m) { m = {}; }},
  };
  for (const auto& step : steps) {
    step.change(marks);
    m_dlg.painter.InvalidateChanges(m_dlg, m_dlg.model);
    EXPECT_EQ(Mismatch(step.what), "");
  }
}

TEST_F(ScreenDuringARun, AWrongDamageRectangleIsSeenOnTheScreen) {
  // Each cell's rectangle moved one cell to the right: the screen keeps the
  // robot's old disc.
  const int cell = seams::Window(m_dlg).client_height / core::GRID_SIZE;
  const seams::InvalidationDistortion wrong([cell](const RECT& r) {
    return RECT{r.left + cell, r.top, r.right + cell, r.bottom};
  });
  EXPECT_NE(RunAndCompare(core::GenerateMaze(core::MazeKind::Scatter, 7)), "");
}

}  // namespace
