// The text calls the board painting makes: a factory for text formats and a
// text format of one font family and size with its alignment, with their
// constants at their real values. Render targets draw strings in such a
// format (ID2D1RenderTarget::DrawText). Holds no Qt.
#pragma once

#include <cstdint>

#include "platform/unknwn.h"
#include "platform/wintypes.h"

using WCHAR = wchar_t;
using UINT32 = std::uint32_t;

// ---------------------------------------------------------------------------
// Constants. Only the values the program uses are offered (and the alignments
// a new format starts with); a call given any other value fails with
// E_INVALIDARG.

enum DWRITE_FACTORY_TYPE : std::uint32_t { DWRITE_FACTORY_TYPE_SHARED = 0 };
enum DWRITE_FONT_WEIGHT : std::uint32_t { DWRITE_FONT_WEIGHT_NORMAL = 400 };
enum DWRITE_FONT_STYLE : std::uint32_t { DWRITE_FONT_STYLE_NORMAL = 0 };
enum DWRITE_FONT_STRETCH : std::uint32_t { DWRITE_FONT_STRETCH_NORMAL = 5 };
enum DWRITE_TEXT_ALIGNMENT : std::uint32_t {
  DWRITE_TEXT_ALIGNMENT_LEADING = 0,
  DWRITE_TEXT_ALIGNMENT_CENTER = 2
};
enum DWRITE_PARAGRAPH_ALIGNMENT : std::uint32_t {
  DWRITE_PARAGRAPH_ALIGNMENT_NEAR = 0,
  DWRITE_PARAGRAPH_ALIGNMENT_CENTER = 2
};
enum DWRITE_MEASURING_MODE : std::uint32_t { DWRITE_MEASURING_MODE_NATURAL = 0 };

// ---------------------------------------------------------------------------
// Interfaces (reference counted: platform/unknwn.h).

// Font collections cannot be made here: null, the fonts installed on the
// system, is the only one.
class IDWriteFontCollection;

// How a string is laid out in its rectangle: a new format puts it at the
// leading edge (the left) and the near edge (the top) on one line.
class IDWriteTextFormat : public IUnknown {
 public:
  virtual HRESULT SetTextAlignment(DWRITE_TEXT_ALIGNMENT textAlignment) = 0;
  virtual HRESULT SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT paragraphAlignment) = 0;
};

class IDWriteFactory : public IUnknown {
 public:
  // A format of `fontFamilyName` at `fontSize` client pixels (more than 0).
  // `fontCollection` must be null; a family the system lacks is drawn in a
  // font it has, as the platform chooses. `localeName` must not be null and
  // is otherwise not used.
  virtual HRESULT CreateTextFormat(const WCHAR* fontFamilyName,
                                   IDWriteFontCollection* fontCollection,
                                   DWRITE_FONT_WEIGHT fontWeight, DWRITE_FONT_STYLE fontStyle,
                                   DWRITE_FONT_STRETCH fontStretch, float fontSize,
                                   const WCHAR* localeName, IDWriteTextFormat** textFormat) = 0;
};

// Fills *factory with a new factory (null on failure). The interface id of
// the original call is implied by the type of `factory`.
HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE factoryType, IDWriteFactory** factory);
