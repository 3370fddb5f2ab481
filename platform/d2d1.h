// The 2D drawing interfaces the board painting calls: a factory, a render
// target that presents into a window's device context, an off-screen bitmap
// render target, solid-colour brushes, bitmaps and text in the formats of
// platform/dwrite.h, with their structures and constants at their real
// values. Holds no Qt.
//
// Geometry is in client-area pixels: targets use the default DPI only, and the
// off-screen pixels follow the screen's device pixel ratio on their own.
#pragma once

#include <cstdint>

#include "platform/dwrite.h"
#include "platform/unknwn.h"
#include "platform/wintypes.h"

using D2D1_TAG = std::uint64_t;

inline constexpr HRESULT D2DERR_WRONG_STATE = static_cast<HRESULT>(0x88990001u);
inline constexpr HRESULT D2DERR_RECREATE_TARGET = static_cast<HRESULT>(0x8899000Cu);
inline constexpr HRESULT D2DERR_POP_CALL_DID_NOT_MATCH_PUSH = static_cast<HRESULT>(0x88990014u);
inline constexpr HRESULT D2DERR_PUSH_POP_UNBALANCED = static_cast<HRESULT>(0x88990016u);

// ---------------------------------------------------------------------------
// Constants. Only the values the program uses are offered; a call given any
// other value fails with E_INVALIDARG (CreateCompatibleRenderTarget: E_NOTIMPL).

enum D2D1_FACTORY_TYPE : std::uint32_t { D2D1_FACTORY_TYPE_SINGLE_THREADED = 0 };
enum D2D1_DEBUG_LEVEL : std::uint32_t { D2D1_DEBUG_LEVEL_NONE = 0 };
enum D2D1_RENDER_TARGET_TYPE : std::uint32_t { D2D1_RENDER_TARGET_TYPE_DEFAULT = 0 };
enum DXGI_FORMAT : std::uint32_t { DXGI_FORMAT_UNKNOWN = 0, DXGI_FORMAT_B8G8R8A8_UNORM = 87 };
enum D2D1_ALPHA_MODE : std::uint32_t {
  D2D1_ALPHA_MODE_UNKNOWN = 0,
  D2D1_ALPHA_MODE_PREMULTIPLIED = 1
};
enum D2D1_RENDER_TARGET_USAGE : std::uint32_t { D2D1_RENDER_TARGET_USAGE_NONE = 0 };
enum D2D1_FEATURE_LEVEL : std::uint32_t { D2D1_FEATURE_LEVEL_DEFAULT = 0 };
enum D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS : std::uint32_t {
  D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE = 0
};
enum D2D1_ANTIALIAS_MODE : std::uint32_t {
  D2D1_ANTIALIAS_MODE_PER_PRIMITIVE = 0,
  D2D1_ANTIALIAS_MODE_ALIASED = 1
};
enum D2D1_TEXT_ANTIALIAS_MODE : std::uint32_t { D2D1_TEXT_ANTIALIAS_MODE_CLEARTYPE = 1 };
enum D2D1_BITMAP_INTERPOLATION_MODE : std::uint32_t { D2D1_BITMAP_INTERPOLATION_MODE_LINEAR = 1 };
enum D2D1_DRAW_TEXT_OPTIONS : std::uint32_t { D2D1_DRAW_TEXT_OPTIONS_NONE = 0 };

// ---------------------------------------------------------------------------
// Structures.

struct D2D1_POINT_2F {
  float x = 0.0f;
  float y = 0.0f;
};

struct D2D1_RECT_F {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// A target's size in client pixels, and in the device pixels it holds.
struct D2D1_SIZE_F {
  float width = 0.0f;
  float height = 0.0f;
};

struct D2D1_SIZE_U {
  UINT32 width = 0;
  UINT32 height = 0;
};

struct D2D1_ELLIPSE {
  D2D1_POINT_2F point;
  float radiusX = 0.0f;
  float radiusY = 0.0f;
};

// Red, green, blue and alpha, each 0 to 1, not premultiplied.
struct D2D1_COLOR_F {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

struct D2D1_PIXEL_FORMAT {
  DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
  D2D1_ALPHA_MODE alphaMode = D2D1_ALPHA_MODE_UNKNOWN;
};

struct D2D1_RENDER_TARGET_PROPERTIES {
  D2D1_RENDER_TARGET_TYPE type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
  D2D1_PIXEL_FORMAT pixelFormat;
  float dpiX = 0.0f;  // 0: the default
  float dpiY = 0.0f;
  D2D1_RENDER_TARGET_USAGE usage = D2D1_RENDER_TARGET_USAGE_NONE;
  D2D1_FEATURE_LEVEL minLevel = D2D1_FEATURE_LEVEL_DEFAULT;
};

struct D2D1_FACTORY_OPTIONS {
  D2D1_DEBUG_LEVEL debugLevel = D2D1_DEBUG_LEVEL_NONE;
};

namespace D2D1 {

constexpr D2D1_POINT_2F Point2F(float x = 0.0f, float y = 0.0f) { return {x, y}; }

constexpr D2D1_RECT_F RectF(float left = 0.0f, float top = 0.0f, float right = 0.0f,
                            float bottom = 0.0f) {
  return {left, top, right, bottom};
}

constexpr D2D1_ELLIPSE Ellipse(D2D1_POINT_2F center, float radiusX, float radiusY) {
  return {center, radiusX, radiusY};
}

constexpr D2D1_PIXEL_FORMAT PixelFormat(DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN,
                                        D2D1_ALPHA_MODE alphaMode = D2D1_ALPHA_MODE_UNKNOWN) {
  return {format, alphaMode};
}

constexpr D2D1_RENDER_TARGET_PROPERTIES RenderTargetProperties(
    D2D1_RENDER_TARGET_TYPE type = D2D1_RENDER_TARGET_TYPE_DEFAULT,
    D2D1_PIXEL_FORMAT pixelFormat = PixelFormat(), float dpiX = 0.0f, float dpiY = 0.0f,
    D2D1_RENDER_TARGET_USAGE usage = D2D1_RENDER_TARGET_USAGE_NONE,
    D2D1_FEATURE_LEVEL minLevel = D2D1_FEATURE_LEVEL_DEFAULT) {
  return {type, pixelFormat, dpiX, dpiY, usage, minLevel};
}

class ColorF : public D2D1_COLOR_F {
 public:
  constexpr ColorF(float red, float green, float blue, float alpha = 1.0f)
      : D2D1_COLOR_F{red, green, blue, alpha} {}
};

}  // namespace D2D1

// ---------------------------------------------------------------------------
// Interfaces (reference counted: platform/unknwn.h).

class ID2D1Brush : public IUnknown {};

class ID2D1SolidColorBrush : public ID2D1Brush {
 public:
  virtual D2D1_COLOR_F GetColor() const = 0;
};

// The pixels of a bitmap render target, as GetBitmap shares them: what is drawn
// on the target afterwards shows in the bitmap too.
class ID2D1Bitmap : public IUnknown {};

// Stroke styles and brush properties cannot be made here: the plain stroke and
// the default brush (null for either) are the only ones.
class ID2D1StrokeStyle;
struct D2D1_BRUSH_PROPERTIES;

class ID2D1BitmapRenderTarget;

// What both render targets draw with. Drawing happens between BeginDraw and
// EndDraw; a drawing call outside them, or with a brush that is not a solid
// colour brush of this layer, draws nothing and makes the next EndDraw report
// the failure. Shapes with a negative width, height or radius draw nothing.
class ID2D1RenderTarget : public IUnknown {
 public:
  // `brushProperties` must be null.
  virtual HRESULT CreateSolidColorBrush(const D2D1_COLOR_F& color,
                                        const D2D1_BRUSH_PROPERTIES* brushProperties,
                                        ID2D1SolidColorBrush** brush) = 0;
  HRESULT CreateSolidColorBrush(const D2D1_COLOR_F& color, ID2D1SolidColorBrush** brush) {
    return CreateSolidColorBrush(color, nullptr, brush);
  }
  // An off-screen target of this target's size, pixel density and format.
  // A target of no area (a window bound to 0 x 0, as when iconic) is made
  // all the same: it draws nothing and its bitmap is empty. The program asks
  // for no size, pixel size or format of its own and no options: anything
  // but nulls and D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE fails with
  // E_NOTIMPL.
  virtual HRESULT CreateCompatibleRenderTarget(const D2D1_SIZE_F* desiredSize,
                                               const D2D1_SIZE_U* desiredPixelSize,
                                               const D2D1_PIXEL_FORMAT* desiredFormat,
                                               D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS options,
                                               ID2D1BitmapRenderTarget** bitmapRenderTarget) = 0;
  HRESULT CreateCompatibleRenderTarget(ID2D1BitmapRenderTarget** bitmapRenderTarget) {
    return CreateCompatibleRenderTarget(
        nullptr, nullptr, nullptr, D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, bitmapRenderTarget);
  }

  // A line with flat ends, `strokeWidth` wide; `strokeStyle` must be null.
  virtual void DrawLine(D2D1_POINT_2F point0, D2D1_POINT_2F point1, ID2D1Brush* brush,
                        float strokeWidth = 1.0f, ID2D1StrokeStyle* strokeStyle = nullptr) = 0;
  virtual void FillRectangle(const D2D1_RECT_F& rect, ID2D1Brush* brush) = 0;
  virtual void FillEllipse(const D2D1_ELLIPSE& ellipse, ID2D1Brush* brush) = 0;
  // Draws `sourceRectangle` of the bitmap (all of it when null) into
  // `destinationRectangle` (the bitmap's own size at the origin when null).
  virtual void DrawBitmap(
      ID2D1Bitmap* bitmap, const D2D1_RECT_F* destinationRectangle = nullptr, float opacity = 1.0f,
      D2D1_BITMAP_INTERPOLATION_MODE interpolationMode = D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
      const D2D1_RECT_F* sourceRectangle = nullptr) = 0;

  // Limits the drawing that follows to `clipRect` until the matching
  // PopAxisAlignedClip; clips pushed inside it narrow it further. Only the
  // aliased mode is offered: the rectangle's edges go to the nearest pixel
  // edges, so a pixel is drawn either as without the clip or not at all.
  // Pushes and pops pair up between BeginDraw and EndDraw; EndDraw reports
  // one left pushed (and pops it).
  virtual void PushAxisAlignedClip(const D2D1_RECT_F& clipRect,
                                   D2D1_ANTIALIAS_MODE antialiasMode) = 0;
  virtual void PopAxisAlignedClip() = 0;

  // `length` characters of `string` in `textFormat`, aligned in `layoutRect`
  // as the format says, on one line and not clipped to the rectangle; the
  // glyphs are drawn at the target's device pixels. A null format or
  // rectangle, or a null string of some length, draws nothing and makes the
  // next EndDraw report E_INVALIDARG.
  virtual void DrawText(const WCHAR* string, UINT32 length, IDWriteTextFormat* textFormat,
                        const D2D1_RECT_F* layoutRect, ID2D1Brush* defaultFillBrush,
                        D2D1_DRAW_TEXT_OPTIONS options = D2D1_DRAW_TEXT_OPTIONS_NONE,
                        DWRITE_MEASURING_MODE measuringMode = DWRITE_MEASURING_MODE_NATURAL) = 0;

  virtual void SetAntialiasMode(D2D1_ANTIALIAS_MODE antialiasMode) = 0;
  // Kept; text is antialiased in grey levels, as on a surface with alpha.
  virtual void SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE textAntialiasMode) = 0;

  // The size in client pixels, and in device pixels: their ratio is the
  // screen's device pixel ratio.
  virtual D2D1_SIZE_F GetSize() const = 0;
  virtual D2D1_SIZE_U GetPixelSize() const = 0;

  virtual void BeginDraw() = 0;
  // The first failure since BeginDraw, S_OK when there was none. Tags are not
  // kept: any tag asked for is set to 0.
  virtual HRESULT EndDraw(D2D1_TAG* tag1 = nullptr, D2D1_TAG* tag2 = nullptr) = 0;
};

class ID2D1BitmapRenderTarget : public ID2D1RenderTarget {
 public:
  virtual HRESULT GetBitmap(ID2D1Bitmap** bitmap) = 0;
};

// Presents into the painting context of a window. It draws through the
// painter of the paint during which BindDC was called, so it is bound again in
// every paint before it draws; bound to a context with no painter (a client
// context) it can only report its size and pixel density, and drawing fails
// with D2DERR_WRONG_STATE at EndDraw.
class ID2D1DCRenderTarget : public ID2D1RenderTarget {
 public:
  // The target covers `subRect` of the context's client area: drawing at
  // (0, 0) lands on its top-left corner and nothing lands outside it.
  // A null context or rectangle fails with E_INVALIDARG and keeps the old binding.
  virtual HRESULT BindDC(HDC hdc, const RECT* subRect) = 0;
};

class ID2D1Factory : public IUnknown {
 public:
  // Only the properties the program passes are offered: the default type,
  // B8G8R8A8_UNORM with premultiplied alpha (or unknown for either), DPI 0,
  // no usage flags and the default feature level. A new target is bound to
  // nothing and has size 0 x 0.
  virtual HRESULT CreateDCRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES* renderTargetProperties,
                                       ID2D1DCRenderTarget** dcRenderTarget) = 0;
};

// Fills *factory with a new factory (null on failure).
HRESULT D2D1CreateFactory(D2D1_FACTORY_TYPE factoryType, const D2D1_FACTORY_OPTIONS& factoryOptions,
                          ID2D1Factory** factory);
