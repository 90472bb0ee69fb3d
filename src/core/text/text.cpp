/*
 * White-space and UTF-16 helpers that walk code units by hand. Trimming rests on two scans, one
 * from each end, and cutting rests on finding an offset outside any surrogate pair. A pair is a
 * high surrogate directly followed by a low one; every other unit counts as a code point of its
 * own. The cut functions return views into the caller's text, which must outlive them.
 */
#include "core/text/text.h"

namespace tuvo::text {

namespace {

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

qsizetype firstNonBlank(QStringView s) {
  qsizetype i = 0;
  while (i < s.size() && isWhiteSpace(s[i].unicode())) ++i;
  return i;
}

// `from` bounds the scan: for all-blank text trim() passes the size as `from`, so the length it
// computes is 0 and not negative.
qsizetype endOfNonBlank(QStringView s, qsizetype from) {
  qsizetype end = s.size();
  while (end > from && isWhiteSpace(s[end - 1].unicode())) --end;
  return end;
}

}  // namespace

bool isBlank(QStringView s) noexcept { return firstNonBlank(s) == s.size(); }

QString trim(QStringView s) {
  const qsizetype start = firstNonBlank(s);
  return s.sliced(start, endOfNonBlank(s, start) - start).toString();
}

QString trimStart(QStringView s) { return s.sliced(firstNonBlank(s)).toString(); }

QString trimEnd(QStringView s) { return s.first(endOfNonBlank(s, 0)).toString(); }

QString collapseWhiteSpace(QStringView s) {
  QString out;
  out.reserve(s.size());
  bool blank = false;
  for (const QChar c : s) {
    if (isWhiteSpace(c.unicode())) {
      blank = true;
      continue;
    }
    // The blank is written only once a visible character follows, so a trailing run is dropped,
    // and the empty check drops a leading one.
    if (blank && !out.isEmpty()) out += u' ';
    blank = false;
    out += c;
  }
  return out;
}

qsizetype codePointCount(QStringView s) noexcept {
  qsizetype count = 0;
  for (qsizetype i = 0; i < s.size(); ++i, ++count) {
    // Skips the low half, so the pair adds one to the count.
    if (isHigh(s[i].unicode()) && i + 1 < s.size() && isLow(s[i + 1].unicode())) ++i;
  }
  return count;
}

bool splitsSurrogatePair(QStringView s, qsizetype index) noexcept {
  return index > 0 && index < s.size() && isHigh(s[index - 1].unicode()) && isLow(s[index].unicode());
}

qsizetype snapToCodePoint(QStringView s, qsizetype index) noexcept {
  return splitsSurrogatePair(s, index) ? index - 1 : index;
}

QStringView cutUnits(QStringView s, qsizetype maxUnits) noexcept {
  // A negative limit must not reach first(), which requires a length within the view.
  if (maxUnits <= 0) return s.first(0);
  if (maxUnits >= s.size()) return s;
  // For "a😀b" a limit of 2 falls inside the pair, so the cut moves back to 1.
  return s.first(snapToCodePoint(s, maxUnits));
}

qsizetype unitOffsetOfCodePoint(QStringView s, qsizetype codePoints) noexcept {
  qsizetype i = 0;
  for (qsizetype n = 0; n < codePoints && i < s.size(); ++n) i += codePointAt(s, i).units;
  return i;
}

QStringView cutCodePoints(QStringView s, qsizetype maxCodePoints) noexcept {
  return s.first(unitOffsetOfCodePoint(s, maxCodePoints));
}

// `index` must lie inside the text; it is read without a check.
CodePointAt codePointAt(QStringView s, qsizetype index) noexcept {
  const char16_t c = s[index].unicode();
  if (isHigh(c) && index + 1 < s.size() && isLow(s[index + 1].unicode())) {
    return {QChar::surrogateToUcs4(c, s[index + 1].unicode()), 2};
  }
  return {c, 1};
}

bool hasLoneSurrogate(QStringView s) noexcept {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (isHigh(c) && i + 1 < s.size() && isLow(s[i + 1].unicode())) {
      ++i;
    } else if (isHigh(c) || isLow(c)) {
      return true;
    }
  }
  return false;
}

QString withLoneSurrogatesReplaced(QStringView s) {
  QString out = s.toString();
  for (qsizetype i = 0; i < out.size(); ++i) {
    const char16_t c = out[i].unicode();
    if (isHigh(c) && i + 1 < out.size() && isLow(out[i + 1].unicode())) {
      // Steps over the low half, which the next pass would otherwise take for a lone one.
      ++i;
    } else if (isHigh(c) || isLow(c)) {
      out[i] = QChar(0xFFFD);
    }
  }
  return out;
}

}  // namespace tuvo::text
