// Tests of the drawing layer: the reference-counted holder, the objects'
// lifetimes, and pixels drawn off-screen and presented into a paint.
#include "platform/d2d1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/comptr.h"
#include "platform/private/paint_context.h"
#include "platform/testing/drawing.h"

namespace {

// Windows of this program have twice the density of client pixels, to show
// that off-screen drawing stays sharp on such screens.
[[maybe_unused]] const bool kDoubleDensity = qputenv("QT_SCALE_FACTOR", "2");

using Kind = platform::seams::DrawingKind;
namespace seam = platform::seams;

// A counted object that records, at each Release, whether the holder it is
// watched through was already empty.
class Probe final : public IUnknown {
 public:
  Probe() = default;
  ~Probe() override = default;

  // The holder is only borrowed, so it must stay at the same address until the last Release.
  // Without a call to Watch, no Release is recorded.
  void Watch(const ComPtr<Probe>* holder) { m_watched = holder; }

  ULONG AddRef() override { return ++refs; }
  // Records before it counts down and never deletes. Probes are locals of the tests, so their
  // count can still be read after it reaches 0.
  ULONG Release() override {
    if (m_watched != nullptr) {
      holderEmptyAtRelease.push_back(m_watched->Get() == nullptr);
    }
    return --refs;
  }

  // Starts at 1, the reference that Fill hands over without calling AddRef. A single holder that
  // is filled and then destroyed therefore brings it to 0.
  ULONG refs = 1;
  // One entry for each watched Release, so its length also tells how many releases there were.
  std::vector<bool> holderEmptyAtRelease;

 private:
  const ComPtr<Probe>* m_watched = nullptr;
};

// Fills a holder the way a creating call does: hands over one reference.
void Fill(Probe** out, Probe& probe) { *out = &probe; }

// Follows one count through each way of passing a holder on: 1 after Fill, 2 while the copy lives,
// 1 after it, still 1 after the move, 2 after the copy assignment, 1 after the move assignment and
// 0 at the end of the scope.
TEST(ComPtr, CopyAddsAReferenceAndDestructionReleasesIt) {
  Probe probe;
  {
    ComPtr<Probe> first;
    Fill(first.GetAddressOf(), probe);
    {
      ComPtr<Probe> copy = first;
      EXPECT_EQ(copy.Get(), &probe);
      EXPECT_EQ(probe.refs, 2u);
    }
    EXPECT_EQ(probe.refs, 1u);

    // A move takes over the reference instead of adding one, so the count must stay at 1.
    ComPtr<Probe> moved = std::move(first);
    EXPECT_FALSE(first);  // a moved-from holder is empty
    EXPECT_EQ(moved.Get(), &probe);
    EXPECT_EQ(probe.refs, 1u);

    ComPtr<Probe> assigned;
    assigned = moved;
    EXPECT_EQ(probe.refs, 2u);
    // Both holders name the same probe here and own one reference each. The assignment has to give
    // up one of the two, which takes the count from 2 to 1, and must still leave the probe held.
    assigned = std::move(moved);
    EXPECT_EQ(probe.refs, 1u);
    EXPECT_FALSE(moved);
  }
  // Three holders went out of scope, but only `assigned` still owned a reference. A second release
  // by an emptied one would wrap the unsigned count instead of giving 0.
  EXPECT_EQ(probe.refs, 0u);
}

// GetAddressOf gives the bare slot, so it suits only an empty holder. ReleaseAndGetAddressOf is
// the one to use on a holder that may be filled.
TEST(ComPtr, GetAddressOfReleasesNothing) {
  Probe held;
  Probe other;
  ComPtr<Probe> holder;
  Fill(holder.GetAddressOf(), held);
  // Filling through it again overwrites without releasing: the old reference leaks.
  Fill(holder.GetAddressOf(), other);
  // The count of the overwritten probe stays at 1 for good. That costs nothing here because the
  // probe is a local and owns no memory through its count.
  EXPECT_EQ(held.refs, 1u);
  EXPECT_EQ(holder.Get(), &other);
  // Reset passes on the count that Release returned, here 0 for the last reference.
  EXPECT_EQ(holder.Reset(), 0u);
  EXPECT_EQ(other.refs, 0u);
}

// The order matters because a Release may run code that reaches the holder again. If the slot
// still held the old pointer then, that code could use or release an object that is already going
// away.
TEST(ComPtr, TheHolderIsEmptyBeforeItsInterfaceIsReleased) {
  using Holder = std::optional<ComPtr<Probe>>;
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas in the table capture nothing. The
    // optional lets a case end the holder's life by hand while its storage stays in place.
    void (*empty)(Holder&);
  };
  const Case cases[] = {
      {"ReleaseAndGetAddressOf",
       [](Holder& h) {
         Probe** address = h->ReleaseAndGetAddressOf();
         // The address returned must be the holder's own slot, already null, so that a creating
         // call can write straight into it.
         EXPECT_EQ(address, h->GetAddressOf());
         EXPECT_EQ(*address, nullptr);
       }},
      {"Reset", [](Holder& h) { h->Reset(); }},
      {"assigning null", [](Holder& h) { *h = nullptr; }},
      {"destruction", [](Holder& h) { h.reset(); }},
  };
  for (const Case& c : cases) {
    // Declared before the probe, so it is destroyed after it. That works only because each case
    // leaves the holder empty, and its destructor then has nothing to release.
    Holder holder(std::in_place);
    Probe probe;
    probe.Watch(&*holder);
    Fill(holder->GetAddressOf(), probe);
    c.empty(holder);
    EXPECT_EQ(probe.refs, 0u) << c.what;
    // Comparing with a vector of one element checks two things at once: there was exactly one
    // Release, and the holder was null when it came.
    EXPECT_EQ(probe.holderEmptyAtRelease, std::vector<bool>{true}) << c.what;
  }
}

// The accepted set of properties, from which the refusal cases below are derived. Both DPI values
// are 0, which asks for the default.
constexpr D2D1_RENDER_TARGET_PROPERTIES kWindowProperties = D2D1::RenderTargetProperties(
    D2D1_RENDER_TARGET_TYPE_DEFAULT,
    D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 0.0f, 0.0f,
    D2D1_RENDER_TARGET_USAGE_NONE, D2D1_FEATURE_LEVEL_DEFAULT);

ComPtr<ID2D1Factory> MakeFactory() {
  ComPtr<ID2D1Factory> factory;
  D2D1_FACTORY_OPTIONS options;
  options.debugLevel = D2D1_DEBUG_LEVEL_NONE;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
  // one. After a failure the caller gets whatever the holder contains.
  EXPECT_EQ(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, options, factory.GetAddressOf()),
            S_OK);
  return factory;
}

TEST(D2D1, ConstantsHaveTheirRealValues) {
  // The cast is needed because HRESULT is signed and the literal has its top bit set. The same bit
  // makes the result negative, which is what FAILED looks for.
  EXPECT_EQ(D2DERR_RECREATE_TARGET, static_cast<HRESULT>(0x8899000Cu));
  EXPECT_EQ(DXGI_FORMAT_B8G8R8A8_UNORM, 87u);
  EXPECT_EQ(D2D1_ALPHA_MODE_PREMULTIPLIED, 1u);
  EXPECT_EQ(D2D1_TEXT_ANTIALIAS_MODE_CLEARTYPE, 1u);
  EXPECT_EQ(D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, 1u);
}

TEST(D2D1, WindowTargetsAreMadeOnlyWithTheOfferedProperties) {
  struct Case {
    const char* what;
    D2D1_RENDER_TARGET_PROPERTIES properties;
    HRESULT expected;
  };
  // Each variant starts from the accepted properties and changes one aspect only, so a refusal can
  // only come from that aspect.
  D2D1_RENDER_TARGET_PROPERTIES dpi96 = kWindowProperties;
  dpi96.dpiX = dpi96.dpiY = 96.0f;
  D2D1_RENDER_TARGET_PROPERTIES straightAlpha = kWindowProperties;
  straightAlpha.pixelFormat.alphaMode = static_cast<D2D1_ALPHA_MODE>(2);
  D2D1_RENDER_TARGET_PROPERTIES otherFormat = kWindowProperties;
  otherFormat.pixelFormat.format = static_cast<DXGI_FORMAT>(28);
  const Case cases[] = {
      {"the program's properties", kWindowProperties, S_OK},
      {"all defaults", D2D1::RenderTargetProperties(), S_OK},
      {"a DPI of its own: geometry is in client pixels only", dpi96, E_INVALIDARG},
      {"straight alpha", straightAlpha, E_INVALIDARG},
      {"another pixel format", otherFormat, E_INVALIDARG},
  };
  ComPtr<ID2D1Factory> factory = MakeFactory();
  for (const Case& c : cases) {
    // A new holder for each case, so that an object made for an earlier one cannot pass for the
    // result of this one.
    ComPtr<ID2D1DCRenderTarget> target;
    EXPECT_EQ(factory->CreateDCRenderTarget(&c.properties, target.GetAddressOf()), c.expected)
        << c.what;
    // The result and the out pointer must agree: an object with S_OK and none with a failure.
    EXPECT_EQ(static_cast<bool>(target), c.expected == S_OK) << c.what;
  }
}

TEST(D2D1, CompatibleTargetsAreOfferedWithNoWishesOnly) {
  // These locals must outlive the table, which keeps pointers to them.
  const D2D1_SIZE_F size{10.0f, 10.0f};
  const D2D1_SIZE_U pixelSize{10, 10};
  const D2D1_PIXEL_FORMAT format = D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM);
  constexpr auto kNone = D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE;
  constexpr auto kGdiCompatible = static_cast<D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS>(1);
  struct Case {
    const char* what;
    // A null pointer in this or the next two fields means that nothing is asked for. Each refused
    // case sets just one of the four arguments.
    const D2D1_SIZE_F* size;
    const D2D1_SIZE_U* pixelSize;
    const D2D1_PIXEL_FORMAT* format;
    D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS options;
    HRESULT expected;
  };
  const Case cases[] = {
      {"no wishes, as the one-argument form asks", nullptr, nullptr, nullptr, kNone, S_OK},
      {"a size", &size, nullptr, nullptr, kNone, E_NOTIMPL},
      {"a pixel size", nullptr, &pixelSize, nullptr, kNone, E_NOTIMPL},
      {"a format", nullptr, nullptr, &format, kNone, E_NOTIMPL},
      {"an option", nullptr, nullptr, nullptr, kGdiCompatible, E_NOTIMPL},
  };
  ComPtr<ID2D1Factory> factory = MakeFactory();
  ComPtr<ID2D1DCRenderTarget> window;
  // The window target is never bound in this test, yet the first case succeeds: making a
  // compatible target does not need a BindDC before it.
  ASSERT_EQ(factory->CreateDCRenderTarget(&kWindowProperties, window.GetAddressOf()), S_OK);
  for (const Case& c : cases) {
    ComPtr<ID2D1BitmapRenderTarget> offscreen;
    EXPECT_EQ(window->CreateCompatibleRenderTarget(c.size, c.pixelSize, c.format, c.options,
                                                   offscreen.GetAddressOf()),
              c.expected)
        << c.what;
    EXPECT_EQ(static_cast<bool>(offscreen), c.expected == S_OK) << c.what;
  }
}

TEST(D2D1, ObjectsLiveUntilTheirLastRelease) {
  seam::ResetDrawing();
  // Brushes are counted against this starting value, so any that are alive already do not disturb
  // the test. The two kinds of target are compared with plain numbers.
  const int liveBrushes = seam::LiveCount(Kind::SolidColorBrush);
  {
    ComPtr<ID2D1Factory> factory = MakeFactory();
    ComPtr<ID2D1DCRenderTarget> window;
    ASSERT_EQ(factory->CreateDCRenderTarget(&kWindowProperties, window.GetAddressOf()), S_OK);
    ComPtr<ID2D1BitmapRenderTarget> offscreen;
    ASSERT_EQ(window->CreateCompatibleRenderTarget(offscreen.GetAddressOf()), S_OK);
    ComPtr<ID2D1SolidColorBrush> brush;
    ASSERT_EQ(
        offscreen->CreateSolidColorBrush(D2D1::ColorF(0.99f, 0.85f, 0.0f), brush.GetAddressOf()),
        S_OK);
    EXPECT_EQ(brush->GetColor().g, 0.85f);
    // The colour was given as three numbers, so this checks that alpha defaults to opaque.
    EXPECT_EQ(brush->GetColor().a, 1.0f);

    // Targets and brushes do not hold each other: each goes with its holder.
    window.Reset();
    EXPECT_EQ(seam::LiveCount(Kind::DCRenderTarget), 0);
    EXPECT_EQ(seam::LiveCount(Kind::BitmapRenderTarget), 1);
    EXPECT_EQ(seam::LiveCount(Kind::SolidColorBrush), liveBrushes + 1);

    // A second holder of the same brush. Resetting the first one takes away a reference but not
    // the object, so the live count below does not move.
    ComPtr<ID2D1SolidColorBrush> shared = brush;
    brush.Reset();
    EXPECT_EQ(seam::LiveCount(Kind::SolidColorBrush), liveBrushes + 1);
  }
  EXPECT_EQ(seam::LiveCount(Kind::SolidColorBrush), liveBrushes);
  EXPECT_EQ(seam::LiveCount(Kind::BitmapRenderTarget), 0);
  EXPECT_EQ(seam::CreationCount(Kind::Factory), 1);
  // Creations are counted apart from live objects. The copy of the holder made no new brush, so
  // the number is 1 although two holders have named it.
  EXPECT_EQ(seam::CreationCount(Kind::SolidColorBrush), 1);
}

TEST(D2D1, ArrangedCreationFailuresReturnTheirResultAndNoObject) {
  seam::ResetDrawing();
  constexpr HRESULT kLost = static_cast<HRESULT>(0x887A0005u);

  // An arranged failure serves one creation. The MakeFactory call below expects S_OK without any
  // reset in between, and the targets are retried in the same way.
  seam::FailCreation(Kind::Factory, E_OUTOFMEMORY);
  ComPtr<ID2D1Factory> noFactory;
  EXPECT_EQ(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, {}, noFactory.GetAddressOf()),
            E_OUTOFMEMORY);
  EXPECT_FALSE(noFactory);

  ComPtr<ID2D1Factory> factory = MakeFactory();
  seam::FailCreation(Kind::DCRenderTarget, kLost);
  ComPtr<ID2D1DCRenderTarget> window;
  EXPECT_EQ(factory->CreateDCRenderTarget(&kWindowProperties, window.GetAddressOf()), kLost);
  EXPECT_FALSE(window);
  // The same holder is passed again through GetAddressOf. That leaks nothing, because the failed
  // call left it empty.
  ASSERT_EQ(factory->CreateDCRenderTarget(&kWindowProperties, window.GetAddressOf()), S_OK);

  seam::FailCreation(Kind::BitmapRenderTarget, E_FAIL);
  ComPtr<ID2D1BitmapRenderTarget> offscreen;
  EXPECT_EQ(window->CreateCompatibleRenderTarget(offscreen.GetAddressOf()), E_FAIL);
  EXPECT_FALSE(offscreen);
  ASSERT_EQ(window->CreateCompatibleRenderTarget(offscreen.GetAddressOf()), S_OK);

  // The third brush from now fails; the ones around it are made.
  seam::FailCreation(Kind::SolidColorBrush, E_OUTOFMEMORY, 3);
  // Gathers all five results, so that one comparison shows both which creation failed and that the
  // others were not affected.
  std::vector<HRESULT> results;
  for (int i = 0; i < 5; ++i) {
    ComPtr<ID2D1SolidColorBrush> brush;
    results.push_back(
        offscreen->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1), brush.GetAddressOf()));
    EXPECT_EQ(static_cast<bool>(brush), results.back() == S_OK);
  }
  EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, S_OK, E_OUTOFMEMORY, S_OK, S_OK}));
  // Five attempts less the one that failed: only creations that succeed are counted.
  EXPECT_EQ(seam::CreationCount(Kind::SolidColorBrush), 4);
}

// A window's client area being painted: a canvas image with the painter of
// the paint in progress, and the device context that names it.
class Paint {
 public:
  // The size is in client pixels and the image gets that many times the density. 100 x 20 at 2.0
  // makes an image of 200 x 40 device pixels.
  Paint(int width, int height, qreal density = 1.0)
      : m_canvas(static_cast<int>(width * density), static_cast<int>(height * density),
                 QImage::Format_ARGB32_Premultiplied) {
    // Set before the painter begins, so that the painter works in client pixels whatever the
    // density is.
    m_canvas.setDevicePixelRatio(density);
    m_canvas.fill(kBackground);
    m_painter.begin(&m_canvas);
    // The context points at a member of this same object, so a Paint has to stay where it was
    // made. QPainter cannot be copied, which rules out copies of a Paint too.
    m_context.painter = &m_painter;
  }

  HDC Hdc() { return &m_context; }
  // The canvas as the paint left it.
  const QImage& Finish() {
    // The painter is ended before the pixels are read, so its work is complete. The check allows
    // Finish to be called again, but nothing can be presented through this paint after the first
    // call.
    if (m_painter.isActive()) {
      m_painter.end();
    }
    return m_canvas;
  }

  // An opaque grey that differs from each colour the tests draw, so a pixel that was not touched
  // can be told from a drawn one.
  static constexpr QRgb kBackground = 0xFF808080u;

 private:
  // The order of these members matters: they are destroyed in reverse, so the painter goes before
  // the image it paints on.
  QImage m_canvas;
  QPainter m_painter;
  HDC__ m_context;
};

// The path a board paint takes: a window target, an off-screen target of the
// bound size and the brushes it draws with.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done for each test, so that no count or arranged failure is carried over from the one
    // before.
    seam::ResetDrawing();
    m_factory = MakeFactory();
    ASSERT_EQ(m_factory->CreateDCRenderTarget(&kWindowProperties, m_window.GetAddressOf()), S_OK);
  }

  // Binds the window target to `bound` of `hdc` and makes the off-screen
  // target and the brushes.
  void Prepare(HDC hdc, RECT bound) {
    // Must come before the off-screen target is made, because that target takes its size and its
    // density from what the window target is bound to at that moment.
    ASSERT_EQ(m_window->BindDC(hdc, &bound), S_OK);
    // Some tests call Prepare once per case. ReleaseAndGetAddressOf lets go of the target of the
    // previous case, where GetAddressOf would leak it; the brushes are handled alike.
    ASSERT_EQ(m_window->CreateCompatibleRenderTarget(m_offscreen.ReleaseAndGetAddressOf()), S_OK);
    m_offscreen->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    m_offscreen->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_CLEARTYPE);
    ASSERT_EQ(m_offscreen->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1),
                                                 m_black.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(m_offscreen->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1),
                                                 m_white.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(m_offscreen->CreateSolidColorBrush(D2D1::ColorF(0.99f, 0.85f, 0, 1),
                                                 m_gold.ReleaseAndGetAddressOf()),
              S_OK);
  }

  // Presents the off-screen pixels in `bound` of `paint`, as a paint does.
  HRESULT Present(Paint& paint, RECT bound) {
    ComPtr<ID2D1Bitmap> bitmap;
    EXPECT_EQ(m_offscreen->GetBitmap(bitmap.GetAddressOf()), S_OK);
    // Binds again on each call, for two reasons: `bound` may differ from the one used in Prepare,
    // and a binding serves one draw only.
    EXPECT_EQ(m_window->BindDC(paint.Hdc(), &bound), S_OK);
    m_window->BeginDraw();
    // With both rectangles null, the whole bitmap is drawn at its own size from the corner of the
    // bound rectangle. It is not stretched to fit.
    m_window->DrawBitmap(bitmap.Get(), nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                         nullptr);
    // The drawing calls return nothing, so this is where their errors come out, along with those
    // of the binding.
    return m_window->EndDraw();
  }

  ComPtr<ID2D1Factory> m_factory;
  ComPtr<ID2D1DCRenderTarget> m_window;
  ComPtr<ID2D1BitmapRenderTarget> m_offscreen;
  ComPtr<ID2D1SolidColorBrush> m_black;
  ComPtr<ID2D1SolidColorBrush> m_white;
  ComPtr<ID2D1SolidColorBrush> m_gold;
};

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

TEST_F(Drawing, ShapesDrawnOffScreenArePresentedAtTheBoundOrigin) {
  Paint paint(200, 60);
  // The off-screen target is 160 x 60 and bound at the left edge here, but presented at x = 40
  // below. Only the size of this rectangle counts for it.
  Prepare(paint.Hdc(), {0, 0, 160, 60});
  // The bitmap is taken before drawing, as a paint does: it shares the pixels.
  ComPtr<ID2D1Bitmap> bitmap;
  ASSERT_EQ(m_offscreen->GetBitmap(bitmap.GetAddressOf()), S_OK);

  m_offscreen->BeginDraw();
  m_offscreen->FillRectangle(D2D1::RectF(0, 0, 160, 60), m_black.Get());
  // A width of 3 round x = 10.5 covers 9 to 12, which is exactly columns 9, 10 and 11. The edges
  // fall between pixels, so antialiasing leaves no half tones to compare.
  m_offscreen->DrawLine(D2D1::Point2F(10.5f, 0), D2D1::Point2F(10.5f, 60), m_white.Get(), 3.0f);
  // Covers columns 20 to 29 and rows 10 to 19, as the right and bottom edges are exclusive. The
  // colour becomes bytes by rounding: 0.99 * 255 = 252.45 gives 252 and 0.85 * 255 = 216.75 gives
  // 217.
  m_offscreen->FillRectangle(D2D1::RectF(20, 10, 30, 20), m_gold.Get());
  // Spans x from 80 to 120 and y from 20 to 40. The probe at bitmap pixel (118, 30) has its centre
  // at 18.5 of 20 along the long radius, inside. The one at (81, 21) is in the box but outside the
  // curve, since (18.5/20)² + (8.5/10)² is about 1.58, more than 1.
  m_offscreen->FillEllipse(D2D1::Ellipse(D2D1::Point2F(100, 30), 20, 10), m_white.Get());
  ASSERT_EQ(m_offscreen->EndDraw(), S_OK);

  RECT bound{40, 0, 200, 60};
  ASSERT_EQ(m_window->BindDC(paint.Hdc(), &bound), S_OK);
  m_window->BeginDraw();
  m_window->DrawBitmap(bitmap.Get(), nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
  ASSERT_EQ(m_window->EndDraw(), S_OK);
  const QImage& canvas = paint.Finish();

  struct Expect {
    const char* what;
    int x;  // canvas pixel, = bitmap pixel + 40
    int y;
    QRgb expected;
  };
  const Expect probes[] = {
      {"left of the bound rectangle: untouched", 39, 30, Paint::kBackground},
      {"background", 40, 0, kBlack},
      {"line, 3 wide round x = 10.5: left edge", 40 + 9, 30, kWhite},
      {"line: right edge", 40 + 11, 30, kWhite},
      {"beside the line", 40 + 12, 30, kBlack},
      {"beside the line, left", 40 + 8, 30, kBlack},
      {"gold square, top-left pixel", 40 + 20, 10, qRgb(252, 217, 0)},
      {"gold square, bottom-right pixel", 40 + 29, 19, qRgb(252, 217, 0)},
      {"right of the gold square", 40 + 30, 15, kBlack},
      {"ellipse centre", 40 + 100, 30, kWhite},
      {"ellipse, near the end of the long radius", 40 + 118, 30, kWhite},
      {"outside the short radius", 40 + 100, 41, kBlack},
      {"corner of the ellipse's box", 40 + 81, 21, kBlack},
      {"last column of the board", 199, 59, kBlack},
  };
  for (const Expect& p : probes) {
    EXPECT_EQ(canvas.pixel(p.x, p.y), p.expected) << p.what;
  }
}

TEST_F(Drawing, PresentingIsClippedToTheBoundRectangle) {
  Paint paint(200, 60);
  Prepare(paint.Hdc(), {0, 0, 200, 60});
  m_offscreen->BeginDraw();
  m_offscreen->FillRectangle(D2D1::RectF(0, 0, 200, 60), m_white.Get());
  ASSERT_EQ(m_offscreen->EndDraw(), S_OK);

  // A 200-wide bitmap placed at x = 160 only shows in the 40 columns left.
  ASSERT_EQ(Present(paint, {160, 10, 200, 50}), S_OK);
  const QImage& canvas = paint.Finish();
  // The bound rectangle covers columns 160 to 199 and rows 10 to 49. The probes sit in pairs on
  // both sides of its left, top and bottom edges.
  EXPECT_EQ(canvas.pixel(159, 30), Paint::kBackground);
  EXPECT_EQ(canvas.pixel(160, 10), kWhite);
  EXPECT_EQ(canvas.pixel(199, 49), kWhite);
  EXPECT_EQ(canvas.pixel(180, 9), Paint::kBackground);
  EXPECT_EQ(canvas.pixel(180, 50), Paint::kBackground);
}

TEST_F(Drawing, OffScreenPixelsFollowTheDensityOfTheBoundContext) {
  QWidget window;
  window.resize(100, 20);
  // Holds only because the scale factor is put into the environment during static initialisation,
  // before an application object reads it. The cases below mean nothing at another density.
  ASSERT_EQ(window.devicePixelRatioF(), 2.0);
  // Without a painter this context can give a size and a density but cannot be presented into, so
  // Present binds the paint's own context instead.
  HDC__ client{&window, nullptr};  // the size handler's client context

  struct Case {
    const char* what;
    bool fromWindow;
  };
  const Case cases[] = {
      {"the density of the context's window", true},
      {"a context with no window: its painter's device", false},
  };
  for (const Case& c : cases) {
    Paint paint(100, 20, 2.0);
    Prepare(c.fromWindow ? &client : paint.Hdc(), {0, 0, 100, 20});
    m_offscreen->BeginDraw();
    m_offscreen->FillRectangle(D2D1::RectF(0, 0, 100, 20), m_black.Get());
    // The stroke width defaults to 1, so the line covers client x 9.5 to 10.5. At density 2 that
    // is device x 19 to 21, columns 19 and 20.
    m_offscreen->DrawLine(D2D1::Point2F(10, 0), D2D1::Point2F(10, 20), m_white.Get());
    ASSERT_EQ(m_offscreen->EndDraw(), S_OK);
    ASSERT_EQ(Present(paint, {0, 0, 100, 20}), S_OK);
    const QImage& canvas = paint.Finish();
    // A 1-wide line on a whole client pixel covers two device pixels fully,
    // not two client pixels by half.
    ASSERT_EQ(canvas.width(), 200);
    EXPECT_EQ(canvas.pixel(18, 10), kBlack) << c.what;
    EXPECT_EQ(canvas.pixel(19, 10), kWhite) << c.what;
    EXPECT_EQ(canvas.pixel(20, 10), kWhite) << c.what;
    EXPECT_EQ(canvas.pixel(21, 10), kBlack) << c.what;
    EXPECT_EQ(canvas.pixel(199, 39), kBlack) << c.what;
  }
}

TEST_F(Drawing, ATargetOfNoAreaIsMadeAndDrawsNothing) {
  Paint paint(50, 50);
  // An empty rectangle is accepted by BindDC and by the creation of the compatible target; Prepare
  // asserts both.
  Prepare(paint.Hdc(), {0, 0, 0, 0});
  m_offscreen->BeginDraw();
  m_offscreen->FillRectangle(D2D1::RectF(0, 0, 50, 50), m_white.Get());
  EXPECT_EQ(m_offscreen->EndDraw(), S_OK);
  // Presenting a bitmap without area succeeds and leaves the canvas alone, although the bound
  // rectangle itself is 50 x 50.
  EXPECT_EQ(Present(paint, {0, 0, 50, 50}), S_OK);
  const QImage& canvas = paint.Finish();
  EXPECT_EQ(canvas.pixel(0, 0), Paint::kBackground);
  EXPECT_EQ(canvas.pixel(25, 25), Paint::kBackground);
}

TEST_F(Drawing, DrawingOutsideBeginAndEndIsReportedByEndDraw) {
  Paint paint(50, 50);
  Prepare(paint.Hdc(), {0, 0, 50, 50});
  // The error of this early call is kept. BeginDraw does not clear it, so it surfaces at the next
  // EndDraw even though nothing was drawn in between.
  m_offscreen->FillRectangle(D2D1::RectF(0, 0, 50, 50), m_white.Get());
  m_offscreen->BeginDraw();
  EXPECT_EQ(m_offscreen->EndDraw(), D2DERR_WRONG_STATE);
  EXPECT_EQ(m_offscreen->EndDraw(), D2DERR_WRONG_STATE);  // no BeginDraw
  m_offscreen->BeginDraw();
  // A null brush is noticed inside a proper pair, so it gives a different result from a call in
  // the wrong state.
  m_offscreen->FillRectangle(D2D1::RectF(0, 0, 50, 50), nullptr);
  EXPECT_EQ(m_offscreen->EndDraw(), E_INVALIDARG);
  // An empty pair succeeds, which shows that EndDraw clears the error it reports and the target
  // stays usable.
  m_offscreen->BeginDraw();
  EXPECT_EQ(m_offscreen->EndDraw(), S_OK);
}

TEST_F(Drawing, AWindowTargetWithoutAPaintCannotPresent) {
  Paint paint(50, 50);
  Prepare(paint.Hdc(), {0, 0, 50, 50});
  HDC__ client;  // a client context: a window but no paint in progress
  RECT bound{0, 0, 50, 50};
  // Binding succeeds even without a painter. The lack of one is reported only when the draw ends.
  ASSERT_EQ(m_window->BindDC(&client, &bound), S_OK);
  m_window->BeginDraw();
  m_window->FillRectangle(D2D1::RectF(0, 0, 50, 50), m_white.Get());
  EXPECT_EQ(m_window->EndDraw(), D2DERR_WRONG_STATE);

  // The painter of a paint serves one draw; the next needs a new BindDC.
  EXPECT_EQ(Present(paint, bound), S_OK);
  m_window->BeginDraw();
  EXPECT_EQ(m_window->EndDraw(), D2DERR_WRONG_STATE);
  // A null context, in contrast, is refused by BindDC itself.
  EXPECT_EQ(m_window->BindDC(nullptr, &bound), E_INVALIDARG);
}

TEST_F(Drawing, AnArrangedDeviceLossIsReportedOnceAfterDrawing) {
  Paint paint(50, 50);
  Prepare(paint.Hdc(), {0, 0, 50, 50});
  m_offscreen->BeginDraw();
  m_offscreen->FillRectangle(D2D1::RectF(0, 0, 50, 50), m_white.Get());
  ASSERT_EQ(m_offscreen->EndDraw(), S_OK);

  seam::SetNextDCEndDrawResult(D2DERR_RECREATE_TARGET);
  // An empty pair on the off-screen target neither uses up the arranged result nor erases the
  // white drawn before.
  m_offscreen->BeginDraw();
  EXPECT_EQ(m_offscreen->EndDraw(), S_OK) << "only window targets lose their device";
  EXPECT_EQ(Present(paint, {0, 0, 50, 50}), D2DERR_RECREATE_TARGET);
  // The same call succeeds the second time, so a caller can simply present again after the loss.
  EXPECT_EQ(Present(paint, {0, 0, 50, 50}), S_OK);
  EXPECT_EQ(paint.Finish().pixel(25, 25), kWhite);
}

}  // namespace

TEST_F(Drawing, AnAliasedClipLimitsDrawingToWholeDevicePixels) {
  struct Case {
    qreal density;
    int firstInside;  // device pixel column where the clip's left edge 10.4 goes
    int firstAfter;   // and its right edge 30.3
  };
  const Case cases[] = {
      {1.0, 10, 30},  // 10.4 and 30.3 to the nearest edges, 10 and 30
      {2.0, 21, 61},  // 20.8 and 60.6 device pixels: 21 and 61
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.density);
    Paint paint(100, 20, c.density);
    Prepare(paint.Hdc(), {0, 0, 100, 20});
    m_offscreen->BeginDraw();
    m_offscreen->FillRectangle(D2D1::RectF(0, 0, 100, 20), m_black.Get());
    m_offscreen->PushAxisAlignedClip(D2D1::RectF(10.4f, 0, 30.3f, 20), D2D1_ANTIALIAS_MODE_ALIASED);
    // Clips nest by intersection: this one is wider than the first but starts at y = 5, so
    // together they leave x from 10.4 to 30.3 and y from 5 to 20.
    m_offscreen->PushAxisAlignedClip(D2D1::RectF(0, 5, 100, 20), D2D1_ANTIALIAS_MODE_ALIASED);
    m_offscreen->FillRectangle(D2D1::RectF(0, 0, 100, 20), m_white.Get());
    m_offscreen->PopAxisAlignedClip();
    m_offscreen->PopAxisAlignedClip();
    m_offscreen->FillRectangle(D2D1::RectF(90, 0, 100, 20), m_white.Get());  // no clip left
    ASSERT_EQ(m_offscreen->EndDraw(), S_OK);
    ASSERT_EQ(Present(paint, {0, 0, 100, 20}), S_OK);
    const QImage& canvas = paint.Finish();
    // Client row 10 as a device row, 10 or 20, which lies inside both clips at either density.
    const int row = static_cast<int>(10 * c.density);
    EXPECT_EQ(canvas.pixel(c.firstInside - 1, row), kBlack);
    EXPECT_EQ(canvas.pixel(c.firstInside, row), kWhite);
    EXPECT_EQ(canvas.pixel(c.firstAfter - 1, row), kWhite);
    EXPECT_EQ(canvas.pixel(c.firstAfter, row), kBlack);
    // The device row just above the inner clip, 4 at density 1 and 9 at density 2. Its column is
    // inside the outer clip, so only the inner one can keep it black.
    EXPECT_EQ(canvas.pixel(c.firstInside, static_cast<int>(5 * c.density) - 1), kBlack)
        << "the inner clip narrows the outer one";
    // Device column 95 or 190 in row 0 is outside both clips, so it is white only if both pops
    // took effect.
    EXPECT_EQ(canvas.pixel(static_cast<int>(95 * c.density), 0), kWhite) << "popped";
  }
}

TEST_F(Drawing, UnpairedClipsAndOtherClipModesAreReportedByEndDraw) {
  Paint paint(40, 40);
  Prepare(paint.Hdc(), {0, 0, 40, 40});
  m_offscreen->BeginDraw();
  m_offscreen->PopAxisAlignedClip();
  EXPECT_EQ(m_offscreen->EndDraw(), D2DERR_POP_CALL_DID_NOT_MATCH_PUSH);

  m_offscreen->BeginDraw();
  m_offscreen->PushAxisAlignedClip(D2D1::RectF(0, 0, 1, 1), D2D1_ANTIALIAS_MODE_ALIASED);
  EXPECT_EQ(m_offscreen->EndDraw(), D2DERR_PUSH_POP_UNBALANCED);
  // That clip went with the EndDraw.
  m_offscreen->BeginDraw();
  // Covers the whole target. The probe at (20, 20) at the end is white only if the clip of 1 x 1
  // left open above no longer applies.
  m_offscreen->FillRectangle(D2D1::RectF(0, 0, 40, 40), m_white.Get());
  EXPECT_EQ(m_offscreen->EndDraw(), S_OK);

  m_offscreen->BeginDraw();
  m_offscreen->PushAxisAlignedClip(D2D1::RectF(0, 0, 1, 1), D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  // Pairs the refused push. EndDraw then reports the refused mode and not a pop without a push.
  m_offscreen->PopAxisAlignedClip();
  EXPECT_EQ(m_offscreen->EndDraw(), E_INVALIDARG);
  ASSERT_EQ(Present(paint, {0, 0, 40, 40}), S_OK);
  EXPECT_EQ(paint.Finish().pixel(20, 20), kWhite);
}

TEST_F(Drawing, APaintErasesOnlyWhatAnOpaqueBitmapDoesNotCover) {
  QWidget window;
  window.resize(60, 20);
  const QRgb background = window.palette().window().color().rgb();
  // If the window's own colour were black, the two cases could not be told apart at the probe
  // below.
  ASSERT_NE(background, kBlack);
  struct Case {
    const char* what;
    bool opaque;  // the bitmap was covered whole by an opaque fill
  };
  const Case cases[] = {{"an opaque bitmap", true}, {"a bitmap with transparent pixels", false}};
  for (const Case& c : cases) {
    // The image keeps a pixel ratio of 1, so its pixels are client pixels here although the
    // window's density is 2. Only the top left 60 x 20 of it belongs to the window.
    QImage canvas(120, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Paint::kBackground);  // what an unerased window may hold
    QPainter painter(&canvas);
    // The third member is the region not erased yet, in client pixels. Drawing to the window
    // target takes away from it what the draw has dealt with.
    HDC__ context{&window, &painter, QRegion(0, 0, 60, 20)};
    Prepare(&context, {0, 0, 40, 20});
    m_offscreen->BeginDraw();
    if (c.opaque) m_offscreen->FillRectangle(D2D1::RectF(0, 0, 40, 20), m_black.Get());
    // White covers 10 of the 40 columns, in both cases. In the second case the other 30 columns
    // stay transparent.
    m_offscreen->FillRectangle(D2D1::RectF(0, 0, 10, 20), m_white.Get());
    ASSERT_EQ(m_offscreen->EndDraw(), S_OK);
    ComPtr<ID2D1Bitmap> bitmap;
    ASSERT_EQ(m_offscreen->GetBitmap(bitmap.GetAddressOf()), S_OK);
    const RECT bound{20, 0, 60, 20};
    ASSERT_EQ(m_window->BindDC(&context, &bound), S_OK);
    m_window->BeginDraw();
    m_window->DrawBitmap(bitmap.Get(), nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                         nullptr);
    ASSERT_EQ(m_window->EndDraw(), S_OK);
    painter.end();

    EXPECT_EQ(canvas.pixel(25, 10), kWhite) << c.what;
    // Canvas column 40 is column 20 of the bitmap. There the transparent bitmap must show the
    // window's background and not the grey the canvas was filled with, so the area was erased
    // before the bitmap went over it.
    EXPECT_EQ(canvas.pixel(40, 10), c.opaque ? kBlack : background) << c.what;
    // The presented columns 20 to 59 leave the region whether they were erased or merely covered.
    // What is left is for the rest of the paint to erase.
    EXPECT_EQ(context.unerased, QRegion(0, 0, 20, 20)) << c.what << ": the strip left of it";
  }
}

namespace {

// A bitmap of many small cells in five colours, cells 13 x 11 client
// pixels: a pixel presented one device pixel off lands on the wrong colour
// at every cell's edge.
constexpr int kCellWidth = 13;
constexpr int kCellHeight = 11;
constexpr std::array<QRgb, 5> kCellColours = {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u,
                                              0xFF2040C0u};

// One column on adds 7, which is 2 modulo 5, and one row on adds 3. Neither is 0, so neighbours
// side by side or one above the other differ: cell (0, 0) gives 0, (1, 0) gives 2 and (0, 1) gives
// 3.
int CellColour(int column, int row) { return (column * 7 + row * 3) % 5; }

// Device pixel (x, y) of such a bitmap at `density`.
QRgb CellPixel(int x, int y, qreal density) {
  // Goes from device to client pixels first and then to cells, truncating twice, so x and y must
  // not be negative. At density 2, x = 25 becomes client pixel 12 in column 0, and x = 26 becomes
  // 13 in column 1.
  return kCellColours[static_cast<std::size_t>(CellColour(
      static_cast<int>(x / density) / kCellWidth, static_cast<int>(y / density) / kCellHeight))];
}

// The pixels in `bound` (device pixels) of `canvas` that differ from what
// `expected` gives for them (relative to the bound's corner), outside
// `bound` from `outside`; at most a few, for the message.
std::string Differences(const QImage& canvas, const QRect& bound,
                        const std::function<QRgb(int, int)>& expected, QRgb outside) {
  std::string found;
  int count = 0;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      const QRgb want =
          bound.contains(x, y) ? expected(x - bound.left(), y - bound.top()) : outside;
      // QImage::pixel gives an alpha of 0xFF for a format without alpha, so the same opaque
      // colours can be expected of both canvas formats.
      const QRgb got = canvas.pixel(x, y);
      if (got == want) continue;
      // Each difference is counted but only the first three are described, so a failure over
      // millions of pixels still gives a readable message.
      if (++count <= 3) {
        found += "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(got) +
                 " for " + std::to_string(want) + "; ";
      }
    }
  }
  // An empty string stands for no difference, which is what the tests compare with.
  return count == 0 ? "" : std::to_string(count) + " pixels differ, " + found;
}

// Presenting a bitmap of more than 16 MiB, too large for the caches: the
// path of a whole paint of a large window.
class LargePresentation : public Drawing {
 protected:
  // Fills the off-screen target with the cells.
  void DrawCells() {
    std::array<ComPtr<ID2D1SolidColorBrush>, kCellColours.size()> brushes;
    for (std::size_t i = 0; i < brushes.size(); ++i) {
      // The float components have to round back to the same bytes, because the pixels are later
      // compared exactly.
      const QColor colour(kCellColours[i]);
      ASSERT_EQ(
          m_offscreen->CreateSolidColorBrush(
              D2D1::ColorF(static_cast<float>(colour.redF()), static_cast<float>(colour.greenF()),
                           static_cast<float>(colour.blueF()), 1.0f),
              brushes[i].GetAddressOf()),
          S_OK);
    }
    const D2D1_SIZE_F size = m_offscreen->GetSize();
    const auto width = static_cast<int>(size.width);
    const auto height = static_cast<int>(size.height);
    m_offscreen->BeginDraw();
    // The cells would hide this fill entirely, but it covers the bitmap whole with one opaque
    // fill, as in the opaque case of the erasing test.
    m_offscreen->FillRectangle(D2D1::RectF(0, 0, size.width, size.height), m_black.Get());
    // Goes on until the target is covered, so the last cells may stick out and are cut off. A
    // height of 2050 takes 187 rows, the last of which starts at 2046.
    for (int row = 0; row * kCellHeight < height; ++row) {
      for (int column = 0; column * kCellWidth < width; ++column) {
        const auto x = static_cast<float>(column * kCellWidth);
        const auto y = static_cast<float>(row * kCellHeight);
        m_offscreen->FillRectangle(
            D2D1::RectF(x, y, x + kCellWidth, y + kCellHeight),
            brushes[static_cast<std::size_t>(CellColour(column, row))].Get());
      }
    }
    ASSERT_EQ(m_offscreen->EndDraw(), S_OK);
  }

  // Presents the off-screen pixels in `bound` of the paint `hdc` names.
  HRESULT PresentInto(HDC hdc, RECT bound) {
    ComPtr<ID2D1Bitmap> bitmap;
    EXPECT_EQ(m_offscreen->GetBitmap(bitmap.GetAddressOf()), S_OK);
    EXPECT_EQ(m_window->BindDC(hdc, &bound), S_OK);
    m_window->BeginDraw();
    m_window->DrawBitmap(bitmap.Get(), nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                         nullptr);
    return m_window->EndDraw();
  }
};

TEST_F(LargePresentation, IsCopiedPixelForPixelIntoTheClippedCanvas) {
  struct Case {
    const char* what;
    qreal density;
    QImage::Format format;  // of the canvas
  };
  // At density 1 the bitmap takes 2100 * 2050 * 4 = 17,220,000 bytes, just above 16 MiB
  // (16,777,216), so smaller bounds would no longer test the large path.
  const Case cases[] = {
      {"one device pixel per client pixel", 1.0, QImage::Format_ARGB32_Premultiplied},
      {"two device pixels per client pixel", 2.0, QImage::Format_ARGB32_Premultiplied},
      {"an opaque canvas", 1.0, QImage::Format_RGB32},
  };
  // At an odd place, so that no row starts on an aligned address; the
  // caller's clip (a paint's region) leaves a hole in it.
  const RECT bound{37, 3, 37 + 2100, 3 + 2050};
  // In client pixels of the canvas, not of the bitmap, and wholly inside the bound rectangle. It
  // therefore interrupts rows that have presented pixels on both sides.
  const QRect hole(400, 300, 200, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Larger than the bound rectangle, which ends at 2137 x 2053. The margin left on all four
    // sides shows any pixel written past an edge.
    QImage canvas(static_cast<int>(2200 * c.density), static_cast<int>(2060 * c.density), c.format);
    canvas.setDevicePixelRatio(c.density);
    canvas.fill(Paint::kBackground);
    QPainter painter(&canvas);
    painter.setClipRegion(QRegion(0, 0, 2200, 2060) - hole);
    // There is no window, so the density of the off-screen target comes from the painter's device,
    // the canvas.
    HDC__ context{nullptr, &painter};
    Prepare(&context, bound);
    DrawCells();
    ASSERT_EQ(PresentInto(&context, bound), S_OK);
    painter.end();

    // The bound rectangle in device pixels: at density 2 its corner is (74, 6) and its size 4200 x
    // 4100.
    const QRect device(static_cast<int>(bound.left * c.density),
                       static_cast<int>(bound.top * c.density),
                       static_cast<int>((bound.right - bound.left) * c.density),
                       static_cast<int>((bound.bottom - bound.top) * c.density));
    const QRect holeDevice(
        static_cast<int>(hole.left() * c.density), static_cast<int>(hole.top() * c.density),
        static_cast<int>(hole.width() * c.density), static_cast<int>(hole.height() * c.density));
    EXPECT_EQ(Differences(
                  canvas, device,
                  [&](int x, int y) {
                    // Differences passes positions relative to the bound's corner while the hole
                    // is placed on the canvas, so the corner is added back before the test.
                    return holeDevice.contains(x + device.left(), y + device.top())
                               ? Paint::kBackground
                               : CellPixel(x, y, c.density);
                  },
                  Paint::kBackground),
              "");
  }
}

// A child window that presents the off-screen target in its paints.
class PresentingWindow final : public QWidget {
 public:
  PresentingWindow(QWidget& parent, ID2D1DCRenderTarget& target, ID2D1Bitmap& bitmap, RECT bound)
      : QWidget(&parent), m_target(target), m_bitmap(bitmap), m_bound(bound) {
    // Tells Qt not to fill the background before paintEvent, so the presented bitmap is the only
    // thing the child paints.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // Starts as a failure, so a paint that never ran cannot be taken for a successful one.
  HRESULT last = E_FAIL;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    // Hands on the region of this paint event as still unerased. The painter of a paint event is
    // clipped to that same region, which is what limits the presentation.
    HDC__ context{this, &painter, event->region()};
    last = m_target.BindDC(&context, &m_bound);
    if (FAILED(last)) return;
    m_target.BeginDraw();
    m_target.DrawBitmap(&m_bitmap, nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    last = m_target.EndDraw();
  }

 private:
  // The target and the bitmap are borrowed and have to outlive the window, which may be painted at
  // any time while it is shown.
  ID2D1DCRenderTarget& m_target;
  ID2D1Bitmap& m_bitmap;
  RECT m_bound;
};

TEST_F(LargePresentation, ReachesOnlyTheRepaintedPartOfAWindow) {
  QWidget top;
  top.resize(1160, 1060);
  const RECT bound{0, 0, 1100, 1000};
  {
    HDC__ client{&top, nullptr};
    // Serves only to give the off-screen target its size and the window's density: 2200 x 2000
    // device pixels, or 17,600,000 bytes. The child binds its own context before it draws, so this
    // one can go.
    Prepare(&client, bound);
  }
  DrawCells();
  ComPtr<ID2D1Bitmap> bitmap;
  ASSERT_EQ(m_offscreen->GetBitmap(bitmap.GetAddressOf()), S_OK);
  // Declared after its parent and the bitmap, and so destroyed before them. It takes itself off
  // the parent's list of children, which keeps the parent from deleting a local object.
  PresentingWindow child(top, *m_window.Get(), *bitmap.Get(), bound);
  child.setGeometry(31, 17, 1100, 1000);  // inside the top window's backing store
  top.show();
  const QDeadlineTimer deadline(5000);
  // Showing a window is asynchronous, and the native window handle may not exist at first. Events
  // are processed until the window is exposed or five seconds have passed.
  while (!deadline.hasExpired() &&
         (top.windowHandle() == nullptr || !top.windowHandle()->isExposed()))
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(top.windowHandle()->isExposed());
  const qreal density = child.devicePixelRatioF();
  // The rectangle of kept pixels further down is scaled by a plain 2, so another density would
  // make its check meaningless.
  ASSERT_EQ(density, 2.0);

  const auto shown = [&top, &child, density] {
    // The cast is unchecked and relies on the backing store painting on a QImage.
    const auto* pixels = static_cast<const QImage*>(top.backingStore()->paintDevice());
    // The child's corner (31, 17) becomes device pixel (62, 34) of the top window's store. The
    // copy keeps the result independent of later paints.
    const QPoint at = child.mapTo(&top, QPoint(0, 0)) * density;
    return pixels->copy(QRect(at, child.size() * density));
  };
  // Unlike update(), repaint() paints before it returns, so the result and the pixels can be read
  // straight away.
  child.repaint();
  ASSERT_EQ(child.last, S_OK);
  const QRect whole(QPoint(0, 0), child.size() * density);
  EXPECT_EQ(Differences(
                shown(), whole, [density](int x, int y) { return CellPixel(x, y, density); }, 0),
            "");

  // Drawn white off-screen, then repainted around a square: the square keeps the cells.
  m_offscreen->BeginDraw();
  // The bitmap was taken before this fill but shares the target's pixels, so the child presents
  // white without being given a new one.
  m_offscreen->FillRectangle(D2D1::RectF(0, 0, 1100, 1000), m_white.Get());
  ASSERT_EQ(m_offscreen->EndDraw(), S_OK);
  const QRect kept(300, 200, 100, 60);
  // The child's paint still draws the whole bitmap. Only the region of the event keeps the white
  // out of the square.
  child.repaint(QRegion(child.rect()) - kept);
  ASSERT_EQ(child.last, S_OK);
  // The square in device pixels: corner (600, 400), size 200 x 120.
  const QRect keptDevice(kept.topLeft() * 2, kept.size() * 2);
  EXPECT_EQ(Differences(
                shown(), whole,
                [&](int x, int y) {
                  return keptDevice.contains(x, y) ? CellPixel(x, y, density) : kWhite;
                },
                0),
            "");
}

}  // namespace
