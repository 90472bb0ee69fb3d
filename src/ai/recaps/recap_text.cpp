/*
 * Cleans, measures, cuts and searches text in UTF-16 units while keeping surrogate pairs, and
 * where asked whole graphemes, in one piece. The functions hold no state and return new strings,
 * so a caller may drop its input afterwards.
 */
#include "ai/recaps/recap_text.h"

#include "core/text/text.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

qsizetype utf8Length(QStringView text) {
  qsizetype bytes = 0;
  for (qsizetype i = 0; i < text.size();) {
    const text::CodePointAt at = text::codePointAt(text, i);
    bytes += at.codePoint < 0x80 ? 1 : at.codePoint < 0x800 ? 2 : at.codePoint < 0x10000 ? 3 : 4;
    i += at.units;
  }
  return bytes;
}

}  // namespace

QString normalizeRecapWhitespace(QStringView text) {
  QString out;
  out.reserve(text.size());
  bool blank = false;
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (isRecapInvisible(c) || text::isWhiteSpace(c)) {
      // A blank is only remembered here and written before the next visible character. Leading and
      // trailing runs therefore vanish: "  a \n b " becomes "a b".
      blank = !out.isEmpty();
      continue;
    }
    if (blank) out += u' ';
    blank = false;
    out += ch;
  }
  return out;
}

QString cutWhole(QStringView text, qsizetype units) { return text::cutUnits(text, units).toString(); }

QString clipRecapText(QStringView text, qsizetype maximum) {
  if (text.size() <= maximum) return text.toString();
  // One unit is kept free for the ellipsis. With a maximum of 20 the cut leaves at most 19 units,
  // and a blank is used only past index 10, so one long word is cut inside rather than lost.
  QStringView kept = text::cutUnits(text, std::max<qsizetype>(0, maximum - 1));
  const qsizetype blank = kept.lastIndexOf(u' ');
  if (blank > maximum / 2) kept = kept.first(blank);
  return text::trimEnd(kept) + u'\u2026';
}

QString cutUtf8Graphemes(QStringView text, qsizetype maxBytes) {
  if (utf8Length(text) <= maxBytes) return text.toString();
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
  qsizetype end = 0, bytes = 0;
  for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
    // Bytes are added one grapheme at a time and `end` moves only after the check, so a character
    // that would pass the limit is left out whole.
    bytes += utf8Length(text.sliced(end, next - end));
    if (bytes > maxBytes) break;
    end = next;
  }
  return text.first(end).toString();
}

QString recapTagKey(QStringView name) { return cutUtf8Graphemes(name, kRecapNameBytes).toLower(); }

}  // namespace tuvo

namespace tuvo {

namespace {

bool isWordChar(QStringView text, qsizetype at) {
  const text::CodePointAt cp = text::codePointAt(text, at);
  return QChar::isLetterOrNumber(cp.codePoint);
}

}  // namespace

// The comparison is exact, so a caller that wants to ignore case must fold both texts first.
bool containsWholeWord(QStringView haystack, QStringView needle) {
  if (needle.isEmpty()) return false;
  for (qsizetype from = 0;;) {
    const qsizetype at = haystack.indexOf(needle, from);
    if (at < 0) return false;
    // A rejected match moves the search on by one unit, not past the needle, so "Porto" is still
    // found in "Portofino, Porto".
    from = at + 1;
    if (at > 0) {
      // When the unit before the match is the second half of a surrogate pair, the check steps
      // back to the pair's start to read the whole character.
      const qsizetype before = text::splitsSurrogatePair(haystack, at - 1) ? at - 2 : at - 1;
      if (isWordChar(haystack, before)) continue;
    }
    const qsizetype after = at + needle.size();
    if (after < haystack.size() && isWordChar(haystack, after)) continue;
    return true;
  }
}

}  // namespace tuvo
