#include "core/text/lowered_text.h"

namespace tuvo::text {

LoweredText::LoweredText(QStringView source) : m_text(source.toString().toLower()), m_sourceLength(source.size()) {
  // Lower-case mappings never shorten a code point, so an equal length means no code point
  // changed its length and every offset holds.
  if (m_text.size() == source.size()) return;
  m_text.clear();
  m_text.reserve(source.size() + 8);
  m_origin.reserve(source.size() + 8);
  m_originEnd.reserve(source.size() + 8);
  qsizetype i = 0;
  while (i < source.size()) {
    qsizetype next = i + 1;
    if (source[i].isHighSurrogate() && next < source.size() && source[next].isLowSurrogate()) ++next;
    const QString piece = source.mid(i, next - i).toString().toLower();
    m_text += piece;
    for (qsizetype k = 0; k < piece.size(); ++k) {
      m_origin.append(i);
      m_originEnd.append(next);
    }
    i = next;
  }
}

qsizetype LoweredText::sourceStart(qsizetype index) const noexcept {
  if (index <= 0) return 0;
  if (index >= m_text.size()) return m_sourceLength;
  return m_origin.isEmpty() ? index : m_origin[index];
}

qsizetype LoweredText::sourceEnd(qsizetype end) const noexcept {
  if (end <= 0) return 0;
  if (end >= m_text.size()) return m_sourceLength;
  return m_origin.isEmpty() ? end : m_originEnd[end - 1];
}

}  // namespace tuvo::text
