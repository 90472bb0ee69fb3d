/*
 * Walks one line from its start past blanks, quote markers and a list marker with its task box,
 * and returns the absolute offset where the content begins. Each stage narrows what the next one
 * sees, and when no list marker fits, the offset after the quotes is the answer. For "- [ ] a" at
 * offset 0 that is 6.
 */
#include "editor/markdown/styling/line_prefix_scan.h"

#include "core/regex/regex.h"

namespace tuvo::markdown {
namespace {

bool isBlank(QChar c) {
  return c == u' ' || c == u'\t';
}

}  // namespace

qsizetype lineContentStart(const QString &text, qsizetype lineStart) {
  const qsizetype n = text.size();
  const qsizetype ls = std::clamp<qsizetype>(lineStart, 0, n);
  qsizetype le = text.indexOf(u'\n', ls);
  if (le < 0) le = n;
  qsizetype i = ls;
  while (i < le && isBlank(text[i])) ++i;
  while (i < le && text[i] == u'>') {
    ++i;
    if (i < le && isBlank(text[i])) ++i;
    qsizetype j = i;
    while (j < le && j - i < 3 && text[j] == u' ') ++j;
    // Up to three more spaces are skipped only if another quote marker follows.
    if (j < le && text[j] == u'>')
      i = j;
    else
      break;
  }
  while (i < le && text[i] == u' ') ++i;
  const qsizetype marker = i;
  static const Regex kBreak(u"^(?:(?:\\*[ \\t]*){3,}|(?:-[ \\t]*){3,}|(?:_[ \\t]*){3,})$");
  // Tested before list markers, since "- - -" would otherwise pass for a bullet.
  if (kBreak.match(text.mid(marker, le - marker)).hasMatch()) return marker;
  static const QString kGlyphs = QStringLiteral("\u2022\u25E6\u25AA\u2610\u2611");
  if (marker + 1 < le && kGlyphs.contains(text[marker]) && text[marker + 1] == u' ') return marker + 2;
  qsizetype m = marker;
  if (m < le && (text[m] == u'-' || text[m] == u'*' || text[m] == u'+')) {
    ++m;
  } else {
    // Reads up to ten digits so that a number longer than nine is noticed and refused.
    qsizetype digits = 0;
    while (m < le && digits < 10 && text[m].isDigit() && text[m].unicode() < 128) ++m, ++digits;
    if (digits < 1 || digits > 9 || m >= le || (text[m] != u'.' && text[m] != u')')) return marker;
    ++m;
  }
  if (m < le && !isBlank(text[m])) return marker;
  qsizetype c = m;
  while (c < le && c - m < 4 && isBlank(text[c])) ++c;
  // The result is capped at the line end: "- [x]" gives 5, not 6.
  if (c + 2 < le && text[c] == u'[' && (text[c + 1] == u' ' || text[c + 1] == u'x' || text[c + 1] == u'X') &&
      text[c + 2] == u']' && (c + 3 == le || isBlank(text[c + 3])))
    return std::min(c + 4, le);
  return c;
}

}  // namespace tuvo::markdown
