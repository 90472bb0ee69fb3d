/*
 * Decides for a whole run of stars at once, from the single unit on either side of it, and
 * overwrites the run in place in a copy of the text.
 */
#include "editor/markdown/inline_markers.h"

#include <QChar>

namespace tuvo::markdown {
namespace {

bool isWordUnit(char16_t c) {
  if (c < 0x80) return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  if (QChar::isSurrogate(c)) return false;
  return QChar::isLetterOrNumber(c);
}

}  // namespace

QString scanInlineMarkers(QStringView text, char16_t replacement) {
  QString out = text.toString();
  if (!text.contains(u'*')) return out;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    if (text[i] != u'*') {
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < n && text[j] == u'*') ++j;
    // A run touching either end of the text lacks a neighbour and stays: "**a" is unchanged, while
    // both stars of "2**3" are replaced.
    if (i > 0 && j < n) {
      const char16_t before = text[i - 1].unicode();
      const char16_t after = text[j].unicode();
      const bool okBefore = isWordUnit(before) || before == u'%' || before == u')' || before == u']';
      const bool okAfter = isWordUnit(after) || after == u'(' || after == u'[';
      if (okBefore && okAfter)
        for (qsizetype k = i; k < j; ++k) out[k] = QChar(replacement);
    }
    i = j;
  }
  return out;
}

}  // namespace tuvo::markdown
