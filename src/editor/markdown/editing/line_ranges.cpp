/*
 * Finds line starts, line ends and glyph list prefixes by scanning the text directly, with offsets
 * clamped into it first.
 */
#include "editor/markdown/editing/line_ranges.h"

#include <algorithm>

namespace tuvo::markdown {

qsizetype lineStartAt(QStringView text, qsizetype offset) {
  offset = std::clamp<qsizetype>(offset, 0, text.size());
  // lastIndexOf() takes -1 as the last character, so offset 0 would otherwise find the last
  // newline of the text.
  if (offset == 0) return 0;
  return text.lastIndexOf(u'\n', offset - 1) + 1;
}

qsizetype lineEndAt(QStringView text, qsizetype offset) {
  offset = std::clamp<qsizetype>(offset, 0, text.size());
  const qsizetype nl = text.indexOf(u'\n', offset);
  return nl < 0 ? text.size() : nl;
}

QList<qsizetype> lineStartsOfRange(QStringView text, qsizetype start, qsizetype end) {
  start = std::clamp<qsizetype>(start, 0, text.size());
  end = std::clamp<qsizetype>(end, 0, text.size());
  if (end < start) std::swap(start, end);
  // For "a\nb\nc" and [0, 4) the end drops to 3, which gives the starts 0 and 2.
  if (end > start && text[end - 1] == u'\n') --end;
  QList<qsizetype> starts{lineStartAt(text, start)};
  for (qsizetype nl = text.indexOf(u'\n', starts.back()); nl >= 0 && nl < end; nl = text.indexOf(u'\n', nl + 1))
    starts.append(nl + 1);
  return starts;
}

GlyphPrefix bulletGlyphForIndent(QStringView text, qsizetype lineStart) {
  qsizetype p = std::clamp<qsizetype>(lineStart, 0, text.size());
  while (p < text.size() && (text[p] == u' ' || text[p] == u'\t')) ++p;
  static const char16_t kGlyphs[] = {u'•', u'◦', u'▪', u'☐', u'☑'};
  if (p + 1 < text.size() && text[p + 1] == u' ') {
    for (char16_t g : kGlyphs) {
      if (text[p] == g) return {p, QString(QChar(g)) + u' '};
    }
  }
  // The offset is still the end of the indentation, so it can serve as the start of the content.
  return {p, QString()};
}

}  // namespace tuvo::markdown
