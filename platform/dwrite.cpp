// The text calls on Qt: a text format is a font family and a pixel size with
// an alignment, turned into a QFont for the device it is drawn on.
#include "platform/dwrite.h"

#include <QFont>
#include <QString>

#include <utility>

#include "platform/private/counted.h"
#include "platform/private/text_format.h"

namespace platform {

// A refused value returns before the member is written, so the format keeps the alignment it had.
// Alignment() draws whatever is not CENTER at the left, so a wrong value let in here would go
// unnoticed.
HRESULT TextFormat::SetTextAlignment(DWRITE_TEXT_ALIGNMENT textAlignment) {
  if (textAlignment != DWRITE_TEXT_ALIGNMENT_LEADING &&
      textAlignment != DWRITE_TEXT_ALIGNMENT_CENTER) {
    return E_INVALIDARG;
  }
  m_textAlignment = textAlignment;
  return S_OK;
}

HRESULT TextFormat::SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT paragraphAlignment) {
  if (paragraphAlignment != DWRITE_PARAGRAPH_ALIGNMENT_NEAR &&
      paragraphAlignment != DWRITE_PARAGRAPH_ALIGNMENT_CENTER) {
    return E_INVALIDARG;
  }
  m_paragraphAlignment = paragraphAlignment;
  return S_OK;
}

// `logicalDpi` must not be zero and must be that of the device drawn on: Qt turns points into
// pixels by dpi / 72, which undoes the division here and leaves m_size pixels. A size of 24 at 96
// dpi gives 18 points, and 18 * 96 / 72 is 24 again.
QFont TextFormat::Font(qreal logicalDpi) const {
  QFont font(m_family);
  // A point size, not a pixel size, keeps the fraction of the size.
  font.setPointSizeF(static_cast<qreal>(m_size) * 72.0 / logicalDpi);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  font.setStretch(QFont::Unstretched);
  return font;
}

Qt::Alignment TextFormat::Alignment() const {
  const Qt::Alignment across =
      m_textAlignment == DWRITE_TEXT_ALIGNMENT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
  const Qt::Alignment down =
      m_paragraphAlignment == DWRITE_PARAGRAPH_ALIGNMENT_CENTER ? Qt::AlignVCenter : Qt::AlignTop;
  return across | down;
}

namespace {

class WriteFactory final : public Counted<IDWriteFactory, d2d_ledger::Kind::WriteFactory> {
 public:
  HRESULT CreateTextFormat(const WCHAR* fontFamilyName, IDWriteFontCollection* fontCollection,
                           DWRITE_FONT_WEIGHT fontWeight, DWRITE_FONT_STYLE fontStyle,
                           DWRITE_FONT_STRETCH fontStretch, float fontSize, const WCHAR* localeName,
                           IDWriteTextFormat** textFormat) override {
    if (textFormat == nullptr) {
      return E_INVALIDARG;
    }
    *textFormat = nullptr;
    // Font() sets normal weight, style and stretch in every case, so other values are refused here
    // instead of being silently lost. The negated comparison also refuses a NaN size, which
    // `fontSize <= 0.0f` would let through.
    if (fontFamilyName == nullptr || fontCollection != nullptr || localeName == nullptr ||
        fontWeight != DWRITE_FONT_WEIGHT_NORMAL || fontStyle != DWRITE_FONT_STYLE_NORMAL ||
        fontStretch != DWRITE_FONT_STRETCH_NORMAL || !(fontSize > 0.0f)) {
      return E_INVALIDARG;
    }
    // Asked after the argument checks and before `new`, so a failure leaves no format to release.
    if (const HRESULT hr = ArrangedFailure(d2d_ledger::Kind::TextFormat, textFormat); FAILED(hr)) {
      return hr;
    }
    *textFormat = new TextFormat(QString::fromWCharArray(fontFamilyName), fontSize);
    return S_OK;
  }
};

}  // namespace
}  // namespace platform

// SHARED is the one type accepted, but each successful call still makes a factory of its own.
HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE factoryType, IDWriteFactory** factory) {
  if (factory == nullptr) {
    return E_INVALIDARG;
  }
  *factory = nullptr;
  if (factoryType != DWRITE_FACTORY_TYPE_SHARED) {
    return E_INVALIDARG;
  }
  if (const HRESULT hr =
          platform::ArrangedFailure(platform::d2d_ledger::Kind::WriteFactory, factory);
      FAILED(hr)) {
    return hr;
  }
  *factory = new platform::WriteFactory();
  return S_OK;
}
