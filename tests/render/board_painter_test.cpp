// Tests of the board painter and its drawing resources: when the drawing
// objects are made, replaced and dropped, how a failed creation is reported,
// and the board as it appears in a real window of the platform layer.
#include "render/board_painter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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
#include "render/factory_singleton.h"
#include "tests/support/board_dialog.h"

namespace {

using Kind = platform::seams::DrawingKind;
namespace seam = platform::seams;

constexpr UINT IDD_BOARD = 300;

// These three definitions depend on one another in this order: the table refers to the templates,
// and the registration is constructed from the table during static initialisation, before a test
// creates a dialog.
constexpr platform::DialogTemplate kDialogs[] = {test_support::BoardDialog(IDD_BOARD)};
const platform::ModuleResources kResources = {kDialogs, {}, nullptr};
const platform::ResourceRegistration kRegistration{kResources};

// A dialog that owns its drawing resources and paints and sizes through a
// BoardPainter, as the program's dialog does. Sizes can be kept from the
// painter to see a paint create.
class CBoardDlg : public CDialogEx {
 public:
  CBoardDlg() : CDialogEx(IDD_BOARD) { core::InitialiseModel(model); }

  render::DrawingResources resources;
  // Built from resources, so resources must stay declared above it; members are constructed in
  // declaration order and destroyed in reverse.
  render::BoardPainter painter{resources};
  core::Model model{};
  // When off, a size message reaches only the dialog base class, so it creates no drawing objects
  // and the first forwarded paint has to.
  bool forwardSizes = true;
  bool forwardPaints = true;

 protected:
  // Without forwarding, a paint shows only the dialog's background.
  afx_msg void OnPaint() {
    if (forwardPaints) {
      painter.OnPaint(*this, model);
    }
  }
  afx_msg void OnSize(UINT nType, int cx, int cy) {
    CDialogEx::OnSize(nType, cx, cy);
    if (forwardSizes) {
      painter.OnSize(*this);
    }
  }

  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CBoardDlg, CDialogEx)
  ON_WM_PAINT()
  ON_WM_SIZE()
END_MESSAGE_MAP()
// clang-format on

// The seven holders, in declaration order, kept alive by a copy so that a
// replacement cannot reuse an old object's address.
struct Held {
  explicit Held(const render::DrawingResources& p)
      : objects{Unknown(p.DCTarget()),   Unknown(p.BmpTarget()), Unknown(p.BlackBrush()),
                Unknown(p.WhiteBrush()), Unknown(p.GoldBrush()), Unknown(p.GreenBrush()),
                Unknown(p.RedBrush())},
        dc(p.DCTarget()),
        bmp(p.BmpTarget()),
        brushes{p.BlackBrush(), p.WhiteBrush(), p.GoldBrush(), p.GreenBrush(), p.RedBrush()} {}

  // Brings the differently typed holders to one pointer type so they fit in one array. It takes no
  // reference and passes an empty holder on as null; the ComPtr members below do the keeping
  // alive.
  template <class T>
  static IUnknown* Unknown(const ComPtr<T>& holder) {
    return holder.Get();
  }

  // Index 0 is the window's DC target, 1 the bitmap target and 2 to 6 the brushes. kHolderNames
  // and the replaced counts in the failure test rely on this same order.
  std::array<IUnknown*, 7> objects;
  ComPtr<ID2D1DCRenderTarget> dc;
  ComPtr<ID2D1BitmapRenderTarget> bmp;
  std::array<ComPtr<ID2D1SolidColorBrush>, 5> brushes;
};

constexpr const char* kHolderNames[] = {"m_DCTarget",   "m_BmpTarget", "m_BlackBrush",
                                        "m_WhiteBrush", "m_GoldBrush", "m_GreenBrush",
                                        "m_RedBrush"};

// The board's five brushes and the three the robot's map draws with.
constexpr int kBrushes = 8;

// Ordinary bitmaps are left out because a paint makes and releases one, which would upset
// comparisons of the lasting objects.
struct Counts {
  int factories, dcTargets, bmpTargets, brushes;
  friend bool operator==(const Counts&, const Counts&) = default;
};

// Counts objects made, including those already released. Tests call ResetDrawing first when they
// need the count from a known point.
Counts Created() {
  return {seam::CreationCount(Kind::Factory), seam::CreationCount(Kind::DCRenderTarget),
          seam::CreationCount(Kind::BitmapRenderTarget),
          seam::CreationCount(Kind::SolidColorBrush)};
}

// Counts objects still in existence, so comparing it before and after a step shows a leak or an
// early release.
Counts Live() {
  return {seam::LiveCount(Kind::Factory), seam::LiveCount(Kind::DCRenderTarget),
          seam::LiveCount(Kind::BitmapRenderTarget), seam::LiveCount(Kind::SolidColorBrush)};
}

void PrintTo(const Counts& c, std::ostream* os) {
  *os << "{factories " << c.factories << ", DC targets " << c.dcTargets << ", bitmap targets "
      << c.bmpTargets << ", brushes " << c.brushes << "}";
}

// Keeps only the requests made for this window's handle, so invalidations of other windows do not
// disturb the exact counts the tests expect.
std::vector<seam::Invalidation> InvalidationsOf(CWnd& wnd, seam::InvalidationRecorder& r) {
  std::vector<seam::Invalidation> mine;
  for (const seam::Invalidation& i : r.Take()) {
    if (i.window == wnd.GetSafeHwnd()) {
      mine.push_back(i);
    }
  }
  return mine;
}

class BoardPainterTest : public ::testing::Test {
 protected:
  // Creation counts belong to the whole process, so they are reset around each test. The dialog is
  // a fixture member and therefore outlives the ScopedDialog objects local to the test bodies.
  void SetUp() override { seam::ResetDrawing(); }
  void TearDown() override { seam::ResetDrawing(); }

  CBoardDlg m_dlg;
};

TEST_F(BoardPainterTest, APaintAfterASizeCreatesNothing) {
  seam::ScopedDialog shown(m_dlg);
  seam::ResizeClient(m_dlg, 480, 320);
  // Taken after the resize because showing the dialog may already have sent sizes of its own; that
  // is also why the next check asks for at least one target, not exactly one.
  const Counts afterSize = Created();
  EXPECT_GE(afterSize.dcTargets, 1);

  seam::GrabClient(m_dlg);
  EXPECT_EQ(Created(), afterSize);
  EXPECT_GT(seam::CreationCount(Kind::Bitmap), 0) << "the paint took the bitmap";
  EXPECT_EQ(seam::LiveCount(Kind::Bitmap), 0) << "and released it";
}

TEST_F(BoardPainterTest, APaintWithNoSizeBeforeItCreatesEverything) {
  // An earlier test in the same process may have made the shared factory. Without this release the
  // paint would reuse it and the expected factory count of 1 would be 0.
  render::FactorySingleton::ReleaseGraphicsFactory();
  m_dlg.forwardSizes = false;
  m_dlg.forwardPaints = false;
  seam::ScopedDialog shown(m_dlg);
  seam::ResizeClient(m_dlg, 480, 320);
  // Showing and sizing the window happened with both forwards off. Resetting here leaves the
  // coming paint as the only source of the counts, and the assertion below confirms that it starts
  // without a target.
  seam::ResetDrawing();
  ASSERT_FALSE(m_dlg.resources.DCTarget());
  m_dlg.forwardPaints = true;

  const seam::Image board = seam::GrabClient(m_dlg);
  EXPECT_EQ(Created(), (Counts{1, 1, 1, kBrushes}));
  EXPECT_EQ(Live(), (Counts{1, 1, 1, kBrushes}));
  // Board position (50, 50) with 20-pixel cells is the centre of cell {2, 2}, which is open and
  // clear of the grid lines.
  EXPECT_EQ(board.Pixel(170 + 40, 10 + 40), 0xFF000000u) << "the board was drawn";

  // The factory is made once per process, not once per dialog.
  render::DrawingResources second;
  second.CreateDrawingResources(m_dlg, nullptr);
  EXPECT_EQ(seam::CreationCount(Kind::Factory), 1);
}

TEST_F(BoardPainterTest, ADeviceLossDropsOnlyTheWindowTargetAndAsksForAnErasingRepaint) {
  seam::ScopedDialog shown(m_dlg);
  seam::ResizeClient(m_dlg, 480, 320);
  seam::InvalidationRecorder recorder;

  // Results other than a lost device are not acted upon.
  seam::SetNextDCEndDrawResult(E_FAIL);
  seam::GrabClient(m_dlg);
  EXPECT_TRUE(m_dlg.resources.DCTarget());
  EXPECT_TRUE(InvalidationsOf(m_dlg, recorder).empty());

  // Holding references here matters: if the old objects were freed, new ones could get the same
  // addresses and the later checks for replacement would fail by chance.
  const Held before(m_dlg.resources);
  seam::ResetDrawing();
  seam::SetNextDCEndDrawResult(D2DERR_RECREATE_TARGET);
  seam::GrabClient(m_dlg);
  const Held lost(m_dlg.resources);
  EXPECT_EQ(lost.objects[0], nullptr);
  for (std::size_t i = 1; i < 7; ++i) {
    EXPECT_EQ(lost.objects[i], before.objects[i]) << kHolderNames[i] << " is kept";
  }
  // The paint that meets the loss only drops the target and asks for another paint; it creates
  // nothing itself.
  EXPECT_EQ(Created(), (Counts{0, 0, 0, 0}));
  const auto asked = InvalidationsOf(m_dlg, recorder);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].whole_client);
  EXPECT_EQ(asked[0].erase, TRUE);

  seam::ProcessEvents(std::chrono::milliseconds(50));  // the repaint asked for
  seam::GrabClient(m_dlg);
  // Although only the window target was dropped, the bitmap target and brushes are remade too,
  // because Direct2D ties them to the target they came from. The factory is independent of the
  // device and stays. One set of creations also shows that further paints reuse the new objects.
  EXPECT_EQ(Created(), (Counts{0, 1, 1, kBrushes}));
  const Held after(m_dlg.resources);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_NE(after.objects[i], nullptr) << kHolderNames[i];
    EXPECT_NE(after.objects[i], before.objects[i]) << kHolderNames[i] << " is replaced";
  }
}

TEST_F(BoardPainterTest, EverySizeReplacesEveryObjectAndLeaksNone) {
  seam::ScopedDialog shown(m_dlg);
  seam::InvalidationRecorder recorder;
  seam::ResetDrawing();
  const Counts liveBefore = Live();

  // Calling the painter directly gives exactly two sizes, without extra messages from the window
  // system, so the creation counts can be exact.
  m_dlg.painter.OnSize(m_dlg);
  m_dlg.painter.OnSize(m_dlg);
  EXPECT_EQ(Created(), (Counts{0, 2, 2, 2 * kBrushes}));
  EXPECT_EQ(Live(), liveBefore) << "each old object went when its holder was refilled";
  const auto asked = InvalidationsOf(m_dlg, recorder);
  ASSERT_EQ(asked.size(), 2u);
  for (const seam::Invalidation& i : asked) {
    EXPECT_TRUE(i.whole_client);
    // Unlike the repaint after a lost device, the one after a size does not ask for the background
    // to be erased.
    EXPECT_EQ(i.erase, FALSE);
  }

  // A size message for an empty client area makes a target of no area and
  // the next paint draws nothing broken.
  seam::ResizeClient(m_dlg, 160, 0);
  EXPECT_EQ(Live(), liveBefore);
  seam::ResizeClient(m_dlg, 300, 160);
  // At height 160 a cell is 10 pixels, so this is board position (45, 105), the centre of the open
  // cell {4, 10}. It shows that drawing recovers after the empty size.
  EXPECT_EQ(seam::GrabClient(m_dlg).Pixel(205, 105), 0xFF000000u);
}

TEST_F(BoardPainterTest, EachFailedCreationThrowsItsTextAndResultAndStopsThere) {
  constexpr HRESULT kFailure = static_cast<HRESULT>(0x88990012u);
  // replaced serves as a count and as an index: holders below it are new, the one at it is where
  // creation failed, and later ones are untouched. When the third brush, gold, fails, the two
  // targets, black and white are new (4), index 4 is empty, and green and red are still the old
  // objects.
  struct Case {
    Kind kind;
    int nth;
    int replaced;  // holders refilled before the failure, in declaration order
    bool emptied;  // whether the next holder is left empty
    const char* text;
  };
  // The exception carries the source text of the failed call, so renaming a variable or rewording
  // an argument in that call requires the same change in these strings.
  const char* const brushText =
      "target->CreateSolidColorBrush(color, brush.ReleaseAndGetAddressOf())";
  // Only the factory case leaves no holder empty, since it fails before a holder is touched. In
  // the others ReleaseAndGetAddressOf lets go of the old object before the creation call runs, so
  // a failure leaves null behind.
  const Case cases[] = {
      {Kind::Factory, 1, 0, false,
       "D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, fo, "
       "m_GraphicsFactory.GetAddressOf())"},
      {Kind::DCRenderTarget, 1, 0, true,
       "FactorySingleton::GetGraphicsFactory()->CreateDCRenderTarget(&props, "
       "m_DCTarget.ReleaseAndGetAddressOf())"},
      {Kind::BitmapRenderTarget, 1, 1, true,
       "m_DCTarget->CreateCompatibleRenderTarget(m_BmpTarget.ReleaseAndGetAddressOf())"},
      {Kind::SolidColorBrush, 1, 2, true, brushText},  // black
      {Kind::SolidColorBrush, 3, 4, true, brushText},  // gold
      {Kind::SolidColorBrush, 5, 6, true, brushText},  // red
  };
  seam::ScopedDialog shown(m_dlg);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.nth);
    // Refills what the previous case left empty, so that before holds a full set and old, new and
    // empty can be told apart.
    m_dlg.painter.OnSize(m_dlg);
    // The factory is kept for the process, so a further size would not try to create one;
    // releasing it forces the attempt that is to fail.
    if (c.kind == Kind::Factory) {
      render::FactorySingleton::ReleaseGraphicsFactory();
    }
    const Held before(m_dlg.resources);
    seam::FailCreation(c.kind, kFailure, c.nth);
    try {
      m_dlg.painter.OnSize(m_dlg);
      ADD_FAILURE() << "no ComException";
    } catch (const render::ComException& e) {
      EXPECT_EQ(e.hr, kFailure);
      EXPECT_EQ(e.text, c.text);
    }
    const Held after(m_dlg.resources);
    for (int i = 0; i < 7; ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (i < c.replaced) {
        EXPECT_NE(after.objects[at], before.objects[at]) << kHolderNames[at] << " is new";
        EXPECT_NE(after.objects[at], nullptr) << kHolderNames[at];
      } else if (i == c.replaced && c.emptied) {
        EXPECT_EQ(after.objects[at], nullptr) << kHolderNames[at] << " is empty";
      } else {
        EXPECT_EQ(after.objects[at], before.objects[at]) << kHolderNames[at] << " is old";
      }
    }
  }
}

TEST_F(BoardPainterTest, APaintThatMustCreateThrowsTheFailure) {
  seam::ScopedDialog shown(m_dlg);
  // Losing the device is what brings the painter to a state where the next paint, not a size, has
  // to create the objects.
  seam::SetNextDCEndDrawResult(D2DERR_RECREATE_TARGET);
  seam::GrabClient(m_dlg);
  ASSERT_FALSE(m_dlg.resources.DCTarget());

  // Called directly: an exception must not cross the window system's paint.
  seam::FailCreation(Kind::BitmapRenderTarget, E_OUTOFMEMORY);
  try {
    m_dlg.painter.OnPaint(m_dlg, m_dlg.model);
    ADD_FAILURE() << "no ComException";
  } catch (const render::ComException& e) {
    EXPECT_EQ(e.hr, E_OUTOFMEMORY);
    EXPECT_EQ(e.text,
              "m_DCTarget->CreateCompatibleRenderTarget(m_BmpTarget.ReleaseAndGetAddressOf())");
  }
  // The DC target was made before the failure, so it exists while the bitmap target is empty. A
  // paint that checked only the DC target would go on to draw through a null pointer.
  EXPECT_FALSE(m_dlg.resources.BmpTarget());
  // A later paint makes what is missing instead of using an empty holder.
  seam::GrabClient(m_dlg);
  EXPECT_TRUE(m_dlg.resources.BmpTarget());
}

TEST_F(BoardPainterTest, DestroyingTheResourcesReleasesWhatTheyHold) {
  // The dialog is not shown in this test, so its own resources stay empty and the differences from
  // this baseline come from the local objects alone.
  const Counts live = Live();
  { render::DrawingResources unused; }
  EXPECT_EQ(Live(), live) << "resources that were never made release nothing";
  {
    render::DrawingResources resources;
    resources.CreateDrawingResources(m_dlg, nullptr);
    EXPECT_EQ(Live().brushes, live.brushes + kBrushes);
  }
  // Factories are not compared: the one made here is shared by the process and outlives the
  // resources.
  EXPECT_EQ(Live().dcTargets, live.dcTargets);
  EXPECT_EQ(Live().bmpTargets, live.bmpTargets);
  EXPECT_EQ(Live().brushes, live.brushes);
}

// ---------------------------------------------------------------------------
// The board's pixels.

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Each channel is scaled by 255 and rounded: 0.99 gives 252.45, so FC, and 0.85 gives 216.75, so
// D9.
constexpr std::uint32_t kGold = 0xFFFCD900u;  // (0.99, 0.85, 0) in 8 bits
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kRed = 0xFFFF0000u;

// White lines blended over black have equal channels, so red alone measures how much of a pixel a
// line covers.
int Red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFFu); }

struct BoardSize {
  const char* what;
  int width;
  int height;
};

// The base fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BoardPixels : public BoardPainterTest, public ::testing::WithParamInterface<BoardSize> {
 protected:
  // A client pixel at board position (bx, by), or -1 left of the board.
  static int ClientX(float bx) { return render::PANEL_WIDTH + static_cast<int>(std::floor(bx)); }
  static int ClientY(float by) { return static_cast<int>(std::floor(by)); }
};

TEST_P(BoardPixels, TheBoardIsDrawnFromTheModelRightOfTheStrip) {
  const BoardSize size = GetParam();
  const float c = static_cast<float>(size.height) * 0.0625f;
  const int boardRight = render::PANEL_WIDTH + size.height;  // one past the board
  // Moved off the start cell so that the start square can be checked without the robot's disc on
  // it.
  m_dlg.model.RobotCell = {5, 6};
  m_dlg.model.MazeGrid[core::CellIndex({3, 7})] = core::CELL_OBSTACLE;
  m_dlg.model.MazeGrid[core::CellIndex({4, 7})] = 7;  // neither obstacle nor open
  // Set only in the robot's map, which is hidden by default, so this cell must still come out
  // black.
  m_dlg.model.WeightGrid[core::CellIndex({6, 7})] = core::CELL_OBSTACLE;
  seam::ScopedDialog shown(m_dlg);
  seam::ResizeClient(m_dlg, size.width, size.height);

  const seam::Image image = seam::GrabClient(m_dlg);
  ASSERT_EQ(image.width, size.width);
  const auto at = [&](float bx, float by) { return image.Pixel(ClientX(bx), ClientY(by)); };
  const auto centre = [&](int x, int y) {
    return at((static_cast<float>(x) + 0.5f) * c, (static_cast<float>(y) + 0.5f) * c);
  };

  EXPECT_NE(image.Pixel(render::PANEL_WIDTH - 1, size.height / 2), kBlack)
      << "the strip is not drawn";
  EXPECT_EQ(centre(1, 1), kBlack);
  EXPECT_EQ(centre(12, 3), kGold);
  EXPECT_EQ(centre(5, 6), kGreen) << "the robot, exploring";
  // Two pixels in from the corner clears the grid line yet stays outside the disc. With 20-pixel
  // cells it is 8 pixels from the centre on both axes, about 11.3 away, against a radius of 7.
  EXPECT_EQ(at(5.0f * c + 2.0f, 6.0f * c + 2.0f), kBlack) << "the robot's cell outside its disc";
  EXPECT_EQ(at(2.0f, 15.0f * c + 2.0f), kGreen) << "the start square";
  EXPECT_EQ(centre(3, 7), kWhite) << "an obstacle";
  EXPECT_EQ(centre(4, 7), kBlack) << "a value other than 255 draws nothing";
  EXPECT_EQ(centre(6, 7), kBlack) << "the robot's map is not drawn";

  // Grid lines at k * c, 1 wide: the pixel holding k * c is at least half covered.
  for (int k = 1; k < 16; ++k) {
    const float line = static_cast<float>(k) * c;
    if (ClientX(line) < size.width) {
      EXPECT_GE(Red(at(line, 0.5f * c)), 120) << "vertical line " << k;
      EXPECT_EQ(at(line - 0.5f * c, 0.5f * c), kBlack) << "between lines " << k - 1 << " and " << k;
    }
    EXPECT_GE(Red(at(0.5f * c, line)), 120) << "horizontal line " << k;
  }

  if (size.width > boardRight) {
    // A black band right of the board: the horizontal lines stop at its edge.
    EXPECT_EQ(image.Pixel(boardRight + 2, ClientY(5.0f * c)), kBlack);
    EXPECT_EQ(image.Pixel(size.width - 1, ClientY(5.5f * c)), kBlack);
    EXPECT_GE(Red(image.Pixel(boardRight - 3, ClientY(5.0f * c))), 120);
  } else {
    // The board keeps its size and is cut at the client's right edge.
    EXPECT_NE(image.Pixel(size.width - 1, ClientY(0.5f * c)),
              image.Pixel(render::PANEL_WIDTH - 1, ClientY(0.5f * c)));
  }
}

// Only 640 x 320 is wider than strip plus board (160 + 320 = 480) and takes the black band branch
// above; the other three end at or before the board's right edge.
const BoardSize kBoardSizes[] = {
    {"board fills the area right of the strip", 160 + 320, 320},
    {"board cut at the right edge, in column 14", 440, 320},
    {"black band right of the board", 640, 320},
    {"fractional cells: 250 / 16", 160 + 250, 250},
};

INSTANTIATE_TEST_SUITE_P(Sizes, BoardPixels, ::testing::ValuesIn(kBoardSizes),
                         [](const ::testing::TestParamInfo<BoardSize>& param) {
                           // The size becomes the test's name suffix, such as 410x250. Suffixes
                           // must be unique, so two entries of the same size cannot both be
                           // listed.
                           return std::to_string(param.param.width) + "x" +
                                  std::to_string(param.param.height);
                         });

TEST_F(BoardPainterTest, InsetsAndDrawingOrderAtWholeCellSizes) {
  // H = 320: c = 20, every edge on a whole pixel. The line at k * c covers
  // pixels k * c - 1 and k * c by half each.
  m_dlg.model.MazeGrid[core::CellIndex({3, 7})] = core::CELL_OBSTACLE;
  // Written straight into the grid because EditCellAt refuses the start cell; it makes the order
  // visible in which the start square and an obstacle are drawn.
  m_dlg.model.MazeGrid[core::CellIndex(core::START_CELL)] = core::CELL_OBSTACLE;
  m_dlg.model.RunPass = 1;
  m_dlg.model.RobotCell = {8, 8};
  seam::ScopedDialog shown(m_dlg);
  seam::ResizeClient(m_dlg, 480, 320);
  const seam::Image image = seam::GrabClient(m_dlg);
  const auto px = [&](int bx, int by) { return image.Pixel(render::PANEL_WIDTH + bx, by); };

  struct Expect {
    const char* what;
    int bx, by;
    std::uint32_t colour;  // kHalfLine: half of a white line on black
  };
  // A marker, not a colour to match: the real colours here are opaque, so their alpha byte keeps
  // them from being 0.
  constexpr std::uint32_t kHalfLine = 0;
  // Positions follow from 20-pixel cells. The goal {12, 3} spans x 240 to 260, so inset 1 fills
  // pixels 241 to 258. The obstacle {3, 7} spans 60 to 80, so inset 2 fills 62 to 77. The robot in
  // {8, 8} has its centre at 8.5 * 20 = 170. On the start cell, pixel 1 lies between the two
  // insets and stays green.
  const Expect expected[] = {
      {"goal: the line's right half", 240, 70, kHalfLine},
      {"goal: inset 1", 241, 70, kGold},
      {"goal: last pixel", 258, 78, kGold},
      {"goal: inset 1 on the right, then the next line", 259, 70, kHalfLine},
      {"obstacle: inset 2 leaves a black pixel", 61, 150, kBlack},
      {"obstacle: first pixel", 62, 150, kWhite},
      {"obstacle: last pixel", 77, 157, kWhite},
      {"obstacle: inset 2 on the right", 78, 150, kBlack},
      {"start: the obstacle covers it", 10, 310, kWhite},
      {"start: its inset 1 ring stays green", 1, 310, kGreen},
      {"robot: red in the second pass", 170, 170, kRed},
      {"robot: radius c / 2 - 3 = 7 ends before 8", 170 + 8, 170, kBlack},
      {"robot: inside the radius", 170 + 5, 170, kRed},
      {"the line left of the goal, its left half", 239, 70, kHalfLine},
  };
  for (const Expect& e : expected) {
    const std::uint32_t got = px(e.bx, e.by);
    if (e.colour == kHalfLine) {
      // Half of 255 is 127.5, and the tolerance absorbs how blending rounds it. Equal green and
      // blue in the next check rule out a tint from a neighbouring gold fill.
      EXPECT_NEAR(Red(got), 128, 2) << e.what;
      EXPECT_EQ(got & 0xFFu, (got >> 8) & 0xFFu) << e.what << ": grey";
    } else {
      EXPECT_EQ(got, e.colour) << e.what;
    }
  }
}

}  // namespace
