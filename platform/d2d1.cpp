// The drawing interfaces on Qt: the off-screen target paints with QPainter
// into a premultiplied ARGB image at the screen's pixel density, and the
// window target paints with the painter of the paint in progress, moved to and
// clipped by the rectangle it is bound to; a large opaque bitmap it presents
// is copied into the window's pixels directly.
#include "platform/d2d1.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>  // _mm_stream_si128
#include <xmmintrin.h>  // _mm_prefetch, _mm_sfence
#endif

#include "platform/private/counted.h"
#include "platform/private/d2d_ledger.h"
#include "platform/private/paint_context.h"
#include "platform/private/text_format.h"

namespace platform {
namespace {

using d2d_ledger::Kind;

class SolidColorBrush final : public Counted<ID2D1SolidColorBrush, Kind::SolidColorBrush> {
 public:
  explicit SolidColorBrush(const D2D1_COLOR_F& color) : m_color(color) {}
  D2D1_COLOR_F GetColor() const override { return m_color; }

 private:
  D2D1_COLOR_F m_color;
};

// The pixels of a bitmap target. Opaque once an opaque fill has covered
// them all: drawing over opaque pixels leaves them opaque.
struct TargetPixels {
  QImage image;
  bool opaque = false;
};

// Shares the pixels of the target it came from.
class Bitmap final : public Counted<ID2D1Bitmap, Kind::Bitmap> {
 public:
  explicit Bitmap(std::shared_ptr<const TargetPixels> pixels) : m_pixels(std::move(pixels)) {}
  const QImage& Pixels() const { return m_pixels->image; }
  bool Opaque() const { return m_pixels->opaque; }

 private:
  std::shared_ptr<const TargetPixels> m_pixels;
};

QColor ToQColor(const D2D1_COLOR_F& c) {
  const auto unit = [](float v) { return std::clamp(static_cast<double>(v), 0.0, 1.0); };
  return QColor::fromRgbF(static_cast<float>(unit(c.r)), static_cast<float>(unit(c.g)),
                          static_cast<float>(unit(c.b)), static_cast<float>(unit(c.a)));
}

QRectF ToQRectF(const D2D1_RECT_F& r) {
  return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

bool IsUpright(const D2D1_RECT_F& r) { return r.right >= r.left && r.bottom >= r.top; }

// Pixels needed to cover `logical` client pixels at density `dpr`.
int DevicePixels(int logical, qreal dpr) {
  return static_cast<int>(std::ceil(static_cast<qreal>(logical) * dpr - 1e-6));
}

// Opaque pixels copied in one draw from this many bytes on go straight to
// memory. Source and copy together then outgrow a processor's last cache:
// storing through the caches would only push out what the rest of the paint
// needs, and make each store read its line from memory first. Below it the
// caches keep both, and a copy through them is the quicker.
constexpr qsizetype kStreamedBytes = qsizetype{16} << 20;

// Copies `bytes` from `from` to `to`, storing past the caches and reading
// without keeping what is read, where the processor offers it; the caller
// fences the stores once it is done.
void StreamCopy(uchar* to, const uchar* from, std::size_t bytes) {
#if defined(__SSE2__)
  constexpr std::size_t kBlock = 16;
  const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(to) % kBlock;
  const std::size_t head = misaligned == 0 ? 0 : std::min(kBlock - misaligned, bytes);
  std::memcpy(to, from, head);
  to += head;
  from += head;
  bytes -= head;
  for (; bytes >= 4 * kBlock; bytes -= 4 * kBlock, to += 4 * kBlock, from += 4 * kBlock) {
    // Well ahead of the reads, brought in without settling in the caches.
    _mm_prefetch(reinterpret_cast<const char*>(from + 1024), _MM_HINT_NTA);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + kBlock));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * kBlock));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * kBlock));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + kBlock), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 2 * kBlock), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 3 * kBlock), d);
  }
#endif
  std::memcpy(to, from, bytes);
}

bool IsWhole(qreal v) { return std::abs(v - std::round(v)) < 1e-6; }

// Draws `source` (image pixels) of the opaque `image` at `destination`
// exactly as the painter would when each pixel lands on one device pixel
// (opaque over whatever was there: a copy), by copying the pixels into the
// painter's own image, past the caches. Only for a raster painter on a
// 32-bit image, at full opacity, moved and scaled to whole device pixels,
// and clipped by rectangles or not at all (the window target's painters
// are), when the copy is large; false, with nothing drawn, for anything else.
bool CopyOpaque(QPainter& painter, const QImage& image, const QRectF& destination,
                const QRectF& source) {
  // What is copied lies within `source`: a small one needs no more looking at.
  if (source.width() * source.height() * 4 < static_cast<qreal>(kStreamedBytes)) return false;
  QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return false;
  QPaintDevice* device = engine->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return false;
  const auto& target = *static_cast<const QImage*>(device);
  // Not into the pixels it copies from: the copy does not allow for overlap.
  const auto targetStart = reinterpret_cast<std::uintptr_t>(target.constBits());
  const auto imageStart = reinterpret_cast<std::uintptr_t>(image.constBits());
  if (targetStart < imageStart + static_cast<std::uintptr_t>(image.sizeInBytes()) &&
      imageStart < targetStart + static_cast<std::uintptr_t>(target.sizeInBytes())) {
    return false;
  }
  const auto isWide = [](QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
  };
  if (!isWide(target.format()) || !isWide(image.format()) || painter.opacity() < 1.0 ||
      (painter.compositionMode() != QPainter::CompositionMode_SourceOver &&
       painter.compositionMode() != QPainter::CompositionMode_Source)) {
    return false;
  }
  const QTransform& transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m22() <= 0)
    return false;
  const QRectF landed = transform.mapRect(destination);
  if (!IsWhole(landed.left()) || !IsWhole(landed.top()) || !IsWhole(source.left()) ||
      !IsWhole(source.top()) || !IsWhole(source.width()) || !IsWhole(source.height()) ||
      std::abs(landed.width() - source.width()) > 1e-6 ||
      std::abs(landed.height() - source.height()) > 1e-6) {
    return false;
  }
  const QPoint at = landed.topLeft().toPoint();
  const QRect from = source.toRect();
  // Image pixel p lands on device pixel p + shift.
  const QPoint shift = at - from.topLeft();
  QRegion area = QRegion(QRect(at, from.size())) & target.rect() & image.rect().translated(shift);
  if (!engine->systemClip().isEmpty()) area &= engine->systemClip();
  if (painter.hasClipping()) area &= transform.map(painter.clipRegion());
  qsizetype bytes = 0;
  for (const QRect& part : area) bytes += qsizetype{part.width()} * part.height() * 4;
  if (bytes < kStreamedBytes) return false;

  // The raster engine, too, draws into these pixels in place.
  auto* pixels = const_cast<uchar*>(target.constBits());
  for (const QRect& part : area) {
    const auto width = static_cast<std::size_t>(part.width()) * 4;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      StreamCopy(pixels + qsizetype{y} * target.bytesPerLine() + qsizetype{part.left()} * 4,
                 image.constScanLine(y - shift.y()) + qsizetype{part.left() - shift.x()} * 4,
                 width);
    }
  }
#if defined(__SSE2__)
  _mm_sfence();
#endif
  return true;
}

// What both targets share: the drawing calls, on whatever painter the target
// opens at BeginDraw. A target whose painter is null draws nothing.
template <class Interface, Kind kKind>
class RenderTarget : public Counted<Interface, kKind> {
 public:
  using ID2D1RenderTarget::CreateSolidColorBrush;

  HRESULT CreateSolidColorBrush(const D2D1_COLOR_F& color,
                                const D2D1_BRUSH_PROPERTIES* brushProperties,
                                ID2D1SolidColorBrush** brush) override {
    if (brush == nullptr) {
      return E_INVALIDARG;
    }
    *brush = nullptr;
    if (brushProperties != nullptr) {
      return E_INVALIDARG;
    }
    if (const HRESULT hr = ArrangedFailure(Kind::SolidColorBrush, brush); FAILED(hr)) {
      return hr;
    }
    *brush = new SolidColorBrush(color);
    return S_OK;
  }

  using ID2D1RenderTarget::CreateCompatibleRenderTarget;

  HRESULT CreateCompatibleRenderTarget(const D2D1_SIZE_F* desiredSize,
                                       const D2D1_SIZE_U* desiredPixelSize,
                                       const D2D1_PIXEL_FORMAT* desiredFormat,
                                       D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS options,
                                       ID2D1BitmapRenderTarget** bitmapRenderTarget) override;

  void DrawLine(D2D1_POINT_2F point0, D2D1_POINT_2F point1, ID2D1Brush* brush, float strokeWidth,
                ID2D1StrokeStyle* strokeStyle) override {
    if (strokeStyle != nullptr) {
      Fail(E_INVALIDARG);
      return;
    }
    QPainter* painter = PainterFor(brush);
    // Qt draws a hairline for width 0; a line of no width draws nothing.
    if (painter == nullptr || !(strokeWidth > 0.0f)) {
      return;
    }
    const QColor color = ToQColor(Color(brush));
    const qreal half = static_cast<qreal>(strokeWidth) / 2;
    // A level or upright line with flat ends covers exactly a rectangle, which
    // the painter fills far faster than it strokes the line.
    const QPointF a(point0.x, point0.y);
    const QPointF b(point1.x, point1.y);
    const QRectF span = QRectF(a, b).normalized();
    if (point0.x == point1.x || point0.y == point1.y) {
      const QRectF covered = point0.x == point1.x ? span.adjusted(-half, 0, half, 0)
                                                  : span.adjusted(0, -half, 0, half);
      Touch(covered, false);
      painter->fillRect(covered, color);
      return;
    }
    Touch(span.adjusted(-half, -half, half, half), false);
    painter->setPen(
        QPen(color, static_cast<qreal>(strokeWidth), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(QPointF(point0.x, point0.y), QPointF(point1.x, point1.y));
  }

  void FillRectangle(const D2D1_RECT_F& rect, ID2D1Brush* brush) override {
    QPainter* painter = PainterFor(brush);
    if (painter == nullptr || !IsUpright(rect)) {
      return;
    }
    Touch(ToQRectF(rect), false);
    painter->fillRect(ToQRectF(rect), ToQColor(Color(brush)));
    Filled(rect, Color(brush), m_clips > 0);
  }

  void FillEllipse(const D2D1_ELLIPSE& ellipse, ID2D1Brush* brush) override {
    QPainter* painter = PainterFor(brush);
    if (painter == nullptr || ellipse.radiusX < 0.0f || ellipse.radiusY < 0.0f) {
      return;
    }
    const QPointF centre(ellipse.point.x, ellipse.point.y);
    const QPointF radii(static_cast<qreal>(ellipse.radiusX), static_cast<qreal>(ellipse.radiusY));
    Touch(QRectF(centre - radii, centre + radii), false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ToQColor(Color(brush)));
    painter->drawEllipse(QPointF(ellipse.point.x, ellipse.point.y),
                         static_cast<qreal>(ellipse.radiusX), static_cast<qreal>(ellipse.radiusY));
  }

  void DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* destinationRectangle, float opacity,
                  D2D1_BITMAP_INTERPOLATION_MODE interpolationMode,
                  const D2D1_RECT_F* sourceRectangle) override {
    const auto* ours = dynamic_cast<const Bitmap*>(bitmap);
    if (ours == nullptr || interpolationMode != D2D1_BITMAP_INTERPOLATION_MODE_LINEAR) {
      Fail(E_INVALIDARG);
      return;
    }
    QPainter* painter = Painter();
    const QImage& image = ours->Pixels();
    if (painter == nullptr || image.isNull()) {
      return;
    }
    const qreal density = image.devicePixelRatio();
    const QRectF destination = destinationRectangle != nullptr
                                   ? ToQRectF(*destinationRectangle)
                                   : QRectF(QPointF(0, 0), QSizeF(image.size()) / density);
    const QRectF source = sourceRectangle != nullptr
                              ? QRectF(ToQRectF(*sourceRectangle).topLeft() * density,
                                       ToQRectF(*sourceRectangle).size() * density)
                              : QRectF(image.rect());
    if ((destinationRectangle != nullptr && !IsUpright(*destinationRectangle)) ||
        (sourceRectangle != nullptr && !IsUpright(*sourceRectangle))) {
      return;
    }
    Touch(destination, ours->Opaque() && opacity >= 1.0f);
    // Linear interpolation only where pixels are resampled: drawn at their
    // own size, each lands on one device pixel either way, and the painter
    // copies them far faster without it.
    const QSizeF landed = painter->deviceTransform().mapRect(destination).size();
    const bool resampled = std::abs(landed.width() - source.width()) > 1e-6 ||
                           std::abs(landed.height() - source.height()) > 1e-6 ||
                           !painter->deviceTransform().isAffine() ||
                           painter->deviceTransform().isRotating();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, resampled);
    painter->setOpacity(std::clamp(static_cast<qreal>(opacity), 0.0, 1.0));
    if (!ours->Opaque()) {
      painter->drawImage(destination, image, source);
    } else if (!CopyOpaque(*painter, image, destination, source)) {
      // Opaque premultiplied pixels are laid out as opaque RGB ones: read as
      // such (no copy), they are copied instead of blended, to the same result.
      QImage opaqueView(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                        QImage::Format_RGB32);
      opaqueView.setDevicePixelRatio(density);
      painter->drawImage(destination, opaqueView, source);
    }
    painter->setOpacity(1.0);
  }

  void PushAxisAlignedClip(const D2D1_RECT_F& clipRect,
                           D2D1_ANTIALIAS_MODE antialiasMode) override {
    if (!m_drawing) {
      Fail(D2DERR_WRONG_STATE);
      return;
    }
    if (antialiasMode != D2D1_ANTIALIAS_MODE_ALIASED) Fail(E_INVALIDARG);
    // Counted even when refused or when nothing is drawn, so that pops pair.
    ++m_clips;
    if (m_painter == nullptr) return;
    m_painter->save();
    // To the nearest pixel edges of the target, whatever its density.
    const auto snap = [this](float at) {
      return std::floor(static_cast<qreal>(at) * m_density + 0.5) / m_density;
    };
    const QRectF clip = IsUpright(clipRect)
                            ? QRectF(QPointF(snap(clipRect.left), snap(clipRect.top)),
                                     QPointF(snap(clipRect.right), snap(clipRect.bottom)))
                            : QRectF();
    m_painter->setClipRect(clip, Qt::IntersectClip);
  }

  void PopAxisAlignedClip() override {
    if (!m_drawing) {
      Fail(D2DERR_WRONG_STATE);
      return;
    }
    if (m_clips == 0) {
      Fail(D2DERR_POP_CALL_DID_NOT_MATCH_PUSH);
      return;
    }
    --m_clips;
    if (m_painter != nullptr) m_painter->restore();
  }

  void DrawText(const WCHAR* string, UINT32 length, IDWriteTextFormat* textFormat,
                const D2D1_RECT_F* layoutRect, ID2D1Brush* defaultFillBrush,
                D2D1_DRAW_TEXT_OPTIONS options, DWRITE_MEASURING_MODE measuringMode) override {
    const auto* format = dynamic_cast<const TextFormat*>(textFormat);
    if (format == nullptr || layoutRect == nullptr || (string == nullptr && length > 0) ||
        options != D2D1_DRAW_TEXT_OPTIONS_NONE || measuringMode != DWRITE_MEASURING_MODE_NATURAL) {
      Fail(E_INVALIDARG);
      return;
    }
    QPainter* painter = PainterFor(defaultFillBrush);
    if (painter == nullptr || length == 0 || !IsUpright(*layoutRect)) {
      return;
    }
    // Text may reach past its rectangle: the whole target counts as drawn on.
    Touch(QRectF(0, 0, m_width, m_height), false);
    const QString text = QString::fromWCharArray(string, static_cast<qsizetype>(length));
    painter->setFont(format->Font(painter->device()->logicalDpiY()));
    painter->setPen(QPen(ToQColor(Color(defaultFillBrush))));
    painter->drawText(ToQRectF(*layoutRect),
                      static_cast<int>(format->Alignment()) | Qt::TextDontClip, text);
  }

  void SetAntialiasMode(D2D1_ANTIALIAS_MODE antialiasMode) override {
    if (antialiasMode != D2D1_ANTIALIAS_MODE_PER_PRIMITIVE) {
      Fail(E_INVALIDARG);
    }
  }

  void SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE textAntialiasMode) override {
    if (textAntialiasMode != D2D1_TEXT_ANTIALIAS_MODE_CLEARTYPE) {
      Fail(E_INVALIDARG);
    }
  }

  D2D1_SIZE_F GetSize() const override {
    return {static_cast<float>(m_width), static_cast<float>(m_height)};
  }

  D2D1_SIZE_U GetPixelSize() const override {
    return {static_cast<UINT32>(DevicePixels(m_width, m_density)),
            static_cast<UINT32>(DevicePixels(m_height, m_density))};
  }

  void BeginDraw() override {
    if (m_drawing) {
      Fail(D2DERR_WRONG_STATE);
      return;
    }
    m_drawing = true;
    m_painter = OpenPainter();
    if (m_painter != nullptr) {
      m_painter->setRenderHint(QPainter::Antialiasing, true);
      m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    }
  }

  HRESULT EndDraw(D2D1_TAG* tag1, D2D1_TAG* tag2) override {
    for (D2D1_TAG* tag : {tag1, tag2}) {
      if (tag != nullptr) {
        *tag = 0;
      }
    }
    if (!m_drawing) {
      Fail(D2DERR_WRONG_STATE);
    } else {
      if (m_clips > 0) Fail(D2DERR_PUSH_POP_UNBALANCED);
      for (; m_clips > 0; --m_clips) {
        if (m_painter != nullptr) m_painter->restore();
      }
      if (m_painter != nullptr) {
        ClosePainter();
      }
      m_painter = nullptr;
      m_drawing = false;
    }
    const HRESULT hr = m_failure;
    m_failure = S_OK;
    return hr;
  }

 protected:
  RenderTarget(int width, int height, qreal density)
      : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_density(density) {}
  ~RenderTarget() override = default;

  // Keeps the first failure for the next EndDraw.
  void Fail(HRESULT hr) {
    if (SUCCEEDED(m_failure)) {
      m_failure = hr;
    }
  }

  bool Drawing() const { return m_drawing; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  void SetSize(int width, int height, qreal density) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_density = density;
  }

 private:
  // The painter to draw with from BeginDraw to EndDraw; null to draw nothing
  // (a target that is to fail says so through Fail).
  virtual QPainter* OpenPainter() = 0;
  virtual void ClosePainter() = 0;
  // About to draw within `bounds` (target pixels); `opaque`: every pixel
  // fully inside them ends up opaque whatever was under it.
  virtual void Touch(const QRectF& bounds, bool opaque) {
    static_cast<void>(bounds);
    static_cast<void>(opaque);
  }
  // A rectangle was filled with `color`; `clipped` when a clip was pushed.
  virtual void Filled(const D2D1_RECT_F& rect, const D2D1_COLOR_F& color, bool clipped) {
    static_cast<void>(rect);
    static_cast<void>(color);
    static_cast<void>(clipped);
  }

  // The painter, or null when nothing is to be drawn; a call outside
  // BeginDraw and EndDraw is a failure.
  QPainter* Painter() {
    if (!m_drawing) {
      Fail(D2DERR_WRONG_STATE);
      return nullptr;
    }
    return m_painter;
  }

  QPainter* PainterFor(ID2D1Brush* brush) {
    if (dynamic_cast<ID2D1SolidColorBrush*>(brush) == nullptr) {
      Fail(E_INVALIDARG);
      return nullptr;
    }
    return Painter();
  }

  static D2D1_COLOR_F Color(ID2D1Brush* brush) {
    return static_cast<ID2D1SolidColorBrush*>(brush)->GetColor();
  }

  int m_width;  // client pixels
  int m_height;
  qreal m_density;  // device pixels per client pixel
  bool m_drawing = false;
  QPainter* m_painter = nullptr;
  int m_clips = 0;  // pushed and not yet popped
  HRESULT m_failure = S_OK;
};

class BitmapRenderTarget final
    : public RenderTarget<ID2D1BitmapRenderTarget, Kind::BitmapRenderTarget> {
 public:
  // `pixels` holds a null image when the target has no area; else one that fits.
  BitmapRenderTarget(int width, int height, qreal density, std::shared_ptr<TargetPixels> pixels)
      : RenderTarget(width, height, density), m_pixels(std::move(pixels)) {}

  // A target of the given size with transparent pixels; null when its image
  // cannot be allocated. A target of no area is made with an empty image.
  static BitmapRenderTarget* Make(int width, int height, qreal density) {
    auto pixels = std::make_shared<TargetPixels>();
    if (width > 0 && height > 0) {
      QImage& image = pixels->image;
      image = QImage(DevicePixels(width, density), DevicePixels(height, density),
                     QImage::Format_ARGB32_Premultiplied);
      if (image.isNull()) {
        return nullptr;
      }
      image.setDevicePixelRatio(density);
      image.fill(Qt::transparent);
    }
    return new BitmapRenderTarget(width, height, density, std::move(pixels));
  }

  HRESULT GetBitmap(ID2D1Bitmap** bitmap) override {
    if (bitmap == nullptr) {
      return E_INVALIDARG;
    }
    if (const HRESULT hr = ArrangedFailure(Kind::Bitmap, bitmap); FAILED(hr)) {
      return hr;
    }
    *bitmap = new Bitmap(m_pixels);
    return S_OK;
  }

 private:
  QPainter* OpenPainter() override {
    if (m_pixels->image.isNull()) {
      return nullptr;
    }
    m_imagePainter.begin(&m_pixels->image);
    return &m_imagePainter;
  }

  void ClosePainter() override { m_imagePainter.end(); }

  void Filled(const D2D1_RECT_F& rect, const D2D1_COLOR_F& color, bool clipped) override {
    if (!clipped && color.a >= 1.0f && rect.left <= 0.0f && rect.top <= 0.0f &&
        rect.right >= static_cast<float>(Width()) && rect.bottom >= static_cast<float>(Height())) {
      m_pixels->opaque = true;
    }
  }

  std::shared_ptr<TargetPixels> m_pixels;
  QPainter m_imagePainter;
};

template <class Interface, Kind kKind>
HRESULT RenderTarget<Interface, kKind>::CreateCompatibleRenderTarget(
    const D2D1_SIZE_F* desiredSize, const D2D1_SIZE_U* desiredPixelSize,
    const D2D1_PIXEL_FORMAT* desiredFormat, D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS options,
    ID2D1BitmapRenderTarget** bitmapRenderTarget) {
  if (bitmapRenderTarget == nullptr) {
    return E_INVALIDARG;
  }
  *bitmapRenderTarget = nullptr;
  if (desiredSize != nullptr || desiredPixelSize != nullptr || desiredFormat != nullptr ||
      options != D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE) {
    return E_NOTIMPL;
  }
  if (const HRESULT hr = ArrangedFailure(Kind::BitmapRenderTarget, bitmapRenderTarget);
      FAILED(hr)) {
    return hr;
  }
  BitmapRenderTarget* target = BitmapRenderTarget::Make(m_width, m_height, m_density);
  if (target == nullptr) {
    return E_OUTOFMEMORY;
  }
  *bitmapRenderTarget = target;
  return S_OK;
}

class DCRenderTarget final : public RenderTarget<ID2D1DCRenderTarget, Kind::DCRenderTarget> {
 public:
  DCRenderTarget() : RenderTarget(0, 0, 1.0) {}

  HRESULT BindDC(HDC hdc, const RECT* subRect) override {
    if (hdc == nullptr || subRect == nullptr) {
      return E_INVALIDARG;
    }
    if (Drawing()) {
      return D2DERR_WRONG_STATE;
    }
    HDC__* context = PaintContextOf(hdc);
    m_boundContext = context;
    m_boundPainter = context->painter;
    m_area = QRect(QPoint(subRect->left, subRect->top),
                   QSize(std::max(subRect->right - subRect->left, 0),
                         std::max(subRect->bottom - subRect->top, 0)));
    SetSize(m_area.width(), m_area.height(), DensityOf(*context));
    return S_OK;
  }

  HRESULT EndDraw(D2D1_TAG* tag1, D2D1_TAG* tag2) override {
    const HRESULT drawn = RenderTarget::EndDraw(tag1, tag2);
    const HRESULT arranged = d2d_ledger::DCEndDrawResult();
    return arranged != S_OK ? arranged : drawn;
  }

 private:
  // The window's density; a context with no window takes its painter's.
  static qreal DensityOf(const HDC__& context) {
    if (context.widget != nullptr) {
      return context.widget->devicePixelRatioF();
    }
    if (context.painter != nullptr && context.painter->device() != nullptr) {
      return context.painter->device()->devicePixelRatioF();
    }
    return 1.0;
  }

  QPainter* OpenPainter() override {
    // The painter belongs to the paint in which BindDC was called and is
    // used for one draw only: it must not outlive that paint.
    QPainter* painter = std::exchange(m_boundPainter, nullptr);
    HDC__* context = std::exchange(m_boundContext, nullptr);
    if (painter == nullptr || !painter->isActive()) {
      Fail(D2DERR_WRONG_STATE);
      return nullptr;
    }
    painter->save();
    painter->setClipRect(m_area, Qt::IntersectClip);
    painter->translate(m_area.topLeft());
    m_drawingWith = painter;
    m_drawingInto = context;
    return painter;
  }

  void ClosePainter() override {
    std::exchange(m_drawingWith, nullptr)->restore();
    m_drawingInto = nullptr;
  }

  // The paint does not erase what opaque pixels are drawn over; under
  // anything else the background is filled first.
  void Touch(const QRectF& bounds, bool opaque) override {
    if (m_drawingInto == nullptr) return;
    const QRectF client = bounds.translated(m_area.topLeft()).intersected(QRectF(m_area));
    if (client.isEmpty()) return;
    if (opaque) {
      const QPoint from(static_cast<int>(std::ceil(client.left())),
                        static_cast<int>(std::ceil(client.top())));
      const QPoint to(static_cast<int>(std::floor(client.right())),
                      static_cast<int>(std::floor(client.bottom())));
      platform::Cover(*m_drawingInto, QRect(from, to - QPoint(1, 1)));
    }
    platform::EraseUnder(*m_drawingInto, client.toAlignedRect());
  }

  QPainter* m_boundPainter = nullptr;  // the bound paint's painter, until it is used
  HDC__* m_boundContext = nullptr;
  QPainter* m_drawingWith = nullptr;
  HDC__* m_drawingInto = nullptr;
  QRect m_area;  // in the context's client coordinates
};

class Factory final : public Counted<ID2D1Factory, Kind::Factory> {
 public:
  HRESULT CreateDCRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES* properties,
                               ID2D1DCRenderTarget** dcRenderTarget) override {
    if (dcRenderTarget == nullptr) {
      return E_INVALIDARG;
    }
    *dcRenderTarget = nullptr;
    if (properties == nullptr || !Offered(*properties)) {
      return E_INVALIDARG;
    }
    if (const HRESULT hr = ArrangedFailure(Kind::DCRenderTarget, dcRenderTarget); FAILED(hr)) {
      return hr;
    }
    *dcRenderTarget = new DCRenderTarget();
    return S_OK;
  }

 private:
  static bool Offered(const D2D1_RENDER_TARGET_PROPERTIES& p) {
    const auto format = p.pixelFormat.format;
    const auto alpha = p.pixelFormat.alphaMode;
    return p.type == D2D1_RENDER_TARGET_TYPE_DEFAULT &&
           (format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_UNKNOWN) &&
           (alpha == D2D1_ALPHA_MODE_PREMULTIPLIED || alpha == D2D1_ALPHA_MODE_UNKNOWN) &&
           p.dpiX == 0.0f && p.dpiY == 0.0f && p.usage == D2D1_RENDER_TARGET_USAGE_NONE &&
           p.minLevel == D2D1_FEATURE_LEVEL_DEFAULT;
  }
};

}  // namespace
}  // namespace platform

HRESULT D2D1CreateFactory(D2D1_FACTORY_TYPE factoryType, const D2D1_FACTORY_OPTIONS& factoryOptions,
                          ID2D1Factory** factory) {
  if (factory == nullptr) {
    return E_INVALIDARG;
  }
  *factory = nullptr;
  if (factoryType != D2D1_FACTORY_TYPE_SINGLE_THREADED ||
      factoryOptions.debugLevel != D2D1_DEBUG_LEVEL_NONE) {
    return E_INVALIDARG;
  }
  if (const HRESULT hr = platform::ArrangedFailure(platform::d2d_ledger::Kind::Factory, factory);
      FAILED(hr)) {
    return hr;
  }
  *factory = new platform::Factory();
  return S_OK;
}
