// Tests of the text calls: making factories and formats, their failures and
// lifetimes, and strings drawn into a rectangle, aligned and sharp.
#include "platform/dwrite.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/comptr.h"
#include "platform/d2d1.h"
#include "platform/private/paint_context.h"
#include "platform/testing/drawing.h"

namespace {

// Twice as many device pixels as client pixels, as on a dense screen.
[[maybe_unused]] const bool kDoubleDensity = qputenv("QT_SCALE_FACTOR", "2");

using Kind = platform::seams::DrawingKind;
namespace seam = platform::seams;

// The glyph measures expected below, such as a digit height of 0.73 of the size, hold for this
// family. Another font needs other numbers.
constexpr const WCHAR* kFamily = L"DejaVu Sans";

// Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
// After a failure the caller gets an empty pointer.
ComPtr<IDWriteFactory> MakeWriteFactory() {
  ComPtr<IDWriteFactory> factory;
  EXPECT_EQ(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, factory.GetAddressOf()), S_OK);
  return factory;
}

// Size is in client pixels. With `centred` the text is centred both ways, otherwise the format
// keeps its defaults, leading and near. The factory must not be null. The format is tested before
// use, so that a failed creation is reported and not followed by a crash.
ComPtr<IDWriteTextFormat> MakeFormat(IDWriteFactory* factory, float size, bool centred) {
  ComPtr<IDWriteTextFormat> format;
  EXPECT_EQ(factory->CreateTextFormat(kFamily, nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                      DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, size,
                                      L"en-us", format.GetAddressOf()),
            S_OK);
  if (centred && format) {
    EXPECT_EQ(format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER), S_OK);
    EXPECT_EQ(format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER), S_OK);
  }
  return format;
}

TEST(DWrite, ConstantsHaveTheirRealValues) {
  // Other tests cast bare numbers to these types for values the layer does not offer, and those
  // casts mean what they say only while this numbering holds. Centre is 2, not 1, in both
  // alignments, because 1 is trailing or far.
  EXPECT_EQ(DWRITE_FACTORY_TYPE_SHARED, 0u);
  EXPECT_EQ(DWRITE_FONT_WEIGHT_NORMAL, 400u);
  EXPECT_EQ(DWRITE_FONT_STYLE_NORMAL, 0u);
  EXPECT_EQ(DWRITE_FONT_STRETCH_NORMAL, 5u);
  EXPECT_EQ(DWRITE_TEXT_ALIGNMENT_LEADING, 0u);
  EXPECT_EQ(DWRITE_TEXT_ALIGNMENT_CENTER, 2u);
  EXPECT_EQ(DWRITE_PARAGRAPH_ALIGNMENT_NEAR, 0u);
  EXPECT_EQ(DWRITE_PARAGRAPH_ALIGNMENT_CENTER, 2u);
  EXPECT_EQ(DWRITE_MEASURING_MODE_NATURAL, 0u);
  EXPECT_EQ(D2D1_DRAW_TEXT_OPTIONS_NONE, 0u);
}

TEST(DWrite, FormatsAreMadeOnlyWithTheOfferedArguments) {
  // The defaults make a valid call. Each case changes one argument, so a wrong result points at
  // that argument.
  struct Args {
    const WCHAR* family = kFamily;
    bool collection = false;
    DWRITE_FONT_WEIGHT weight = DWRITE_FONT_WEIGHT_NORMAL;
    DWRITE_FONT_STYLE style = DWRITE_FONT_STYLE_NORMAL;
    DWRITE_FONT_STRETCH stretch = DWRITE_FONT_STRETCH_NORMAL;
    float size = 12.0f;
    const WCHAR* locale = L"en-us";
  };
  // Takes a fresh set of defaults, lets the lambda change it and returns it, so no change leaks
  // from one case into the next.
  const auto with = [](auto change) {
    Args a;
    change(a);
    return a;
  };
  struct Case {
    const char* what;
    Args args;
    HRESULT expected;
  };
  // Only a missing family name is an error; an unknown one is accepted. The size that is not a
  // number needs its own case because every ordered comparison with it is false, so a plain test
  // for `size <= 0` would let it through.
  const Case cases[] = {
      {"the program's arguments", Args{}, S_OK},
      {"a family the system lacks: drawn in another", with([](Args& a) { a.family = L"Nowhere"; }),
       S_OK},
      {"a fractional size", with([](Args& a) { a.size = 8.4f; }), S_OK},
      {"no family", with([](Args& a) { a.family = nullptr; }), E_INVALIDARG},
      {"a collection of its own", with([](Args& a) { a.collection = true; }), E_INVALIDARG},
      {"bold", with([](Args& a) { a.weight = static_cast<DWRITE_FONT_WEIGHT>(700); }),
       E_INVALIDARG},
      {"italic", with([](Args& a) { a.style = static_cast<DWRITE_FONT_STYLE>(2); }), E_INVALIDARG},
      {"condensed", with([](Args& a) { a.stretch = static_cast<DWRITE_FONT_STRETCH>(3); }),
       E_INVALIDARG},
      {"size 0", with([](Args& a) { a.size = 0.0f; }), E_INVALIDARG},
      {"a negative size", with([](Args& a) { a.size = -4.0f; }), E_INVALIDARG},
      {"no number", with([](Args& a) { a.size = std::numeric_limits<float>::quiet_NaN(); }),
       E_INVALIDARG},
      {"no locale", with([](Args& a) { a.locale = nullptr; }), E_INVALIDARG},
  };
  ComPtr<IDWriteFactory> factory = MakeWriteFactory();
  // Only its address is used, as a pointer that is not null. The object behind it is no
  // collection, so CreateTextFormat has to refuse the argument without calling through it.
  int stand = 0;  // stands for a collection, which cannot be made here
  for (const Case& c : cases) {
    ComPtr<IDWriteTextFormat> format;
    const Args& a = c.args;
    IDWriteFontCollection* collection =
        a.collection ? reinterpret_cast<IDWriteFontCollection*>(&stand) : nullptr;
    EXPECT_EQ(factory->CreateTextFormat(a.family, collection, a.weight, a.style, a.stretch, a.size,
                                        a.locale, format.GetAddressOf()),
              c.expected)
        << c.what;
    // The pointer must be set exactly when the call succeeds. It is new in each round, so an
    // earlier format cannot hide a failure.
    EXPECT_EQ(static_cast<bool>(format), c.expected == S_OK) << c.what;
  }

  ComPtr<IDWriteFactory> isolated;
  // 1 is the isolated factory type, which is refused and leaves the pointer empty.
  EXPECT_EQ(DWriteCreateFactory(static_cast<DWRITE_FACTORY_TYPE>(1), isolated.GetAddressOf()),
            E_INVALIDARG);
  EXPECT_FALSE(isolated);

  ComPtr<IDWriteTextFormat> format = MakeFormat(factory.Get(), 12.0f, false);
  EXPECT_EQ(format->SetTextAlignment(static_cast<DWRITE_TEXT_ALIGNMENT>(3)), E_INVALIDARG)
      << "justified";
  EXPECT_EQ(format->SetParagraphAlignment(static_cast<DWRITE_PARAGRAPH_ALIGNMENT>(1)), E_INVALIDARG)
      << "far";
  // A refused value does not spoil the format: an offered one is still accepted afterwards.
  EXPECT_EQ(format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING), S_OK);
}

TEST(DWrite, ArrangedFailuresReturnTheirResultAndObjectsLiveUntilTheirLastRelease) {
  seam::ResetDrawing();
  // Live counts are compared with these starting values, so objects that exist before the test do
  // not disturb it. The creation counts are compared with plain numbers, which relies on the reset
  // above.
  const int liveFactories = seam::LiveCount(Kind::WriteFactory);
  const int liveFormats = seam::LiveCount(Kind::TextFormat);

  // Without a number the failure strikes the next creation and is then used up: MakeWriteFactory
  // below succeeds with no further reset.
  seam::FailCreation(Kind::WriteFactory, E_OUTOFMEMORY);
  ComPtr<IDWriteFactory> none;
  EXPECT_EQ(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, none.GetAddressOf()), E_OUTOFMEMORY);
  EXPECT_FALSE(none);
  {
    // The block ends the life of the factory and the formats, so that the checks after it see only
    // what failed to be released.
    ComPtr<IDWriteFactory> factory = MakeWriteFactory();
    // The second format from now fails; the ones around it are made.
    seam::FailCreation(Kind::TextFormat, E_FAIL, 2);
    std::vector<HRESULT> results;
    // Sized in advance, so each creation writes into its own slot and the failed one leaves the
    // middle slot empty.
    std::vector<ComPtr<IDWriteTextFormat>> formats(3);
    for (ComPtr<IDWriteTextFormat>& format : formats) {
      results.push_back(factory->CreateTextFormat(
          kFamily, nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
          DWRITE_FONT_STRETCH_NORMAL, 10.0f, L"en-us", format.GetAddressOf()));
      EXPECT_EQ(static_cast<bool>(format), results.back() == S_OK);
    }
    EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, E_FAIL, S_OK}));
    // Three calls but two creations: a call that was made to fail is not counted.
    EXPECT_EQ(seam::CreationCount(Kind::TextFormat), 2);

    // Formats do not hold their factory: each goes with its holder.
    factory.Reset();
    // The factory is gone although two formats live on, so a format holds no reference to it.
    EXPECT_EQ(seam::LiveCount(Kind::WriteFactory), liveFactories);
    EXPECT_EQ(seam::LiveCount(Kind::TextFormat), liveFormats + 2);
    // A second reference to the first format. Resetting the original then leaves the count at two
    // more than at the start, since `shared` still holds the object.
    ComPtr<IDWriteTextFormat> shared = formats[0];
    formats[0].Reset();
    EXPECT_EQ(seam::LiveCount(Kind::TextFormat), liveFormats + 2);
  }
  EXPECT_EQ(seam::LiveCount(Kind::TextFormat), liveFormats);
  // One creation, from MakeWriteFactory. The failed attempt at the start is not counted.
  EXPECT_EQ(seam::CreationCount(Kind::WriteFactory), 1);
}

// Opaque black, equal to what QImage::pixel returns where the black fill was presented and no text
// was drawn over it.
constexpr QRgb kBackground = 0xFF000000u;

// Strings drawn off-screen and presented into a canvas of client size
// 120 x 60 at `density`, white on black.
class Text : public ::testing::Test {
 protected:
  static constexpr int kWidth = 120;
  static constexpr int kHeight = 60;

  // Makes only what does not depend on the density. The window target is bound to a canvas in
  // Drawn, since each drawing has a canvas of its own. A failed ASSERT here keeps the test body
  // from running with empty pointers.
  void SetUp() override {
    seam::ResetDrawing();
    D2D1_FACTORY_OPTIONS options;
    ASSERT_EQ(
        D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, options, m_factory.GetAddressOf()),
        S_OK);
    const D2D1_RENDER_TARGET_PROPERTIES properties = D2D1::RenderTargetProperties();
    ASSERT_EQ(m_factory->CreateDCRenderTarget(&properties, m_window.GetAddressOf()), S_OK);
    m_writeFactory = MakeWriteFactory();
  }

  // Draws with `draw` on the off-screen target (black first) and returns
  // the presented canvas, in device pixels.
  template <class Draw>
  QImage Drawn(qreal density, Draw draw, HRESULT* drawResult = nullptr) {
    // Sized in device pixels: 240 x 120 at density 2. With the pixel ratio set next, the painter
    // still works in client coordinates, 120 x 60.
    QImage canvas(static_cast<int>(kWidth * density), static_cast<int>(kHeight * density),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(density);
    // Grey is neither background nor text. Any pixel that the final bitmap does not cover is
    // counted as ink and so spoils the measurements.
    canvas.fill(Qt::gray);
    QPainter painter(&canvas);
    // Stands in for a window's device context. The target paints through this painter, so both
    // must live until the window target's EndDraw.
    HDC__ context;
    context.painter = &painter;
    const RECT bound{0, 0, kWidth, kHeight};
    // Bound before the off-screen target is made, because that target takes its size and density
    // from the bound one.
    EXPECT_EQ(m_window->BindDC(&context, &bound), S_OK);
    ComPtr<ID2D1BitmapRenderTarget> offscreen;
    EXPECT_EQ(m_window->CreateCompatibleRenderTarget(offscreen.GetAddressOf()), S_OK);
    ComPtr<ID2D1SolidColorBrush> black, white;
    EXPECT_EQ(offscreen->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0), black.GetAddressOf()), S_OK);
    EXPECT_EQ(offscreen->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1), white.GetAddressOf()), S_OK);
    ComPtr<ID2D1Bitmap> bitmap;
    // The bitmap is the target's own surface and no snapshot: it is fetched before anything is
    // drawn and still shows the finished drawing when presented below.
    EXPECT_EQ(offscreen->GetBitmap(bitmap.GetAddressOf()), S_OK);

    offscreen->BeginDraw();
    offscreen->FillRectangle(D2D1::RectF(0, 0, kWidth, kHeight), black.Get());
    draw(*offscreen.Get(), white.Get());
    // Drawing calls return nothing. An error in one of them is kept until EndDraw, which is why a
    // test gets its result from here.
    const HRESULT hr = offscreen->EndDraw();
    // A caller that passes no pointer expects success. One that passes a pointer judges the result
    // itself.
    if (drawResult != nullptr) {
      *drawResult = hr;
    } else {
      EXPECT_EQ(hr, S_OK);
    }
    EXPECT_EQ(m_window->BindDC(&context, &bound), S_OK);
    m_window->BeginDraw();
    m_window->DrawBitmap(bitmap.Get());
    EXPECT_EQ(m_window->EndDraw(), S_OK);
    // The painter has to let go of the canvas before the image is handed to the caller.
    painter.end();
    return canvas;
  }

  // The bounds of the pixels that are not black, in device pixels.
  struct Ink {
    int count = 0;
    // The limits start inside out, so the first inked pixel sets all four. If `count` is 0 they
    // mean nothing and must not be used.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    // `right` and `bottom` are the last inked pixels, hence the 1: columns 118 to 121 have their
    // centre at (118 + 121 + 1) / 2 = 120, the boundary between the middle two.
    double CentreX() const { return (left + right + 1) / 2.0; }
    double CentreY() const { return (top + bottom + 1) / 2.0; }
  };
  static Ink InkOf(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // The soft grey edge of a glyph counts as ink too, so the bounds may lie a pixel outside
        // its solid part. The tolerances in the tests allow for this.
        if (image.pixel(x, y) != kBackground) {
          ++ink.count;
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
      }
    }
    return ink;
  }

  ComPtr<ID2D1Factory> m_factory;
  ComPtr<ID2D1DCRenderTarget> m_window;
  ComPtr<IDWriteFactory> m_writeFactory;
};

TEST_F(Text, AStringIsCentredInItsRectangleAtTheFormatsSize) {
  const ComPtr<IDWriteTextFormat> centred = MakeFormat(m_writeFactory.Get(), 20.0f, true);
  const ComPtr<IDWriteTextFormat> leading = MakeFormat(m_writeFactory.Get(), 20.0f, false);
  const D2D1_RECT_F box = D2D1::RectF(20, 10, 100, 50);  // centre (60, 30)
  // Builds the function that Drawn calls later. The inner lambda copies its values, because the
  // parameters of `draw` are gone by then.
  const auto draw = [&box](IDWriteTextFormat* format, const WCHAR* text, UINT32 length) {
    return [=](ID2D1RenderTarget& target, ID2D1Brush* brush) {
      target.DrawText(text, length, format, &box, brush);
    };
  };

  // The rectangle is in client pixels and the measured ink in device pixels, so expected values
  // carry a factor of 2: the centre (60, 30) is found at (120, 60).
  const Ink eight = InkOf(Drawn(2.0, draw(centred.Get(), L"8", 1)));
  EXPECT_NEAR(eight.CentreX(), 2 * 60.0, 2.0);
  EXPECT_NEAR(eight.CentreY(), 2 * 30.0, 2.0);
  // A digit of DejaVu Sans is 0.73 of the font's size high.
  EXPECT_NEAR(eight.bottom - eight.top + 1, 2 * 0.73 * 20.0, 3.0);

  const Ink both = InkOf(Drawn(2.0, draw(centred.Get(), L"88", 2)));
  EXPECT_NEAR(both.CentreX(), 2 * 60.0, 2.0) << "two digits, centred too";
  // More than double, since the pair also spans the gap between the two digits.
  EXPECT_GT(both.right - both.left, 2 * (eight.right - eight.left));
  // The text has two characters but the length says one, so the drawing must match the single
  // digit pixel for pixel in number.
  const Ink first = InkOf(Drawn(2.0, draw(centred.Get(), L"88", 1)));
  EXPECT_EQ(first.count, eight.count) << "only `length` characters";

  // A new format starts at the top left of the rectangle.
  const Ink topLeft = InkOf(Drawn(2.0, draw(leading.Get(), L"8", 1)));
  // Allows for the blank space that belongs to the glyph. The left edge may be up to 4 device
  // pixels from 40, and the top must lie between 20 and 32.
  EXPECT_NEAR(topLeft.left, 2 * 20.0, 2 * 0.1 * 20.0);
  EXPECT_GT(topLeft.top, 2 * 10);
  EXPECT_LT(topLeft.top, 2 * (10 + 0.3 * 20.0));

  // Not clipped to the rectangle: three digits overflow a small one.
  const D2D1_RECT_F small = D2D1::RectF(55, 25, 65, 35);
  const Ink wide = InkOf(Drawn(2.0, [&](ID2D1RenderTarget& target, ID2D1Brush* brush) {
    target.DrawText(L"888", 3, centred.Get(), &small, brush);
  }));
  EXPECT_LT(wide.left, 2 * 55);
  EXPECT_GT(wide.right, 2 * 65);
  EXPECT_NEAR(wide.CentreX(), 2 * 60.0, 2.0);
}

TEST_F(Text, TextIsDrawnAtTheDevicePixelsOfADenseScreen) {
  const ComPtr<IDWriteTextFormat> format = MakeFormat(m_writeFactory.Get(), 14.0f, true);
  const D2D1_RECT_F box = D2D1::RectF(0, 0, kWidth, kHeight);
  const auto draw = [&](ID2D1RenderTarget& target, ID2D1Brush* brush) {
    target.DrawText(L"253", 3, format.Get(), &box, brush);
  };
  // The format asks for 14 pixels and the density doubles it, so properly drawn glyphs have the
  // size of a 28 pixel font.
  const QImage dense = Drawn(2.0, draw);
  ASSERT_EQ(dense.width(), 2 * kWidth);

  // Sharp text is what Qt draws at 28 device pixels directly; blurred text
  // is the same string drawn at 14 pixels and scaled up.
  QImage sharp(dense.size(), QImage::Format_ARGB32_Premultiplied);
  sharp.fill(Qt::black);
  {
    QPainter painter(&sharp);
    QFont font(QString::fromWCharArray(kFamily));
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 2 * kWidth, 2 * kHeight), Qt::AlignCenter, QStringLiteral("253"));
  }
  const QImage blurred =
      Drawn(1.0, draw).scaled(dense.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Adds up the differences of the red channel alone, which is enough for white text on black.
  // Both images must have the same size, as the loops take their limits from the first.
  const auto distance = [](const QImage& a, const QImage& b) {
    long total = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x)
        total += std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y)));
    }
    return total;
  };
  const long fromSharp = distance(dense, sharp);
  const long fromBlurred = distance(blurred, sharp);
  // Not an exact match, since the two ways of drawing may place or smooth glyphs slightly
  // differently. The factor of 4 asks that the result be clearly nearer to the sharp text than to
  // the scaled one.
  EXPECT_LT(fromSharp * 4, fromBlurred) << fromSharp << " against " << fromBlurred;
}

TEST_F(Text, BadTextCallsAreReportedByEndDraw) {
  const ComPtr<IDWriteTextFormat> format = MakeFormat(m_writeFactory.Get(), 12.0f, true);
  const D2D1_RECT_F box = D2D1::RectF(0, 0, 50, 20);
  using Draw = void (*)(ID2D1RenderTarget&, ID2D1Brush*, IDWriteTextFormat*, const D2D1_RECT_F*);
  // The function gets everything as parameters, so lambdas without captures fit a plain pointer.
  // Each case leaves out or replaces one argument.
  struct Case {
    const char* what;
    Draw draw;
    HRESULT expected;
  };
  const Case cases[] = {
      {"no format",
       [](ID2D1RenderTarget& t, ID2D1Brush* b, IDWriteTextFormat*, const D2D1_RECT_F* r) {
         t.DrawText(L"1", 1, nullptr, r, b);
       },
       E_INVALIDARG},
      {"no rectangle",
       [](ID2D1RenderTarget& t, ID2D1Brush* b, IDWriteTextFormat* f, const D2D1_RECT_F*) {
         t.DrawText(L"1", 1, f, nullptr, b);
       },
       E_INVALIDARG},
      {"no brush",
       [](ID2D1RenderTarget& t, ID2D1Brush*, IDWriteTextFormat* f, const D2D1_RECT_F* r) {
         t.DrawText(L"1", 1, f, r, nullptr);
       },
       E_INVALIDARG},
      {"a null string of some length",
       [](ID2D1RenderTarget& t, ID2D1Brush* b, IDWriteTextFormat* f, const D2D1_RECT_F* r) {
         t.DrawText(nullptr, 2, f, r, b);
       },
       E_INVALIDARG},
      {"options not offered",
       [](ID2D1RenderTarget& t, ID2D1Brush* b, IDWriteTextFormat* f, const D2D1_RECT_F* r) {
         t.DrawText(L"1", 1, f, r, b, static_cast<D2D1_DRAW_TEXT_OPTIONS>(2));
       },
       E_INVALIDARG},
      {"an empty string draws nothing, and is no failure",
       [](ID2D1RenderTarget& t, ID2D1Brush* b, IDWriteTextFormat* f, const D2D1_RECT_F* r) {
         // A null string is accepted only because the length is 0. With length 2 the same pointer
         // is an error above.
         t.DrawText(nullptr, 0, f, r, b);
       },
       S_OK},
  };
  for (const Case& c : cases) {
    HRESULT result = S_OK;
    const QImage image = Drawn(
        2.0,
        [&](ID2D1RenderTarget& target, ID2D1Brush* brush) {
          c.draw(target, brush, format.Get(), &box);
        },
        &result);
    EXPECT_EQ(result, c.expected) << c.what;
    // This also shows that the black fill made before the bad call is still presented. Otherwise
    // the grey canvas would count as ink.
    EXPECT_EQ(InkOf(image).count, 0) << c.what << ": nothing drawn";
  }

  // Outside BeginDraw and EndDraw.
  Drawn(2.0, [&](ID2D1RenderTarget& target, ID2D1Brush* brush) {
    // Closes the drawing that Drawn opened, so that DrawText comes outside any pair. The next
    // EndDraw has to report the wrong state.
    target.EndDraw();
    target.DrawText(L"1", 1, format.Get(), &box, brush);
    EXPECT_EQ(target.EndDraw(), D2DERR_WRONG_STATE);
    // Opens the target again for Drawn, whose own EndDraw must then succeed. The earlier error is
    // therefore not carried into a new drawing.
    target.BeginDraw();
  });
}

TEST_F(Text, TargetsReportTheirSizeInClientAndDevicePixels) {
  // The drawing is only a way to get a bound target at density 2; the image returned is ignored.
  Drawn(2.0, [&](ID2D1RenderTarget& target, ID2D1Brush*) {
    const D2D1_SIZE_F size = target.GetSize();
    const D2D1_SIZE_U pixels = target.GetPixelSize();
    EXPECT_EQ(size.width, kWidth);
    EXPECT_EQ(size.height, kHeight);
    EXPECT_EQ(pixels.width, 2u * kWidth);
    EXPECT_EQ(pixels.height, 2u * kHeight);
  });
  // Drawn has returned, so the painter and its context no longer exist. The target has to answer
  // from the size and density it kept at the last BindDC.
  EXPECT_EQ(m_window->GetSize().width, kWidth) << "the window target, as bound";
  EXPECT_EQ(m_window->GetPixelSize().height, 2u * kHeight);
}

}  // namespace
