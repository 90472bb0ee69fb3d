#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace tuvo::text {

// A text lower-cased as JavaScript's toLowerCase does (full mapping: "İ" becomes the two
// units "i̇"), with the way back to the source. Searching the lowered text and using its
// offsets on the source would shift every hit after a lengthening character; map them
// back through sourceStart/sourceEnd instead.
class LoweredText {
public:
  explicit LoweredText(QStringView source);

  [[nodiscard]] const QString &text() const noexcept { return m_text; }
  [[nodiscard]] bool preservesOffsets() const noexcept { return m_origin.isEmpty(); }

  // Source offset of the code point that produced lowered unit `index` (clamped; the
  // lowered length maps to the source length).
  [[nodiscard]] qsizetype sourceStart(qsizetype index) const noexcept;
  // Source offset after the code point that produced lowered unit `end` − 1, so that a
  // lowered range [a, b) maps to [sourceStart(a), sourceEnd(b)) and covers whole source
  // code points.
  [[nodiscard]] qsizetype sourceEnd(qsizetype end) const noexcept;

private:
  QString m_text;
  qsizetype m_sourceLength = 0;
  // Per lowered unit: start and end of its source code point. Empty when the lowering kept
  // every offset.
  QList<qsizetype> m_origin;
  QList<qsizetype> m_originEnd;
};

}  // namespace tuvo::text
