// The text format of the platform layer, as the render targets read it to
// draw a string. Private to the platform layer.
#pragma once

#include <QFont>
#include <QString>
#include <QtGlobal>

#include <utility>

#include "platform/dwrite.h"
#include "platform/private/counted.h"

namespace platform {

class TextFormat final : public Counted<IDWriteTextFormat, d2d_ledger::Kind::TextFormat> {
 public:
  TextFormat(QString family, float size) : m_family(std::move(family)), m_size(size) {}

  HRESULT SetTextAlignment(DWRITE_TEXT_ALIGNMENT textAlignment) override;
  HRESULT SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT paragraphAlignment) override;

  // The font for a device of `logicalDpi` dots per inch: the format's size
  // is in client pixels, which that device's point sizes are measured against.
  QFont Font(qreal logicalDpi) const;
  // Where a line of text lies in its layout rectangle.
  Qt::Alignment Alignment() const;

 private:
  QString m_family;
  float m_size;  // client pixels
  DWRITE_TEXT_ALIGNMENT m_textAlignment = DWRITE_TEXT_ALIGNMENT_LEADING;
  DWRITE_PARAGRAPH_ALIGNMENT m_paragraphAlignment = DWRITE_PARAGRAPH_ALIGNMENT_NEAR;
};

}  // namespace platform
