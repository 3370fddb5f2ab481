// Tests of the robot's map drawn over the board: the distances in their
// cells, sensed obstacles against unsensed ones, the trail of the pass, the
// board unchanged while the map is hidden, and the map's drawing objects
// made, replaced and reported like the board's.
#include "render/board_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/board.h"
#include "platform/dialog.h"
#include "platform/resources.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/drawing.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "render/board_geometry.h"
#include "render/com_exception.h"
#include "render/drawing_resources.h"

#include "tests/support/board_dialog.h"

namespace {

// Twice as many device pixels as client pixels, set before the application
// starts: the map's text must be drawn, and left out, in device pixels.
[[maybe_unused]] const bool kDoubleDensity = ::setenv("QT_SCALE_FACTOR", "2", 1) == 0;
constexpr int kDensity = 2;

using Kind = platform::seams::DrawingKind;
namespace seam = platform::seams;

constexpr UINT IDD_MAP = 310;
constexpr platform::DialogTemplate kDialogs[] = {test_support::BoardDialog(IDD_MAP)};
const platform::ModuleResources kResources = {kDialogs, {}, nullptr};
const platform::ResourceRegistration kRegistration{kResources};

// A dialog that paints and sizes through a BoardPainter, as the program's
// dialog does, or, for comparison, paints the board as it was before the map
// existed: the board and the obstacles only, with resources of its own.
class CMapDlg : public CDialogEx {
 public:
  CMapDlg() : CDialogEx(IDD_MAP) { core::InitialiseModel(model); }

  render::DrawingResources resources;
  render::BoardPainter painter{resources};
  core::Model model{};
  bool boardOnly = false;

 protected:
  afx_msg void OnPaint() {
    if (!boardOnly) {
      painter.OnPaint(*this, model);
      return;
    }
    CPaintDC dc(this);
    render::DrawingResources plain;
    plain.CreateDrawingResources(*this, &dc);
    render::BoardPainter plainPainter(plain);
    ComPtr<ID2D1Bitmap> bitmap;
    plain.BmpTarget()->GetBitmap(bitmap.GetAddressOf());
    CRect client;
    GetClientRect(&client);
    const RECT presentation{render::PANEL_WIDTH, 0, client.Width(), client.Height()};
    plain.BmpTarget()->BeginDraw();
    plainPainter.DrawBoard(*this, model);
    plainPainter.DrawObstacles(*this, model);
    plain.BmpTarget()->EndDraw();
    plain.DCTarget()->BindDC(dc.GetSafeHdc(), &presentation);
    plain.DCTarget()->BeginDraw();
    plain.DCTarget()->DrawBitmap(bitmap.Get(), nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                                 nullptr);
    plain.DCTarget()->EndDraw();
  }
  afx_msg void OnSize(UINT nType, int cx, int cy) {
    CDialogEx::OnSize(nType, cx, cy);
    painter.OnSize(*this);
  }

  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CMapDlg, CDialogEx)
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()
// clang-format on

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kGold = 0xFFFCD900u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;

int Red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFFu); }
int Green(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFFu); }
int Blue(std::uint32_t argb) { return static_cast<int>(argb & 0xFFu); }
bool IsBlue(std::uint32_t argb) { return Blue(argb) > 200 && Red(argb) < 100; }

// The grabbed client area, read in client pixels of the board.
class Board {
 public:
  Board(seam::Image image, int height) : m_image(std::move(image)), m_c(height / 16) {}

  int CellSize() const { return m_c; }
  // The device pixel at board position (bx, by) in client pixels.
  std::uint32_t At(double bx, double by) const {
    return m_image.Pixel(Device(render::PANEL_WIDTH + bx), Device(by));
  }
  std::uint32_t Centre(core::Cell cell, double dx = 0.0, double dy = 0.0) const {
    return At((cell.x + 0.5) * m_c + dx, (cell.y + 0.5) * m_c + dy);
  }

  // The device pixels of the cell's inner square (by default clear of the
  // grid lines and the obstacle inset) that differ from `background`, and
  // their bounds.
  struct Ink {
    int count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // device pixels
  };
  Ink InkIn(core::Cell cell, std::uint32_t background, int inset = 3) const {
    Ink ink;
    const int x0 = Device(render::PANEL_WIDTH + cell.x * m_c + inset);
    const int y0 = Device(cell.y * m_c + inset);
    const int x1 = Device(render::PANEL_WIDTH + (cell.x + 1) * m_c - inset);
    const int y1 = Device((cell.y + 1) * m_c - inset);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (m_image.Pixel(x, y) != background) {
          ++ink.count;
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
      }
    }
    return ink;
  }
  // The cell's centre in device pixels.
  std::pair<double, double> DeviceCentre(core::Cell cell) const {
    return {(render::PANEL_WIDTH + (cell.x + 0.5) * m_c) * kDensity,
            (cell.y + 0.5) * m_c * kDensity};
  }

  int CountWhere(bool (*test)(std::uint32_t)) const {
    int n = 0;
    for (const std::uint32_t p : m_image.pixels) n += test(p) ? 1 : 0;
    return n;
  }
  const seam::Image& Image() const { return m_image; }

 private:
  static int Device(double client) { return static_cast<int>(std::floor(client * kDensity)); }

  seam::Image m_image;
  int m_c;  // whole client pixels: the tests use heights that are multiples of 16
};

class MapOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override { seam::ResetDrawing(); }
  void TearDown() override { seam::ResetDrawing(); }

  Board Paint(int height = 320) {
    seam::ResizeClient(m_dlg, render::PANEL_WIDTH + height, height);
    seam::Image image = seam::GrabClient(m_dlg);
    EXPECT_EQ(image.width, (render::PANEL_WIDTH + height) * kDensity) << "the window's density";
    return Board(std::move(image), height);
  }

  void SetWeight(core::Cell cell, std::int32_t value) {
    m_dlg.model.WeightGrid[core::CellIndex(cell)] = value;
  }
  void SetMaze(core::Cell cell, std::int32_t value) {
    m_dlg.model.MazeGrid[core::CellIndex(cell)] = value;
  }

  CMapDlg m_dlg;
};

TEST_F(MapOverlayTest, WithTheMapHiddenTheBoardIsPaintedAsBefore) {
  // Everything the map would show: distances, a sensed and an unsensed
  // obstacle, an obstacle only the robot knows of, and a trail.
  for (std::int32_t x = 0; x < 16; ++x) SetWeight({x, 10}, x + 1);
  SetMaze({4, 4}, core::CELL_OBSTACLE);
  SetWeight({4, 4}, core::CELL_OBSTACLE);
  SetMaze({6, 4}, core::CELL_OBSTACLE);
  SetWeight({8, 4}, core::CELL_OBSTACLE);
  for (const core::Cell cell : {core::Cell{0, 14}, core::Cell{1, 14}, core::Cell{1, 13}}) {
    m_dlg.model.RobotTrail.Push(cell);
  }
  m_dlg.model.RobotCell = {1, 13};
  seam::ScopedDialog shown(m_dlg);

  m_dlg.boardOnly = true;
  const seam::Image before = Paint().Image();
  m_dlg.boardOnly = false;
  ASSERT_FALSE(m_dlg.painter.ShowMap());
  EXPECT_EQ(Paint().Image().pixels, before.pixels);

  m_dlg.painter.SetShowMap(true);
  EXPECT_NE(Paint().Image().pixels, before.pixels) << "the comparison sees the map";
  m_dlg.painter.SetShowMap(false);
  EXPECT_EQ(Paint().Image().pixels, before.pixels) << "hiding it again leaves nothing behind";
}

// The brightest and darkest pixels of a cell's ink, by the sum of red and green.
struct InkTones {
  std::uint32_t brightest = 0;
  std::uint32_t darkest = 0;
  bool allGrey = true;
};
InkTones TonesOf(const Board& board, const Board::Ink& ink, std::uint32_t background) {
  InkTones tones{0, 0xFFFFFFFFu, true};
  const auto level = [](std::uint32_t p) { return Red(p) + Green(p); };
  for (int y = ink.top; y <= ink.bottom; ++y) {
    for (int x = ink.left; x <= ink.right; ++x) {
      const std::uint32_t p = board.Image().Pixel(x, y);
      if (p == background) continue;
      tones.brightest = level(p) > level(tones.brightest) ? p : tones.brightest;
      tones.darkest = level(p) < level(tones.darkest) ? p : tones.darkest;
      tones.allGrey = tones.allGrey && Red(p) == Green(p) && Green(p) == Blue(p);
    }
  }
  return tones;
}

TEST_F(MapOverlayTest, EachDistanceIsWrittenInItsCellAndUnreachedCellsStayEmpty) {
  SetWeight({2, 8}, 7);
  SetWeight({3, 8}, 88);
  SetWeight({4, 8}, 253);
  SetWeight({5, 8}, core::CELL_OBSTACLE);  // sensed: a white square, no number
  SetWeight({6, 8}, 0);
  SetWeight({7, 8}, 300);  // no value the robot uses: nothing
  SetWeight(core::START_CELL, 25);
  m_dlg.model.RobotCell = {10, 10};
  SetWeight({10, 10}, 9);
  m_dlg.painter.SetShowMap(true);
  seam::ScopedDialog shown(m_dlg);
  const Board board = Paint();

  EXPECT_EQ(board.InkIn({8, 8}, kBlack).count, 0) << "254 writes nothing";
  EXPECT_EQ(board.InkIn({7, 8}, kBlack).count, 0);
  EXPECT_EQ(board.Centre({5, 8}), kWhite);
  EXPECT_EQ(board.InkIn({5, 8}, kWhite).count, 0);
  EXPECT_GT(board.InkIn({6, 8}, kBlack).count, 20) << "0 is written";

  const Board::Ink seven = board.InkIn({2, 8}, kBlack);
  const Board::Ink eightyEight = board.InkIn({3, 8}, kBlack);
  const Board::Ink most = board.InkIn({4, 8}, kBlack);
  EXPECT_GT(seven.count, 20);
  EXPECT_GT(eightyEight.right - eightyEight.left, seven.right - seven.left) << "two digits";
  EXPECT_GT(most.right - most.left, eightyEight.right - eightyEight.left) << "three digits";
  for (const core::Cell cell : {core::Cell{2, 8}, core::Cell{3, 8}, core::Cell{4, 8}}) {
    SCOPED_TRACE(cell.x);
    const Board::Ink ink = board.InkIn(cell, kBlack);
    const auto [cx, cy] = board.DeviceCentre(cell);
    EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, cx, 2.0) << "centred across";
    EXPECT_NEAR((ink.top + ink.bottom + 1) / 2.0, cy, 2.0) << "centred down";
    const InkTones tones = TonesOf(board, ink, kBlack);
    EXPECT_TRUE(tones.allGrey);
    EXPECT_GT(Red(tones.brightest), 180) << "light on the black board";
  }

  // On the goal, the start and the robot the digits are dark, and the
  // squares and the disc keep their colours around them.
  const struct {
    const char* what;
    core::Cell cell;
    std::uint32_t colour;
    double dy;  // where the colour is checked, from the centre
  } bright[] = {{"goal", core::GOAL_CELL, kGold, 0.4},
                {"start", core::START_CELL, kGreen, 0.4},
                {"robot", {10, 10}, kGreen, 0.3}};
  for (const auto& b : bright) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(board.Centre(b.cell, 0.0, b.dy * board.CellSize()), b.colour);
    const Board::Ink ink = board.InkIn(b.cell, b.colour);
    EXPECT_GT(ink.count, 20) << "its distance is written";
    const std::uint32_t darkest = TonesOf(board, ink, b.colour).darkest;
    EXPECT_LT(Red(darkest) + Green(darkest), 100);
  }
}

TEST_F(MapOverlayTest, MarkColoursLieUnderTheRestAndTextsShowWithTheMapInPlaceOfDistances) {
  core::Marks& marks = m_dlg.model.RobotMarks;
  const auto colour = [&](core::Cell cell, core::MarkColour c) {
    marks.Colours[core::CellIndex(cell)] = c;
  };
  colour({3, 8}, core::MarkColour::Red);  // on the bare board
  colour({5, 8}, core::MarkColour::Sky);  // under an obstacle
  SetMaze({5, 8}, core::CELL_OBSTACLE);
  colour(core::GOAL_CELL, core::MarkColour::Blue);  // over the goal's square
  colour({10, 10}, core::MarkColour::Gold);         // under the robot
  m_dlg.model.RobotCell = {10, 10};
  SetWeight({2, 8}, 88);
  core::SetMarkText(marks, core::CellIndex({2, 8}), "1");  // in place of 88
  SetWeight({6, 8}, 1);
  SetWeight({4, 8}, 88);
  core::SetMarkText(marks, core::CellIndex({8, 8}), "abc");  // on a cell with no distance
  seam::ScopedDialog shown(m_dlg);

  const Board hidden = Paint();
  const std::uint32_t halfRed = hidden.Centre({3, 8});
  EXPECT_NEAR(Red(halfRed), 128, 2) << "half the red over the black board";
  EXPECT_EQ(Green(halfRed) + Blue(halfRed), 0);
  EXPECT_EQ(hidden.Centre({5, 8}), kWhite) << "the obstacle above";
  EXPECT_TRUE(IsBlue(hidden.At(5 * hidden.CellSize() + 1.5, 8.5 * hidden.CellSize())) ||
              Blue(hidden.At(5 * hidden.CellSize() + 1.5, 8.5 * hidden.CellSize())) > 100)
      << "the sky shows round the obstacle";
  const std::uint32_t goal = hidden.Centre(core::GOAL_CELL);
  EXPECT_GT(Red(goal), 100) << "the goal's gold shows through";
  EXPECT_GT(Blue(goal), 100) << "under the blue";
  EXPECT_EQ(hidden.Centre({10, 10}), kGreen) << "the robot above";
  EXPECT_EQ(hidden.InkIn({8, 8}, kBlack).count, 0) << "texts only with the map";

  m_dlg.painter.SetShowMap(true);
  const Board board = Paint();
  const Board::Ink one = board.InkIn({2, 8}, kBlack);
  const Board::Ink plainOne = board.InkIn({6, 8}, kBlack);
  const Board::Ink eightyEight = board.InkIn({4, 8}, kBlack);
  EXPECT_GT(one.count, 10);
  EXPECT_EQ(one.right - one.left, plainOne.right - plainOne.left) << "the text, not the 88";
  EXPECT_LT(one.right - one.left, eightyEight.right - eightyEight.left);
  EXPECT_GT(board.InkIn({8, 8}, kBlack).right - board.InkIn({8, 8}, kBlack).left,
            eightyEight.right - eightyEight.left)
      << "three letters on a cell without a distance";
}

TEST_F(MapOverlayTest, SensedObstaclesAreDrawnAsObstaclesAndUnsensedOnesDimmed) {
  const struct {
    const char* what;
    core::Cell cell;
    bool inMaze;
    bool sensed;
  } cases[] = {
      {"in the maze and sensed", {3, 3}, true, true},
      {"in the maze, not sensed yet", {5, 3}, true, false},
      {"sensed, since removed from the maze", {7, 3}, false, true},
      {"neither", {9, 3}, false, false},
  };
  for (const auto& c : cases) {
    if (c.inMaze) SetMaze(c.cell, core::CELL_OBSTACLE);
    if (c.sensed) SetWeight(c.cell, core::CELL_OBSTACLE);
  }
  seam::ScopedDialog shown(m_dlg);
  const Board hidden = Paint();
  m_dlg.painter.SetShowMap(true);
  const Board shown_ = Paint();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hidden.Centre(c.cell), c.inMaze ? kWhite : kBlack) << "hidden: the maze only";
    const std::uint32_t p = shown_.Centre(c.cell);
    if (c.sensed) {
      EXPECT_EQ(p, kWhite);
      EXPECT_EQ(shown_.InkIn(c.cell, kWhite).count, 0) << "a whole obstacle square";
    } else if (c.inMaze) {
      EXPECT_EQ(Red(p), Green(p));
      EXPECT_EQ(Green(p), Blue(p));
      EXPECT_GT(Red(p), 30) << "still seen";
      EXPECT_LT(Red(p), 120) << "but dimmed";
      EXPECT_EQ(shown_.InkIn(c.cell, p).count, 0) << "evenly";
    } else {
      EXPECT_EQ(p, kBlack);
    }
  }
}

TEST_F(MapOverlayTest, TheTrailRunsThroughTheCentresOfTheCellsOfThePass) {
  // From the start (0, 15) up, right, up; the robot on the last cell.
  const core::Cell steps[] = {{0, 14}, {1, 14}, {1, 13}};
  for (const core::Cell cell : steps) m_dlg.model.RobotTrail.Push(cell);
  m_dlg.model.RobotCell = {1, 13};
  m_dlg.painter.SetShowMap(true);
  seam::ScopedDialog shown(m_dlg);
  const Board board = Paint();
  const double c = board.CellSize();

  const struct {
    const char* what;
    double bx, by;  // board client pixels
    bool blue;
  } probes[] = {
      {"start to (0, 14), on the grid line between", 0.5 * c, 15.0 * c, true},
      {"start to (0, 14), inside the start square", 0.5 * c, 15.25 * c, true},
      {"(0, 14) to (1, 14), on the grid line", 1.0 * c, 14.5 * c, true},
      {"(1, 14) to (1, 13)", 1.5 * c, 14.0 * c, true},
      {"the centre of (0, 14)", 0.5 * c, 14.5 * c, true},
      {"the outer corner of the turn at (0, 14) is rounded off", 0.5 * c - 0.25, 14.5 * c - 0.25,
       true},
      {"beside the line", 0.5 * c + 0.3 * c, 14.75 * c, false},
      {"no step from (1, 14) to (2, 14)", 2.0 * c, 14.5 * c, false},
      {"no step from (0, 14) to (0, 13)", 0.5 * c, 14.0 * c, false},
  };
  for (const auto& p : probes) {
    EXPECT_EQ(IsBlue(board.At(p.bx, p.by)), p.blue) << p.what;
  }
  EXPECT_EQ(board.Centre({1, 13}), kGreen) << "the robot above its trail";
  EXPECT_EQ(board.Centre({1, 13}, 0.0, 0.3 * c), kGreen);

  // A new pass starts with an empty trail: no line at all.
  m_dlg.model.RobotTrail.Clear();
  EXPECT_EQ(Paint().CountWhere(IsBlue), 0);

  // Once the first steps of the pass have dropped out of the trail, the line
  // no longer begins at the start.
  for (std::size_t i = 0; i < core::Trail::CAPACITY; ++i) {
    m_dlg.model.RobotTrail.Push(i % 2 == 0 ? core::Cell{5, 5} : core::Cell{6, 5});
  }
  const Board full = Paint();
  EXPECT_TRUE(IsBlue(full.At(6.0 * c, 5.5 * c)));
  EXPECT_EQ(full.CountWhere(IsBlue), Paint().CountWhere(IsBlue));
  EXPECT_FALSE(IsBlue(full.At(0.5 * c, 15.0 * c)));
  EXPECT_FALSE(IsBlue(full.At(3.0 * c, 10.5 * c))) << "nothing from the start to (5, 5)";
}

TEST_F(MapOverlayTest, TheTextScalesWithTheCellAndIsLeftOutOnCellsTooSmallToRead) {
  SetWeight({2, 2}, 8);
  m_dlg.painter.SetShowMap(true);
  seam::ScopedDialog shown(m_dlg);

  // Heights in client pixels; at twice the density a cell of 7 client pixels
  // has the 14 device pixels the text needs.
  const struct {
    int height;
    bool text;
  } cases[] = {{16 * 6, false}, {16 * 7, true}, {16 * 10, true}, {16 * 20, true}, {16 * 30, true}};
  int previousHeight = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    const Board board = Paint(c.height);
    const Board::Ink ink = board.InkIn({2, 2}, kBlack, 1);  // clear of the grid lines only
    EXPECT_EQ(ink.count > 0, c.text);
    if (c.text) {
      const int inkHeight = ink.bottom - ink.top + 1;
      // A digit is about three quarters of the font's size, which is 0.42 of
      // the cell; antialiasing adds a pixel or so.
      const double expected = 0.42 * 0.75 * c.height / 16 * kDensity;
      EXPECT_NEAR(inkHeight, expected, 0.15 * expected + 1.5) << "the digit's height";
      EXPECT_GT(inkHeight, previousHeight);
      previousHeight = inkHeight;
    }
  }
}

struct Objects {
  int brushes, writeFactories, textFormats;
  friend bool operator==(const Objects&, const Objects&) = default;
};

void PrintTo(const Objects& o, std::ostream* os) {
  *os << "{brushes " << o.brushes << ", text factories " << o.writeFactories << ", formats "
      << o.textFormats << "}";
}

Objects Created() {
  return {seam::CreationCount(Kind::SolidColorBrush), seam::CreationCount(Kind::WriteFactory),
          seam::CreationCount(Kind::TextFormat)};
}

Objects Live() {
  return {seam::LiveCount(Kind::SolidColorBrush), seam::LiveCount(Kind::WriteFactory),
          seam::LiveCount(Kind::TextFormat)};
}

// The map's holders, kept alive by a copy so that a replacement cannot reuse
// an old object's address.
struct MapHeld {
  explicit MapHeld(const render::DrawingResources& p)
      : grey(p.GreyBrush()),
        shadow(p.ShadowBrush()),
        blue(p.BlueBrush()),
        factory(p.WriteFactory()),
        format(p.TextFormat()) {}

  std::array<const IUnknown*, 5> Objects() const {
    return {grey.Get(), shadow.Get(), blue.Get(), factory.Get(), format.Get()};
  }

  ComPtr<ID2D1SolidColorBrush> grey, shadow, blue;
  ComPtr<IDWriteFactory> factory;
  ComPtr<IDWriteTextFormat> format;
};

constexpr const char* kMapHolderNames[] = {"m_GreyBrush", "m_ShadowBrush", "m_BlueBrush",
                                           "m_WriteFactory", "m_TextFormat"};

TEST_F(MapOverlayTest, TheMapsObjectsAreMadeAndReplacedWithTheBoardsAndLeakNone) {
  seam::ScopedDialog shown(m_dlg);
  seam::ResizeClient(m_dlg, 480, 320);
  seam::ResetDrawing();
  const Objects live = Live();
  m_dlg.painter.OnSize(m_dlg);
  m_dlg.painter.OnSize(m_dlg);
  EXPECT_EQ(Created(), (Objects{16, 2, 2})) << "five board and three map brushes each time";
  EXPECT_EQ(Live(), live) << "each old object went when its holder was refilled";

  // A paint after a size makes nothing, with the map shown too.
  seam::ResetDrawing();
  m_dlg.painter.SetShowMap(true);
  seam::GrabClient(m_dlg);
  EXPECT_EQ(Created(), (Objects{0, 0, 0}));

  // A lost device keeps them until the next paint replaces them all.
  const MapHeld before(m_dlg.resources);
  seam::SetNextDCEndDrawResult(D2DERR_RECREATE_TARGET);
  seam::GrabClient(m_dlg);
  EXPECT_EQ(MapHeld(m_dlg.resources).Objects(), before.Objects());
  seam::GrabClient(m_dlg);
  EXPECT_EQ(Created(), (Objects{8, 1, 1}));
  const MapHeld after(m_dlg.resources);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NE(after.Objects()[i], nullptr) << kMapHolderNames[i];
    EXPECT_NE(after.Objects()[i], before.Objects()[i]) << kMapHolderNames[i] << " is new";
  }

  // Resources release what they made when they go.
  const Objects withOne = Live();
  {
    render::DrawingResources second;
    second.CreateDrawingResources(m_dlg, nullptr);
    EXPECT_EQ(Live(),
              (Objects{withOne.brushes + 8, withOne.writeFactories + 1, withOne.textFormats + 1}));
  }
  EXPECT_EQ(Live(), withOne);
}

TEST_F(MapOverlayTest, EachFailedMapCreationThrowsItsTextAndResultAndStopsThere) {
  constexpr HRESULT kFailure = static_cast<HRESULT>(0x88990012u);
  const char* const brushText =
      "target->CreateSolidColorBrush(color, brush.ReleaseAndGetAddressOf())";
  const struct {
    Kind kind;
    int nth;
    int replaced;  // map holders refilled before the failure, in declaration order
    const char* text;
  } cases[] = {
      {Kind::SolidColorBrush, 6, 0, brushText},  // grey, after the board's five
      {Kind::SolidColorBrush, 8, 2, brushText},  // blue
      {Kind::WriteFactory, 1, 3,
       "DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, m_WriteFactory.ReleaseAndGetAddressOf())"},
      {Kind::TextFormat, 1, 4,
       "m_WriteFactory->CreateTextFormat(kFontFamily, nullptr, DWRITE_FONT_WEIGHT_NORMAL, "
       "DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, fontSize, L\"en-us\", "
       "m_TextFormat.ReleaseAndGetAddressOf())"},
  };
  seam::ScopedDialog shown(m_dlg);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    m_dlg.painter.OnSize(m_dlg);
    const MapHeld before(m_dlg.resources);
    seam::FailCreation(c.kind, kFailure, c.nth);
    try {
      m_dlg.painter.OnSize(m_dlg);
      ADD_FAILURE() << "no ComException";
    } catch (const render::ComException& e) {
      EXPECT_EQ(e.hr, kFailure);
      EXPECT_EQ(e.text, c.text);
    }
    const MapHeld after(m_dlg.resources);
    for (int i = 0; i < 5; ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (i < c.replaced) {
        EXPECT_NE(after.Objects()[at], before.Objects()[at]) << kMapHolderNames[at] << " is new";
      } else if (i == c.replaced) {
        EXPECT_EQ(after.Objects()[at], nullptr) << kMapHolderNames[at] << " is empty";
      } else {
        EXPECT_EQ(after.Objects()[at], before.Objects()[at]) << kMapHolderNames[at] << " is old";
      }
    }
  }
}

}  // namespace
